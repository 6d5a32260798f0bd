/*
 * Converts UTF-8 names into two forms: an invariant-locale uppercase wide string, for comparing
 * names regardless of case, and Korean code page bytes for the file check list.
 */
#include <windows.h>

#include "framework/text.h"
#include "tools/publish/name_text.h"

namespace svt::publish {

std::wstring FoldName(const std::string& name) {
    std::wstring wide = Widen(name);
    if (wide.empty()) return wide;
    // The first call has no output buffer and returns the length needed; the second call fills a
    // string of exactly that length.
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                                static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr, 0);
    std::wstring folded(static_cast<size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                  static_cast<int>(wide.size()), folded.data(), n, nullptr, nullptr, 0);
    return folded;
}

bool ToKoreanBytes(const std::string& utf8, std::string* bytes) {
    bytes->clear();
    if (utf8.empty()) return true;
    const std::wstring wide = Widen(utf8);
    BOOL usedDefault = FALSE;
    const int n =
        WideCharToMultiByte(kKoreanCodePage, WC_NO_BEST_FIT_CHARS, wide.c_str(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &usedDefault);
    // usedDefault is set when some character had no mapping and would have been replaced by the
    // default character.
    if (n <= 0 || usedDefault) return false;
    bytes->assign(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(kKoreanCodePage, WC_NO_BEST_FIT_CHARS, wide.c_str(),
                        static_cast<int>(wide.size()), bytes->data(), n, nullptr, &usedDefault);
    // A character that converts to something else would name another file on the client.
    return !usedDefault && FromCodePage(*bytes, kKoreanCodePage) == utf8;
}

}  // namespace svt::publish
