#include "archive/entry_path.h"

#include <windows.h>

#include <vector>

#include "framework/text.h"

namespace svt {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsForbiddenInName(wchar_t c) {
    return c < 0x20 || c == L':' || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' ||
           c == L'*';
}

// Windows drops trailing dots and blanks from a name, so ". ." or "..." could step upwards.
bool IsOnlyDotsAndBlanks(const std::wstring& part) {
    return part.find_first_not_of(L". ") == std::wstring::npos;
}

// Room left in a folder for the stage file written beside each entry ("~svt<pid>-<serial>.tmp").
constexpr std::size_t kStageNameRoom = 32;

bool IsDeviceStem(const std::wstring& stem) {
    static const wchar_t* const kDevices[] = {L"CON", L"PRN",    L"AUX",
                                              L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices) {
        if (CompareStringOrdinal(stem.c_str(), -1, device, -1, TRUE) == CSTR_EQUAL) return true;
    }
    if (stem.size() != 4) return false;
    const std::wstring port = stem.substr(0, 3);
    const bool isPort = CompareStringOrdinal(port.c_str(), -1, L"COM", -1, TRUE) == CSTR_EQUAL ||
                        CompareStringOrdinal(port.c_str(), -1, L"LPT", -1, TRUE) == CSTR_EQUAL;
    const wchar_t digit = stem[3];
    return isPort && ((digit >= L'0' && digit <= L'9') || digit == L'\u00B9' ||
                      digit == L'\u00B2' || digit == L'\u00B3');
}

// Windows opens a device for "NUL", "nul.txt" and "NUL .txt" alike, in any folder.
bool IsDeviceName(const std::wstring& part) {
    std::wstring stem = part.substr(0, part.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    return IsDeviceStem(stem);
}

// Beyond this Windows programs cannot open the file, nor the stage written beside it.
bool FitsMaxPath(const std::wstring& path) {
    const size_t folderLength = path.rfind(L'\\');
    return path.size() <= kMaxEntryPathLength &&
           (folderLength == std::wstring::npos ||
            folderLength + kStageNameRoom <= kMaxEntryPathLength);
}

std::wstring AbsolutePath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring out(needed, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), needed, out.data(), nullptr);
    if (n == 0 || n >= needed) return {};
    out.resize(n);
    return out;
}

// The components of a relative entry name, or nothing when one of them is not acceptable.
std::optional<std::vector<std::wstring>> SplitEntryName(const std::wstring& name) {
    // A trailing separator or "." names a folder, not a file.
    if (name.empty() || IsSeparator(name.front()) || IsSeparator(name.back())) return std::nullopt;
    if (name.back() == L'.' && (name.size() == 1 || IsSeparator(name[name.size() - 2]))) {
        return std::nullopt;
    }
    std::vector<std::wstring> parts;
    std::wstring part;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsSeparator(name[i])) {
            if (IsForbiddenInName(name[i])) return std::nullopt;
            part += name[i];
            continue;
        }
        if (part == L".") {
            // "./a" means "a".
        } else if (!part.empty() && (IsOnlyDotsAndBlanks(part) || IsDeviceName(part))) {
            return std::nullopt;
        } else if (!part.empty()) {
            parts.push_back(part);
        }
        part.clear();
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

}  // namespace

std::wstring FullFolderPath(const std::wstring& folder) {
    std::wstring full = AbsolutePath(folder);
    while (!full.empty() && IsSeparator(full.back())) full.pop_back();
    return full;
}

bool IsInsideFolder(const std::wstring& root, const std::wstring& path) {
    if (root.empty() || path.size() <= root.size() + 1 || path[root.size()] != L'\\') {
        return false;
    }
    return CompareStringOrdinal(path.c_str(), static_cast<int>(root.size()), root.c_str(),
                                static_cast<int>(root.size()), TRUE) == CSTR_EQUAL;
}

std::optional<std::wstring> ResolveEntryPath(const std::wstring& root, std::string_view entryName) {
    // Far too long whatever it holds: not worth splitting.
    if (entryName.size() > kMaxEntryPathLength * 4) return std::nullopt;
    const auto parts = SplitEntryName(Widen(entryName));
    if (!parts) return std::nullopt;
    std::wstring joined = root;
    for (const std::wstring& part : *parts) joined += L"\\" + part;
    if (!FitsMaxPath(joined)) return std::nullopt;
    // Let Windows have the last word on what the path means (device names, trailing dots).
    std::wstring full = AbsolutePath(joined);
    if (!IsInsideFolder(root, full) || !FitsMaxPath(full)) return std::nullopt;
    return full;
}

bool CreateFoldersFor(const std::wstring& root, const std::wstring& path, KnownFolders& known) {
    if (!IsInsideFolder(root, path)) return false;
    const size_t last = path.rfind(L'\\');
    if (last <= root.size() || known.count(path.substr(0, last))) return true;
    for (size_t at = path.find(L'\\', root.size() + 1); at != std::wstring::npos;
         at = path.find(L'\\', at + 1)) {
        std::wstring folder = path.substr(0, at);
        if (known.count(folder)) continue;
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return false;
        }
        if (attributes == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(folder.c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        }
        known.insert(std::move(folder));
    }
    return true;
}

}  // namespace svt
