// Text conversions at the program's boundaries.
//
// The program keeps its own texts as UTF-8 in std::string and talks to Windows through the wide
// (W) functions, so Korean reads right whatever the system's ANSI code page is. Texts that come
// from outside as Korean 8-bit bytes (the launch ticket, the file check list) are converted from
// code page 949 explicitly.
#pragma once

#include <string>
#include <string_view>

namespace svt {

inline constexpr unsigned kKoreanCodePage = 949;

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// Bytes in the given code page to UTF-8, and back. Unmappable characters become '?'.
std::string FromCodePage(std::string_view bytes, unsigned codePage);
std::string ToCodePage(std::string_view utf8, unsigned codePage);

}  // namespace svt
