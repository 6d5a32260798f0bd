/*
 * Reads and writes numbers and text on an open registry key. A null key, a failed call or a value
 * of the wrong shape gives an empty result or false, never an error.
 */
#include "version/registry_values.h"

namespace svt {

std::optional<std::uint32_t> QueryNumberValue(HKEY key, const wchar_t* name) {
    if (!key) return std::nullopt;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LONG rc =
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    // The type is not checked: any four-byte value reads as a number, and a shorter one is refused
    // by its size.
    if (rc != ERROR_SUCCESS || size != sizeof(value)) return std::nullopt;
    return value;
}

bool SetNumberValue(HKEY key, const wchar_t* name, std::uint32_t value) {
    if (!key) return false;
    const DWORD data = value;
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof(data)) == ERROR_SUCCESS;
}

std::optional<std::wstring> QueryTextValue(HKEY key, const wchar_t* name) {
    if (!key) return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // The value may change between the two calls; retry while it grows.
    for (;;) {
        // One character beyond the reported size leaves room for a terminator the stored text may
        // lack.
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        const LONG rc = RegQueryValueExW(key, name, nullptr, &type,
                                         reinterpret_cast<BYTE*>(text.data()), &bytes);
        if (rc == ERROR_MORE_DATA) {
            size = bytes;
            continue;
        }
        if (rc != ERROR_SUCCESS) return std::nullopt;
        // A stored "C:\A" with its zero is 10 bytes: 5 characters here, then 4 after the cut at
        // the zero.
        text.resize(bytes / sizeof(wchar_t));
        text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
        return text;
    }
}

}  // namespace svt
