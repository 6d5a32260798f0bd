#include "skin/skin_paths.h"

#include <array>

namespace svt {

namespace {

constexpr std::array<const char*, kSkinBitmapCount> kBitmapPaths = {
    "skin\\caption_left.bmp",        // 0  caption, left end
    "skin\\caption_center.bmp",      // 1  caption, middle; its height is the caption's
    "skin\\caption_right.bmp",       // 2  caption, right end
    "skin\\frame_left.bmp",          // 3  left border
    "skin\\frame_leftbottom.bmp",    // 4  bottom-left corner
    "skin\\frame_bottom.bmp",        // 5  bottom border
    "skin\\frame_rightbottom.bmp",   // 6  bottom-right corner
    "skin\\frame_right.bmp",         // 7  right border
    "skin\\box_minimize.bmp",        // 8  caption buttons, normal
    "skin\\box_maximize.bmp",        // 9
    "skin\\box_restore.bmp",         // 10
    "skin\\box_exit.bmp",            // 11 its size is every caption button's
    "skin\\box_minimize_on.bmp",     // 12 caption buttons, pressed
    "skin\\box_maximize_on.bmp",     // 13
    "skin\\box_restore_on.bmp",      // 14
    "skin\\box_exit_on.bmp",         // 15
    "skin\\box_minimize_over.bmp",   // 16 caption buttons, hover
    "skin\\box_maximize_over.bmp",   // 17
    "skin\\box_restore_over.bmp",    // 18
    "skin\\box_exit_over.bmp",       // 19
    "skin\\btn_base.bmp",            // 20
    "skin\\시작_1.bmp",              // 21 start button, four states
    "skin\\시작_2.bmp",              // 22
    "skin\\시작_3.bmp",              // 23
    "skin\\시작_4.bmp",              // 24
    "Renewal_Skin\\bt_close_1.png",  // 25 close button, four states
    "Renewal_Skin\\bt_close_2.png",  // 26
    "Renewal_Skin\\bt_close_3.png",  // 27
    "Renewal_Skin\\bt_close_4.png",  // 28
    "skin\\파일검사_1.bmp",          // 29 file-check button, four states
    "skin\\파일검사_2.bmp",          // 30
    "skin\\파일검사_3.bmp",          // 31
    "skin\\파일검사_4.bmp",          // 32
    "skin\\close_1.bmp",             // 33 close button, four states
    "skin\\close_2.bmp",             // 34
    "skin\\close_3.bmp",             // 35
    "skin\\close_4.bmp",             // 36
};

constexpr std::array<const char*, kSkinIconCount> kIconPaths = {
    "skin\\skin.ico",           // caption icon of an active skinned dialog
    "skin\\skin_inactive.ico",  // ... of an inactive one
    "skin\\ok.ico",
    "skin\\close.ico",
};

}  // namespace

std::string SkinBitmapPath(int index) {
    if (index < 0 || index >= kSkinBitmapCount) return {};
    return kBitmapPaths[static_cast<size_t>(index)];
}

std::string SkinIconPath(int index) {
    if (index < 0 || index >= kSkinIconCount) return {};
    return kIconPaths[static_cast<size_t>(index)];
}

}  // namespace svt
