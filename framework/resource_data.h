// Raw bytes of a resource embedded in a module.
#pragma once

#include <windows.h>

#include <span>

namespace svt {

// The bytes of resource `name` of `type` in `module` (null module = the executable). Empty when
// the resource is missing or empty. The bytes live as long as the module is loaded.
std::span<const std::byte> ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type);

}  // namespace svt
