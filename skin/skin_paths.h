// The loose files of the skin store, relative to the executable's folder.
#pragma once

#include <string>

namespace svt {

inline constexpr int kSkinBitmapCount = 37;
inline constexpr int kSkinIconCount = 4;

// The first and last entries that may also come from an embedded PNG resource named by their
// full path.
inline constexpr int kFirstRenewalBitmap = 25;
inline constexpr int kLastRenewalBitmap = 28;

// Relative name of skin bitmap `index` (UTF-8, e.g. "skin\\caption_left.bmp"); empty outside
// 0..36.
std::string SkinBitmapPath(int index);

// Relative name of skin icon `index`; empty outside 0..3.
std::string SkinIconPath(int index);

}  // namespace svt
