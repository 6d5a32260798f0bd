// The partial files of resumable transfers and the records beside them, as the run sees them:
// which names are ours and how the ones no plan can use are swept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// True for the names of partial files and their records (never a StagedFile stage name).
bool IsResumeFileName(std::wstring_view name);

// Deletes, in `folder` (the game folder's root; no sub-folder), every partial/record pair whose
// record cannot be read or for which keep(record) is false, and every partial without a record.
// Returns how many files were deleted.
std::size_t SweepResumeFiles(const std::wstring& folder,
                             const std::function<bool(const ResumeRecord&)>& keep);

}  // namespace svt
