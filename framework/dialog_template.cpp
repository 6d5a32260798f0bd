#include "framework/dialog_template.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace svt {

namespace {

// dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y, cx, cy.
constexpr size_t kHeaderSize = 26;
constexpr size_t kStyleOffset = 12;
// pointsize, weight, italic, charset: the face follows them.
constexpr size_t kFontFieldsSize = 6;

struct FaceSpan {
    size_t begin;  // offset of the face's first character
    size_t end;    // offset just past its terminating zero
};

std::optional<WORD> WordAt(std::span<const std::byte> t, size_t offset) {
    if (offset + sizeof(WORD) > t.size()) return std::nullopt;
    WORD value;
    std::memcpy(&value, t.data() + offset, sizeof value);
    return value;
}

// Past a zero-terminated wide string, or past nothing (0x0000) or an ordinal (0xFFFF, id).
std::optional<size_t> SkipNameOrOrdinal(std::span<const std::byte> t, size_t offset) {
    const auto first = WordAt(t, offset);
    if (!first) return std::nullopt;
    if (*first == 0xFFFF) return offset + 2 * sizeof(WORD);
    for (;; offset += sizeof(WORD)) {
        const auto c = WordAt(t, offset);
        if (!c) return std::nullopt;
        if (*c == 0) return offset + sizeof(WORD);
    }
}

std::optional<FaceSpan> FindFace(std::span<const std::byte> t) {
    const auto version = WordAt(t, 0), signature = WordAt(t, 2);
    if (!version || *version != 1 || !signature || *signature != 0xFFFF || t.size() < kHeaderSize)
        return std::nullopt;
    DWORD style;
    std::memcpy(&style, t.data() + kStyleOffset, sizeof style);
    if (!(style & DS_SETFONT)) return std::nullopt;
    std::optional<size_t> at = kHeaderSize;
    for (int field = 0; field < 3 && at; ++field)  // menu, class, title
        at = SkipNameOrOrdinal(t, *at);
    if (!at) return std::nullopt;
    const size_t begin = *at + kFontFieldsSize;
    const auto end = SkipNameOrOrdinal(t, begin);
    if (!end || WordAt(t, begin) == WORD{0xFFFF}) return std::nullopt;
    return FaceSpan{begin, *end};
}

size_t AlignedToDword(size_t offset) { return (offset + 3) & ~size_t{3}; }

}  // namespace

std::wstring TemplateFontFace(std::span<const std::byte> t) {
    const auto face = FindFace(t);
    if (!face) return {};
    std::wstring name((face->end - face->begin) / sizeof(wchar_t) - 1, L'\0');
    std::memcpy(name.data(), t.data() + face->begin, name.size() * sizeof(wchar_t));
    return name;
}

// The items start at the next DWORD boundary after the face and keep their alignment when
// copied to the new one.
std::vector<std::byte> WithTemplateFontFace(std::span<const std::byte> t,
                                            const std::wstring& face) {
    const auto old = FindFace(t);
    if (!old) return {};
    const size_t items = std::min(AlignedToDword(old->end), t.size());
    std::vector<std::byte> copy(t.begin(), t.begin() + static_cast<ptrdiff_t>(old->begin));
    const auto* name = reinterpret_cast<const std::byte*>(face.c_str());
    copy.insert(copy.end(), name, name + (face.size() + 1) * sizeof(wchar_t));
    copy.resize(AlignedToDword(copy.size()));
    copy.insert(copy.end(), t.begin() + static_cast<ptrdiff_t>(items), t.end());
    return copy;
}

}  // namespace svt
