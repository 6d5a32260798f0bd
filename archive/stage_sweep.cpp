#include "archive/stage_sweep.h"

#include <windows.h>

#include <string>
#include <vector>

#include "framework/staged_file.h"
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

bool IsLeftStage(const wchar_t* name) { return IsStageFileName(name) && !IsOwnStage(name); }

// Deletes the stage files of one folder; adds its real sub-folders to `pending` when given, and
// the notes found to `notes`.
std::size_t SweepOneFolder(const std::wstring& folder, std::vector<std::wstring>* pending,
                           std::vector<std::wstring>* notes = nullptr) {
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
            if (pending && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                pending->push_back(path);
        } else if (IsLeftStage(data.cFileName) && DeleteUnusedFile(path)) {
            ++removed;
        } else if (notes && IsStageNoteName(data.cFileName) && !IsOwnStage(data.cFileName)) {
            notes->push_back(path);
        }
    } while (FindNextFileW(find.get(), &data));
    return removed;
}

// The target folder a note names; empty when it cannot be read.
std::wstring ReadNote(const std::wstring& path) {
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::wstring folder(MAX_PATH * 4, L'\0');
    DWORD read = 0;
    if (!file || !ReadFile(file.get(), folder.data(),
                           static_cast<DWORD>(folder.size() * sizeof(wchar_t)), &read, nullptr))
        return {};
    folder.resize(read / sizeof(wchar_t));
    return folder;
}

// The copy a note stands for is a stage file in the folder it names; the note goes with it.
std::size_t SweepNotedFolder(const std::wstring& note) {
    const std::wstring folder = ReadNote(note);
    const std::size_t removed = folder.empty() ? 0 : SweepOneFolder(folder, nullptr);
    DeleteUnusedFile(note);
    return removed;
}

std::wstring WithoutTrailingSeparators(std::wstring folder) {
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

}  // namespace

bool IsStageNoteName(std::wstring_view name) {
    const std::wstring_view suffix = kStageNoteSuffix;
    return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix &&
           IsStageFileName(name.substr(0, name.size() - suffix.size()));
}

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

std::size_t SweepStageFiles(const std::wstring& folder, const std::atomic<bool>* stop) {
    const std::wstring root = WithoutTrailingSeparators(folder);  // the game folder ends with one
    if (root.empty()) return 0;
    std::size_t removed = 0;
    std::vector<std::wstring> pending{root};
    while (!pending.empty() && !(stop && stop->load())) {
        const std::wstring next = std::move(pending.back());
        pending.pop_back();
        removed += SweepOneFolder(next, &pending);
    }
    return removed;
}

std::size_t SweepStageRoot(const std::wstring& folder) {
    const std::wstring root = WithoutTrailingSeparators(folder);
    if (root.empty()) return 0;
    std::vector<std::wstring> notes;
    std::size_t removed = SweepOneFolder(root, nullptr, &notes);
    for (const std::wstring& note : notes) removed += SweepNotedFolder(note);
    return removed;
}

}  // namespace svt
