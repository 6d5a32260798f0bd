/*
 * Finds the executable's folder. The module path is read as UTF-16 into a buffer that doubles
 * until the path fits, then cut at its last backslash and converted to UTF-8.
 */
#include "skin/module_directory.h"

#include <windows.h>

#include "framework/text.h"

namespace svt {

namespace {

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // On failure the path is empty, so the directory comes out empty too.
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut short; for example, 260 of 260
        // leads to a retry with 520.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
}

}  // namespace

std::wstring DirectoryOfPath(std::wstring_view path) {
    const size_t slash = path.rfind(L'\\');
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(0, slash));
}

std::string GetModuleDirectory() { return Narrow(DirectoryOfPath(ModulePath())); }

}  // namespace svt
