// The file layer the ZIP reader reads archives through: wide-character names, and a read buffer.
//
// The reader fetches header fields a few bytes at a time; served straight from the system each of
// those would be a call of its own, which dominates the time of archives with many small files.
#pragma once

#include <ioapi.h>

namespace svt {

// Fills `files` for reading archives whose names are passed as const wchar_t*. Read-only:
// opening for writing fails.
void FillBufferedArchiveFileFuncs(zlib_filefunc64_def* files);

}  // namespace svt
