// The native build's text conversions: UTF-8 and UTF-32 wide strings by hand, CP949 by iconv,
// case folding by the C library's wide upper case (a UTF-8 locale is set by main).
#include <iconv.h>

#include <cwctype>

#include "framework/text.h"
#include "tools/publish/name_text.h"

namespace svt {

std::wstring Widen(std::string_view utf8) {
    std::wstring wide;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        wide.push_back(static_cast<wchar_t>(c));
        i += static_cast<size_t>(extra) + 1;
    }
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    std::string utf8;
    for (const wchar_t w : wide) {
        const auto c = static_cast<char32_t>(w);
        if (c < 0x80) {
            utf8.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | (c >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return utf8;
}

}  // namespace svt

namespace svt::publish {

namespace {

class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The whole text converted, or false at the first character without a form in the target.
    bool Convert(const std::string& in, std::string* out) {
        out->assign(in.size() * 4 + 4, '\0');
        char* source = const_cast<char*>(in.data());
        size_t left = in.size();
        char* target = out->data();
        size_t room = out->size();
        if (iconv(cd_, &source, &left, &target, &room) == static_cast<size_t>(-1)) return false;
        out->resize(out->size() - room);
        return true;
    }

  private:
    iconv_t cd_;
};

}  // namespace

std::wstring FoldName(const std::string& name) {
    std::wstring folded = Widen(name);
    for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return folded;
}

bool ToKoreanBytes(const std::string& utf8, std::string* bytes) {
    bytes->clear();
    if (utf8.empty()) return true;
    Converter toKorean("CP949", "UTF-8"), back("UTF-8", "CP949");
    std::string again;
    // A character that converts to something else would name another file on the client.
    return toKorean.ok() && back.ok() && toKorean.Convert(utf8, bytes) &&
           back.Convert(*bytes, &again) && again == utf8;
}

}  // namespace svt::publish
