#include "framework/current_directory.h"

#include <windows.h>

namespace svt {

std::wstring CurrentDirectoryPath() {
    // Asked twice: the first call gives the length, which no fixed buffer has to guess.
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring folder(needed, L'\0');
    const DWORD n = GetCurrentDirectoryW(needed, folder.data());
    folder.resize(n < needed ? n : 0);
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder;
}

}  // namespace svt
