/*
 * Turns the input folder into a list of client builds. LoadHistory takes each subfolder, reads its
 * name as a version through ParseVersionName and records the folder's files. It then sorts the
 * builds oldest first and refuses two folders that map to the same version. Any failure stops the
 * load at once, with a message in `error`.
 */
#include "tools/publish/version_history.h"

#include <algorithm>

#include "framework/text.h"
#include "tools/publish/file_system.h"

namespace svt::publish {

namespace {

// Collects only entries flagged as folders, so plain files never reach the version parser.
bool ListVersionFolders(const std::wstring& input, std::vector<std::wstring>* names,
                        std::string* error) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(input, &entries)) {
        *error = "cannot read the input folder " + Narrow(input);
        return false;
    }
    for (const FolderEntry& entry : entries) {
        if (entry.folder) names->push_back(entry.name);
    }
    return true;
}

}  // namespace

bool ParseVersionName(std::wstring_view name, std::uint32_t* version, std::string* error) {
    const std::string shown = "'" + Narrow(name) + "'";
    const bool digitsOnly = !name.empty() && std::all_of(name.begin(), name.end(), [](wchar_t c) {
        return c >= L'0' && c <= L'9';
    });
    if (!digitsOnly) {
        *error =
            "the version folder " + shown + " is not a version number (digits only, e.g. 6001)";
        return false;
    }
    // Accumulates in 64 bits and stops as soon as the value passes the limit, so a long digit
    // string cannot overflow. For example, "0080001" stops at 80001 and is refused, while "06001"
    // gives 6001.
    std::uint64_t value = 0;
    for (const wchar_t c : name) {
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
        if (value > kMaxPublishedVersion) break;
    }
    if (value > kMaxPublishedVersion) {
        *error = "the version folder " + shown + " is above " +
                 std::to_string(kMaxPublishedVersion) +
                 ", the highest version the patcher accepts (major * 1000 + minor)";
        return false;
    }
    *version = static_cast<std::uint32_t>(value);
    return true;
}

bool LoadHistory(const std::wstring& input, std::vector<ClientBuild>* builds, std::string* error) {
    std::vector<std::wstring> names;
    if (!ListVersionFolders(input, &names, error)) return false;
    if (names.empty()) {
        *error = "the input folder " + Narrow(input) + " holds no version folders";
        return false;
    }
    // Cleared only after the listing succeeded. A later failure returns with the builds read so
    // far still in the vector.
    builds->clear();
    for (const std::wstring& name : names) {
        ClientBuild build;
        if (!ParseVersionName(name, &build.version, error)) return false;
        build.folder = JoinPath(input, name);
        if (!ScanBuildFolder(build.folder, &build.files, error)) return false;
        builds->push_back(std::move(build));
    }
    std::sort(builds->begin(), builds->end(),
              [](const ClientBuild& a, const ClientBuild& b) { return a.version < b.version; });
    // After sorting, equal versions sit side by side, so one pass over neighbours finds them. For
    // example, folders "6001" and "06001" both parse to 6001.
    for (size_t i = 1; i < builds->size(); ++i) {
        if ((*builds)[i].version == (*builds)[i - 1].version) {
            *error = "two version folders stand for version " +
                     std::to_string((*builds)[i].version) + ": " + Narrow((*builds)[i - 1].folder) +
                     " and " + Narrow((*builds)[i].folder);
            return false;
        }
    }
    return true;
}

}  // namespace svt::publish
