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

}  // namespace

std::optional<RelativePath> PathOfListedName(std::string_view name) {
    return RelativePath::ParseRooted(name);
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

        std::string name = FromCodePage(line.substr(0, first), kKoreanCodePage);
        std::optional<RelativePath> path = PathOfListedName(name);
        if (!path) {
            list.refused.push_back(std::move(name));
            continue;
        }
        const std::uint32_t size = DecimalValue(line.substr(first + 1, second - first - 1));
        list.entries.push_back(PackageEntry{std::move(name), std::move(*path), size});
    }
    return list;
}

}  // namespace svt
