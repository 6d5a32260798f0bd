#include "workflow/package_list.h"

#include <cstdlib>

#include "framework/text.h"

namespace svt {

namespace {

// Decimal value like atoi/strtoul: blanks, digits up to the first other character.
std::uint32_t DecimalValue(std::string_view text) {
    const std::string copy(text);
    return static_cast<std::uint32_t>(std::strtoul(copy.c_str(), nullptr, 10));
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool IsSafeListedName(std::string_view name) {
    if (name.empty()) return false;
    const std::string_view rest = IsSeparator(name.front()) ? name.substr(1) : name;
    if (rest.empty() || IsSeparator(rest.front())) return false;
    if (rest.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        const std::string_view part = rest.substr(start, end - start);
        // Windows ignores trailing dots and blanks, so "..." and ".. " also climb up.
        size_t meaningful = part.find_last_not_of(". ");
        if (!part.empty() && meaningful == std::string_view::npos && part.size() >= 2) return false;
        start = end + 1;
    }
    return true;
}

std::string RelativePathOfListedName(std::string_view name) {
    if (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
    return std::string(name);
}

PackageList ParsePackageList(std::string_view content) {
    PackageList list;
    bool header = true;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const size_t first = line.find(',');
        if (header) {
            header = false;
            if (first != std::string_view::npos)
                list.checkVersion = DecimalValue(line.substr(first + 1));
            continue;
        }
        if (first == std::string_view::npos) continue;
        const size_t second = line.find(',', first + 1);
        if (second == std::string_view::npos) continue;

        PackageEntry entry;
        entry.name = FromCodePage(line.substr(0, first), kKoreanCodePage);
        entry.size = DecimalValue(line.substr(first + 1, second - first - 1));
        if (!IsSafeListedName(entry.name)) continue;
        list.entries.push_back(std::move(entry));
    }
    return list;
}

}  // namespace svt
