#include "framework/relative_path.h"

#include <windows.h>

#include "framework/folder_path.h"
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

// Room left in a folder for the stage file written beside each file ("~svt<pid>-<serial>.tmp").
constexpr std::size_t kStageNameRoom = 32;
// The shortest folder a path can lie below: "C:" and its separator.
constexpr std::size_t kShortestRoot = 3;

bool SameWithoutCase(const std::wstring& a, const wchar_t* b) {
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

bool IsDeviceStem(const std::wstring& stem) {
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (SameWithoutCase(stem, device)) return true;
    }
    if (stem.size() != 4) return false;
    const std::wstring port = stem.substr(0, 3);
    const bool isPort = SameWithoutCase(port, L"COM") || SameWithoutCase(port, L"LPT");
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

bool IsAcceptableComponent(const std::wstring& part) {
    return part.size() <= kMaxNameLength && !IsOnlyDotsAndBlanks(part) && !IsDeviceName(part);
}

// Beyond this Windows programs cannot open the file, nor the stage written beside it.
bool FitsMaxPath(const std::wstring& path) {
    const size_t folderLength = path.rfind(L'\\');
    return path.size() <= kMaxPathLength &&
           (folderLength == std::wstring::npos || folderLength + kStageNameRoom <= kMaxPathLength);
}

// A trailing separator or "." names a folder, not a file; a leading separator a root.
bool HasAcceptableEnds(const std::wstring& name) {
    if (name.empty() || IsSeparator(name.front()) || IsSeparator(name.back())) return false;
    return name.back() != L'.' || (name.size() > 1 && !IsSeparator(name[name.size() - 2]));
}

// The components joined with backslashes, or nothing when one of them is not acceptable.
std::optional<std::wstring> JoinedComponents(const std::wstring& name) {
    std::wstring joined;
    std::wstring part;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsSeparator(name[i])) {
            if (IsForbiddenInName(name[i])) return std::nullopt;
            part += name[i];
            continue;
        }
        if (!part.empty() && part != L".") {
            if (!IsAcceptableComponent(part)) return std::nullopt;
            if (!joined.empty()) joined += L'\\';
            joined += part;
        }
        part.clear();
    }
    if (joined.empty()) return std::nullopt;
    return joined;
}

}  // namespace

std::optional<RelativePath> RelativePath::Parse(std::string_view name) {
    // Far too long whatever it holds: not worth splitting.
    if (name.size() > kMaxPathLength * 4) return std::nullopt;
    const std::wstring wide = Widen(name);
    if (!HasAcceptableEnds(wide)) return std::nullopt;
    std::optional<std::wstring> joined = JoinedComponents(wide);
    if (!joined || joined->size() + kShortestRoot > kMaxPathLength) return std::nullopt;
    return RelativePath(std::move(*joined));
}

std::optional<RelativePath> RelativePath::ParseRooted(std::string_view name) {
    if (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.remove_prefix(1);
    return Parse(name);
}

std::string RelativePath::Utf8() const { return Narrow(path_); }

std::optional<std::wstring> RelativePath::Below(const std::wstring& root) const {
    const std::wstring joined = root + L"\\" + path_;
    if (!FitsMaxPath(joined)) return std::nullopt;
    // Let Windows have the last word on what the path means (trailing dots, blanks).
    std::wstring full = AbsolutePath(joined);
    if (!IsInsideFolder(root, full) || !FitsMaxPath(full)) return std::nullopt;
    return full;
}

std::optional<std::wstring> ResolveBelow(const std::wstring& root, std::string_view name) {
    const std::optional<RelativePath> path = RelativePath::Parse(name);
    if (!path) return std::nullopt;
    return path->Below(root);
}

}  // namespace svt
