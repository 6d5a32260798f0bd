#include "archive/stage_sweep.h"

#include <windows.h>

#include <string>
#include <vector>

#include "framework/unique_handle.h"

namespace svt {

namespace {

constexpr std::wstring_view kStagePrefix = L"~svt";
constexpr std::wstring_view kStageSuffix = L".tmp";

bool IsDecimalNumber(std::wstring_view text) {
    if (text.empty() || text.size() > 10) return false;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
    }
    return true;
}

bool IsSelfOrParent(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// A stage of this very process may be between its close and its move into place (an early fetch
// runs beside the run's start); a stage of ours is never left over.
bool IsOwnStage(std::wstring_view name) {
    const std::wstring own =
        std::wstring(kStagePrefix) + std::to_wstring(GetCurrentProcessId()) + L"-";
    return name.substr(0, own.size()) == own;
}

// Deletes the file only when nobody has it open: asking for it without any sharing fails while a
// writer holds it, whatever sharing the writer allowed (a stage is opened deletable, so that a
// cancel can drop it while its worker is still stuck in a read).
bool DeleteUnusedFile(const std::wstring& path) {
    const FileHandle file(CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return static_cast<bool>(file);
}

// Deletes the stage files of one folder and adds its real sub-folders to `pending`.
std::size_t SweepOneFolder(const std::wstring& folder, std::vector<std::wstring>& pending) {
    WIN32_FIND_DATAW data;
    const FindHandle find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return 0;
    std::size_t removed = 0;
    do {
        if (IsSelfOrParent(data.cFileName)) continue;
        const std::wstring path = folder + L"\\" + data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A link may lead anywhere, the game folder's parents included.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) pending.push_back(path);
        } else if (IsStageFileName(data.cFileName) && !IsOwnStage(data.cFileName) &&
                   DeleteUnusedFile(path)) {
            ++removed;
        }
    } while (FindNextFileW(find.get(), &data));
    return removed;
}

}  // namespace

bool IsStageFileName(std::wstring_view name) {
    if (name.size() <= kStagePrefix.size() + kStageSuffix.size() ||
        name.substr(0, kStagePrefix.size()) != kStagePrefix ||
        name.substr(name.size() - kStageSuffix.size()) != kStageSuffix) {
        return false;
    }
    const std::wstring_view numbers =
        name.substr(kStagePrefix.size(), name.size() - kStagePrefix.size() - kStageSuffix.size());
    const size_t dash = numbers.find(L'-');
    return dash != std::wstring_view::npos && IsDecimalNumber(numbers.substr(0, dash)) &&
           IsDecimalNumber(numbers.substr(dash + 1));
}

std::size_t SweepStageFiles(const std::wstring& folder) {
    std::wstring root = folder;  // the game folder ends with a separator
    while (!root.empty() && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
    if (root.empty()) return 0;
    std::size_t removed = 0;
    std::vector<std::wstring> pending{root};
    while (!pending.empty()) {
        const std::wstring next = std::move(pending.back());
        pending.pop_back();
        removed += SweepOneFolder(next, pending);
    }
    return removed;
}

}  // namespace svt
