/*
 * Reads the numbers in Content-Length and Content-Range values as 32-bit unsigned values with
 * std::from_chars, which fails on a minus sign, on no digits and on overflow; each parser then
 * returns nothing rather than a partial value.
 */
#include "download/content_length.h"

#include <charconv>

namespace svt {

std::optional<std::uint32_t> ParseContentLength(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit, so trailing text is accepted: "123 " and "12abc"
    // give 123 and 12.
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> ParseContentRangeTotal(std::string_view text) {
    // The last slash is taken, so in "bytes 0-0/1234" the total is "1234"; white space after the
    // slash is not skipped and fails.
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view total = text.substr(slash + 1);
    while (!total.empty() && (total.back() == ' ' || total.back() == '\t')) total.remove_suffix(1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(total.data(), total.data() + total.size(), value);
    // The digits must fill the total to its end, so "1234x" fails, and "*" fails because it has no
    // digits.
    if (error != std::errc() || end == total.data() || end != total.data() + total.size())
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> ParseContentRangeStart(std::string_view text) {
    constexpr std::string_view kUnit = "bytes ";
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The unit must be exactly "bytes " with one space, and the comparison is case-sensitive.
    if (text.substr(0, kUnit.size()) != kUnit) return std::nullopt;
    text.remove_prefix(kUnit.size());
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A "-" must follow the digits directly: "bytes 500-999/1234" gives 500, while "bytes 500"
    // fails because the digits run to the end.
    if (error != std::errc() || end == text.data() || end == text.data() + text.size() ||
        *end != '-')
        return std::nullopt;
    return value;
}

}  // namespace svt
