// The resolutions the settings dialog offers: the display's modes that the game supports.
#pragma once

#include <string>
#include <vector>

namespace svt {

struct DisplayMode {
    unsigned width = 0;
    unsigned height = 0;
};

struct Resolution {
    unsigned width = 0;
    unsigned height = 0;
    bool wide = false;  // 16:9; otherwise 4:3

    bool operator==(const Resolution&) const = default;
};

// The modes of at least 1024 x 768 that fit the screen and are exactly 4:3 or 16:9, each size
// once, by width and then height.
std::vector<Resolution> OfferedResolutions(const std::vector<DisplayMode>& modes,
                                           DisplayMode screen);

// "1600 x 900 (16:9)" or "1280 x 960".
std::wstring ResolutionLabel(const Resolution& resolution);

// The line to select for a stored size: its own, or the first when it is not offered.
int ResolutionIndex(const std::vector<Resolution>& list, int width, int height);

// Every mode the primary display device reports.
std::vector<DisplayMode> EnumerateDisplayModes();

}  // namespace svt
