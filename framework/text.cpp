/*
 * Converts between UTF-8 and UTF-16, and between a code page and UTF-8 by way of UTF-16. Each
 * direction calls the Win32 function twice, once to measure and once to fill. Empty input returns
 * an empty result.
 */
#include "framework/text.h"

#include <windows.h>

namespace svt {

namespace {

std::wstring ToWide(std::string_view bytes, UINT codePage) {
    if (bytes.empty()) return {};
    // A null buffer asks only for the length in wide characters; because the input length is
    // passed explicitly, no terminator is counted.
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

std::string FromWide(std::wstring_view wide, UINT codePage) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

}  // namespace

std::wstring Widen(std::string_view utf8) { return ToWide(utf8, CP_UTF8); }
std::string Narrow(std::wstring_view wide) { return FromWide(wide, CP_UTF8); }

std::string FromCodePage(std::string_view bytes, unsigned codePage) {
    // Code page 949 bytes, for example, go to UTF-16 and then on to UTF-8.
    return Narrow(ToWide(bytes, codePage));
}

std::string ToCodePage(std::string_view utf8, unsigned codePage) {
    return FromWide(Widen(utf8), codePage);
}

}  // namespace svt
