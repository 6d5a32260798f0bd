// The partial file of a resumable transfer and the record beside it, both in the game folder's
// root, so that a later run can fetch only the rest of a file that a kill or a failure cut short.
//
// The record is a few lines of UTF-8 text:
//   svt-resume 1
//   remote <the URL, or the FTP file's folder and name>
//   local <the local path the transfer was given>
//   validator <the server's ETag, else its Last-Modified>
//   size <the complete file's size>
//   durable <how many bytes of the partial were written through to the disk>
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace svt {

struct ResumeRecord {
    std::string remote;
    std::string localPath;
    std::string validator;
    std::uint32_t fullSize = 0;
    std::uint32_t durableBytes = 0;
};

// The names of one target's partial file and record, in the game folder's root.
struct ResumePaths {
    std::wstring partial;
    std::wstring record;
    std::wstring recordDraft;  // written first, then moved over the record
};

// True for the names of partial files and their records (never a StagedFile stage name).
bool IsResumeFileName(std::wstring_view name);

// The names for the target's absolute path in `folder`; the same target (in any letter case)
// always gets the same names.
ResumePaths ResumePathsFor(const std::wstring& folder, const std::wstring& target);

// The record's text, and back; none for text that is not a complete record.
std::string FormatResumeRecord(const ResumeRecord& record);
std::optional<ResumeRecord> ParseResumeRecord(std::string_view text);

std::optional<ResumeRecord> ReadResumeRecord(const std::wstring& path);
// Written under the draft's name, then moved over the record: a kill leaves the old record or the
// new one, never a part of one. Write the bytes it names through to the disk first.
bool WriteResumeRecord(const ResumePaths& paths, const ResumeRecord& record);

// Deletes, in `folder` (the game folder's root; no sub-folder), every partial/record pair whose
// record cannot be read or for which keep(record) is false, and every partial without a record.
// Returns how many files were deleted.
std::size_t SweepResumeFiles(const std::wstring& folder,
                             const std::function<bool(const ResumeRecord&)>& keep);

}  // namespace svt
