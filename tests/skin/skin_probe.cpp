// Test helper: asks the program's skin store for every entry, from wherever this executable
// was copied, and writes what it found to the file named by its argument (UTF-8):
//   directory=<module directory>
//   bitmaps=<entries loaded>
//   box_exit=<width>x<height>
//   icons=<handles loaded>
#include <windows.h>

#include <string>

#include "framework/text.h"
#include "skin/global.h"
#include "skin/module_directory.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    svt::CGlobal& skin = svt::GlobalSkin();
    int bitmaps = 0, icons = 0;
    for (int index = 0; index < svt::kSkinBitmapCount; ++index)
        bitmaps += skin.Bitmap(index).get() != nullptr;
    for (int icon = 0; icon < svt::kSkinIconCount; ++icon)
        for (int size : {svt::kSkinIcon16, svt::kSkinIcon24, svt::kSkinIcon32})
            icons += skin.Icon(icon, static_cast<svt::SkinIconSize>(size)) != nullptr;
    const svt::SkinBitmap& exit = skin.Bitmap(11);
    const std::string report =
        "directory=" + svt::GetModuleDirectory() + "\nbitmaps=" + std::to_string(bitmaps) +
        "\nbox_exit=" + std::to_string(exit.width()) + "x" + std::to_string(exit.height()) +
        "\nicons=" + std::to_string(icons) + "\n";
    HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
