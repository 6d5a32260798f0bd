// Extracting one archive into a folder.
#pragma once

#include <functional>
#include <string>

namespace svt {

// Called after entries 0, 2, 4, ... so that a caller on a window's thread can let its pending
// window messages through during a long archive.
using EntryTick = std::function<void()>;

// Writes every file entry of the archive below `root` (an absolute folder path without a trailing
// separator, see FullFolderPath), creating the folders an entry needs. Directory entries are
// skipped. An entry that would land outside `root`, is damaged or unsupported, or cannot be
// written is left out and the next one is extracted. True when the archive opened and every file
// entry was written.
bool ExtractArchiveBelow(const std::wstring& archivePath, const std::wstring& root,
                         const EntryTick& afterEvenEntry);

// The same with UTF-8 paths; `destFolder` may be relative to the current directory.
bool ExtractArchive(const std::string& archivePath, const std::string& destFolder,
                    const EntryTick& afterEvenEntry = {});

}  // namespace svt
