/*
 * Turns the text of the file check list into a PackageList. ParsePackageList splits the text into
 * lines and hands the first line to ReadListHeader and each later line to ReadListLine.
 * ReadListLine splits a line at its first two commas, converts the name from the Korean code page,
 * and checks the name with PathOfListedName and the size with DecimalSize. The kind of line it
 * reports decides which vector of the list takes the line.
 */
#include "workflow/package_list.h"

#include <cstdlib>

#include "framework/text.h"

namespace svt {

namespace {

// Decimal value like atoi/strtoul: blanks, digits up to the first other character.
std::uint32_t DecimalValue(std::string_view text) {
    // strtoul needs a null-terminated string, and a string_view need not end in one.
    const std::string copy(text);
    return static_cast<std::uint32_t>(std::strtoul(copy.c_str(), nullptr, 10));
}

}  // namespace

std::optional<RelativePath> PathOfListedName(std::string_view name) {
    return RelativePath::ParseRooted(name);
}

std::optional<std::uint32_t> DecimalSize(std::string_view text) {
    // Ten digits fit in 64 bits, so the loop cannot overflow; "4294967296" passes this test and is
    // refused below.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> ReadListHeader(std::string_view line) {
    const size_t first = line.find(',');
    if (first == std::string_view::npos) return std::nullopt;
    // The version is read leniently: " 12x" gives 12, and text with no digits gives 0 rather than
    // none.
    return DecimalValue(line.substr(first + 1));
}

ListLine ReadListLine(std::string_view line) {
    ListLine read;
    const size_t first = line.find(',');
    if (first == std::string_view::npos) return read;
    const size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos) return read;

    read.name = FromCodePage(line.substr(0, first), kKoreanCodePage);
    read.path = PathOfListedName(read.name);
    if (!read.path) {
        read.kind = ListLine::Kind::kNotAFileName;
        return read;
    }
    // Only the text between the first two commas is the size; "\DATA\a.txt,120,x" gives "120", and
    // everything after the second comma is ignored.
    read.sizeText = std::string(line.substr(first + 1, second - first - 1));
    const std::optional<std::uint32_t> size = DecimalSize(read.sizeText);
    if (!size) {
        read.kind = ListLine::Kind::kBadSize;
        return read;
    }
    read.kind = ListLine::Kind::kEntry;
    read.size = *size;
    return read;
}

PackageList ParsePackageList(std::string_view content) {
    PackageList list;
    bool header = true;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(start, end - start);
        // When the last line ends the text, start moves past its end, so a trailing newline adds
        // no empty line.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // The first line is always taken as the header, even when it is empty.
        if (header) {
            header = false;
            list.checkVersion = ReadListHeader(line);
            continue;
        }
        ListLine read = ReadListLine(line);
        switch (read.kind) {
            case ListLine::Kind::kEntry:
                list.entries.push_back(std::move(read).Entry());
                break;
            case ListLine::Kind::kNotAFileName:
                list.refused.push_back(std::move(read.name));
                break;
            case ListLine::Kind::kBadSize:
                list.badSizes.push_back(std::move(read.name));
                break;
            case ListLine::Kind::kTooFewFields:
                break;
        }
    }
    return list;
}

}  // namespace svt
