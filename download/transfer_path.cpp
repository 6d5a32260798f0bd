/*
 * Resolves a transfer's local path against a base folder. The path is split on either separator,
 * with empty and "." names dropped. Unsafe or overlong names are refused. The rest are joined onto
 * the base with backslashes, and each intermediate folder is recorded on the way.
 */
#include "download/transfer_path.h"

#include <windows.h>

#include "framework/text.h"

namespace svt {
namespace {

// Lengths are counted in wide characters after widening; 259 leaves room for the terminator within
// MAX_PATH.
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxPathLength = MAX_PATH - 1;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Always returns at least one name, and repeated separators yield empty names: "/a//b" gives "",
// "a", "", "b".
std::vector<std::wstring> SplitNames(const std::wstring& path) {
    std::vector<std::wstring> names;
    std::wstring current;
    for (const wchar_t c : path) {
        if (!IsSeparator(c)) {
            current += c;
            continue;
        }
        names.push_back(current);
        current.clear();
    }
    names.push_back(current);
    return names;
}

bool HasDriveOrDevicePrefix(const std::wstring& path) {
    if (path.find(L':') != std::wstring::npos) return true;
    return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

std::wstring WithoutTrailingSeparators(std::wstring folder) {
    while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    return folder;
}

}  // namespace

std::optional<TransferPath> ResolveTransferPath(const std::wstring& baseFolder,
                                                const std::string& localPath) {
    const std::wstring path = Widen(localPath);
    // A trailing separator is refused here because the empty last name would be skipped below,
    // making the folder look like a file.
    if (path.empty() || IsSeparator(path.back()) || HasDriveOrDevicePrefix(path))
        return std::nullopt;

    std::vector<std::wstring> names;
    for (std::wstring& name : SplitNames(path)) {
        if (name.empty() || name == L".") continue;
        if (name == L".." || name.size() > kMaxNameLength) return std::nullopt;
        names.push_back(std::move(name));
    }
    if (names.empty()) return std::nullopt;

    TransferPath result;
    // Stripping the base's trailing separators avoids doubling them when each name is appended.
    std::wstring current = WithoutTrailingSeparators(baseFolder);
    // Every name but the last is a folder: "DATA/sub/a.bin" on C:\g gives C:\g\DATA,
    // C:\g\DATA\sub, then file C:\g\DATA\sub\a.bin.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        current += L"\\" + names[i];
        result.folders.push_back(current);
    }
    result.file = current + L"\\" + names.back();
    // Only the file is checked, since each folder is a prefix of it.
    if (result.file.size() > kMaxPathLength) return std::nullopt;
    return result;
}

}  // namespace svt
