/*
 * Finds, loads and locks a module resource and returns a view of its bytes without copying them,
 * so the span points into the loaded module.
 */
#include "framework/resource_data.h"

namespace svt {

std::span<const std::byte> ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
    HRSRC info = FindResourceW(module, name, type);
    if (!info) return {};
    const DWORD size = SizeofResource(module, info);
    HGLOBAL loaded = LoadResource(module, info);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return {};
    return {static_cast<const std::byte*>(bytes), size};
}

}  // namespace svt
