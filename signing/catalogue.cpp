/*
 * Formats and parses the catalogue text. FormatCatalogue writes the header, version and published
 * lines, then one line per file in the map's path order. ParseCatalogue splits the text into lines
 * and requires the header and version. It takes an optional published line and parses each
 * remaining line into the map, refusing any deviation and any path listed twice. Find looks paths
 * up after CataloguePath turns backslashes into slashes.
 */
#include "signing/catalogue.h"

#include <charconv>
#include <vector>

namespace svt {

namespace {

constexpr std::string_view kHeader = "svt-catalogue 1";
constexpr std::string_view kVersionKey = "version ";
constexpr std::string_view kPublishedKey = "published ";

// Text whose last line lacks its "\n" gives no lines at all, which ParseCatalogue then refuses for
// having fewer than two.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return {};  // the last line must be ended too
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

template <typename Number>
bool ParseDecimal(std::string_view text, Number* value) {
    // A number has only one spelling: "007" and more than 20 digits are refused, while "0" is
    // taken. from_chars then refuses a sign, a value too large for the type (a version above
    // 4294967295) and trailing characters such as "12x".
    if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

// "<size> <sha256> <path>"
bool ParseFileLine(std::string_view line, std::string* path, CatalogueEntry* entry) {
    // Only the first two spaces split the line, as in "123 <64 hex> package/DATA/x.pak". The path
    // may therefore contain spaces.
    const std::size_t sizeEnd = line.find(' ');
    if (sizeEnd == std::string_view::npos || !ParseDecimal(line.substr(0, sizeEnd), &entry->size))
        return false;
    line.remove_prefix(sizeEnd + 1);
    const std::size_t digestEnd = line.find(' ');
    if (digestEnd == std::string_view::npos) return false;
    const std::optional<Sha256Digest> digest = DigestFromHex(line.substr(0, digestEnd));
    if (!digest) return false;
    entry->sha256 = *digest;
    *path = std::string(line.substr(digestEnd + 1));
    // A path must be relative, use "/" between folders and be non-empty.
    return !path->empty() && path->find('\\') == std::string::npos && path->front() != '/';
}

}  // namespace

std::string CataloguePath(std::string_view remoteName) {
    std::string path(remoteName);
    // "package\DATA\x.pak" becomes "package/DATA/x.pak".
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

const CatalogueEntry* Catalogue::Find(std::string_view remoteName) const {
    const auto found = files.find(CataloguePath(remoteName));
    return found == files.end() ? nullptr : &found->second;
}

std::string FormatCatalogue(const Catalogue& catalogue) {
    std::string text = std::string(kHeader) + "\n";
    text += std::string(kVersionKey) + std::to_string(catalogue.version) + "\n";
    // The published line is always written, even when it is 0.
    text += std::string(kPublishedKey) + std::to_string(catalogue.published) + "\n";
    for (const auto& [path, entry] : catalogue.files)
        text += std::to_string(entry.size) + " " + HexOf(entry.sha256) + " " + path + "\n";
    return text;
}

std::optional<Catalogue> ParseCatalogue(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text);
    if (lines.size() < 2 || lines[0] != kHeader ||
        lines[1].substr(0, kVersionKey.size()) != kVersionKey)
        return std::nullopt;
    Catalogue catalogue;
    if (!ParseDecimal(lines[1].substr(kVersionKey.size()), &catalogue.version)) return std::nullopt;
    std::size_t first = 2;
    if (lines.size() > 2 && lines[2].substr(0, kPublishedKey.size()) == kPublishedKey) {
        if (!ParseDecimal(lines[2].substr(kPublishedKey.size()), &catalogue.published))
            return std::nullopt;
        first = 3;
    }
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string path;
        CatalogueEntry entry;
        if (!ParseFileLine(lines[i], &path, &entry)) return std::nullopt;
        // Listed twice would leave the reader to pick one of two answers.
        if (!catalogue.files.emplace(std::move(path), entry).second) return std::nullopt;
    }
    return catalogue;
}

}  // namespace svt
