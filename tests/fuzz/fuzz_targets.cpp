/*
 * Builds the list of every fuzz target and reads the sorted tree of files and folders below a
 * folder, which a target can compare after a run to see what was written.
 */
#include <windows.h>

#include <algorithm>

#include "framework/text.h"
#include "tests/fuzz/fuzz_target.h"

namespace svt::fuzz {

namespace {

// Depth first: each folder is added with a trailing backslash, then its content with the folder's
// name as prefix; names are narrowed to UTF-8.
void AddTree(const std::wstring& folder, const std::string& prefix,
             std::vector<std::string>& names) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    // A missing or unreadable folder adds nothing.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::string relative = prefix + Narrow(name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            names.push_back(relative + "\\");
            AddTree(folder + L"\\" + name, relative + "\\", names);
        } else {
            names.push_back(relative);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

}  // namespace

std::vector<std::string> FolderTree(const std::wstring& folder) {
    std::vector<std::string> names;
    AddTree(folder, "", names);
    // Sorting makes the result independent of the order FindNextFileW returns, so it can be
    // compared with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<FuzzTarget> AllTargets(const std::wstring& sandbox) {
    // The order in which svt-fuzz runs the targets and TargetNamed searches them.
    return {TicketTarget(),      TicketTextTarget(), ManifestTarget(sandbox),
            PackageListTarget(), EntryNameTarget(),  ZipTarget(sandbox)};
}

}  // namespace svt::fuzz
