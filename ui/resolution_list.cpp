/*
 * Turns the display's reported modes into the settings dialog's resolution lines.
 * EnumerateDisplayModes collects the raw modes; OfferedResolutions drops duplicates and
 * unsupported sizes and sorts the rest; ResolutionLabel gives each line its text; ResolutionIndex
 * maps a stored size back to a line.
 */
#include "ui/resolution_list.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace svt {

std::vector<Resolution> OfferedResolutions(const std::vector<DisplayMode>& modes,
                                           DisplayMode screen) {
    std::vector<Resolution> list;
    for (const DisplayMode& mode : modes) {
        const unsigned w = mode.width, h = mode.height;
        // Modes that differ only in colour depth or refresh rate appear once.
        if (std::any_of(list.begin(), list.end(),
                        [&](const Resolution& r) { return r.width == w && r.height == h; }))
            continue;
        // For example, on a 1920 x 1080 screen a 2560 x 1440 mode is dropped, and so is 800 x 600.
        if (w < 1024 || h < 768 || w > screen.width || h > screen.height) continue;
        // Single precision, as the game compares its ratios.
        const float ratio = static_cast<float>(h) / static_cast<float>(w);
        // Only exact ratios pass: 1280 x 960 gives 0.75 and 1600 x 900 gives 0.5625, while 1366 x
        // 768 gives about 0.5622 and is dropped.
        if (ratio == 0.75f)
            list.push_back({w, h, false});
        else if (ratio == 0.5625f)
            list.push_back({w, h, true});
    }
    // Sorting by width first puts 1280 x 720 before 1280 x 960, and 1024 x 768 at the head of the
    // list.
    std::sort(list.begin(), list.end(), [](const Resolution& a, const Resolution& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    return list;
}

std::wstring ResolutionLabel(const Resolution& r) {
    wchar_t text[64];
    std::swprintf(text, 64, r.wide ? L"%u x %u (16:9)" : L"%u x %u", r.width, r.height);
    return text;
}

int ResolutionIndex(const std::vector<Resolution>& list, int width, int height) {
    for (size_t i = 0; i < list.size(); ++i)
        if (static_cast<int>(list[i].width) == width && static_cast<int>(list[i].height) == height)
            return static_cast<int>(i);
    // An empty list also yields 0.
    return 0;
}

std::vector<DisplayMode> EnumerateDisplayModes() {
    std::vector<DisplayMode> modes;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // Mode numbers count up from 0 until the call fails; the one DEVMODEW is reused, with its
    // dmSize set once.
    for (DWORD i = 0; EnumDisplaySettingsW(nullptr, i, &mode); ++i)
        modes.push_back({mode.dmPelsWidth, mode.dmPelsHeight});
    return modes;
}

}  // namespace svt
