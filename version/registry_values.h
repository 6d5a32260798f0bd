// Typed access to the values of an open registry key.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace svt {

// A 32-bit number; missing when the value is absent or not exactly 4 bytes long.
std::optional<std::uint32_t> QueryNumberValue(HKEY key, const wchar_t* name);

// Writes a REG_DWORD. False when the key is not open or the write fails.
bool SetNumberValue(HKEY key, const wchar_t* name, std::uint32_t value);

// A text value (REG_SZ or REG_EXPAND_SZ, unexpanded), cut at its first terminating zero.
std::optional<std::wstring> QueryTextValue(HKEY key, const wchar_t* name);

}  // namespace svt
