// The skin store: the images, icons and colours of the skinned dialog frame, and the layered
// window operation. One program-wide object (GlobalSkin()), filled once at start-up and read
// afterwards; it owns every handle in it and releases them when it goes.
//
// The images are loose files in the folders "skin" and "Renewal_Skin" beside the executable
// (see skin_paths.h). A file that is missing or unreadable leaves its entry empty: null handle,
// zero sizes. Readers take the tables directly by index and never release what they read.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "framework/gdi.h"
#include "skin/skin_paths.h"

namespace svt {

// The sizes at which every skin icon is loaded, in the order of its three handles.
inline constexpr std::array<int, 3> kSkinIconSizes = {16, 24, 32};
enum SkinIconSize { kSkinIcon16 = 0, kSkinIcon24 = 1, kSkinIcon32 = 2 };

// Colours (0x00BBGGRR). Pixels of exactly the key colour are transparent in the main window,
// and skinned dialogs are filled with it.
inline constexpr COLORREF kSkinKeyColour = 0x00FFFF00;
inline constexpr COLORREF kActiveCaptionTextColour = 0x00000000;
inline constexpr COLORREF kInactiveCaptionTextColour = 0x00B2B2B2;

// SetLayeredWindowAttributes: (window, key colour, alpha 0..255, LWA_COLORKEY | LWA_ALPHA).
using SetLayeredWindowAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// One loaded skin image and its header as read back after loading (all zero when empty).
struct SkinBitmap {
    BitmapHandle handle;
    BITMAP header{};

    HBITMAP get() const { return handle.get(); }
    LONG width() const { return header.bmWidth; }
    LONG height() const { return header.bmHeight; }
};

class CGlobal {
  public:
    CGlobal();  // everything empty, colours 0; looks up the layered-window operation
    virtual ~CGlobal() = default;
    CGlobal(const CGlobal&) = delete;
    CGlobal& operator=(const CGlobal&) = delete;

    // Reloads every bitmap from the executable's folder; entries 25 to 28 are first looked for
    // as PNG resources of the executable named by their full path.
    void LoadSkinBitmaps();
    // Reloads every icon from the executable's folder, each at 16, 24 and 32 pixels.
    void LoadSkinIcons();
    // The same from another folder (UTF-8) and resource module.
    void LoadSkinBitmapsFrom(const std::string& directory, HMODULE resources);
    void LoadSkinIconsFrom(const std::string& directory);

    // The program's colours: key, active and inactive caption text.
    void SetSkinColours();

    // The layered-window operation; false (and nothing done) on a system without it.
    bool SetLayeredAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) const;

    // Handle of skin icon `icon` (0..3) at `size`.
    HICON Icon(int icon, SkinIconSize size) const {
        return icons[static_cast<size_t>(icon * 3 + size)].get();
    }

    std::array<SkinBitmap, kSkinBitmapCount> bitmaps;
    // Icon by icon, each as (16 x 16, 24 x 24, 32 x 32).
    std::array<IconHandle, kSkinIconCount * kSkinIconSizes.size()> icons;
    COLORREF keyColour = 0;
    COLORREF activeCaptionTextColour = 0;
    COLORREF inactiveCaptionTextColour = 0;
    SetLayeredWindowAttributesFn setLayeredWindowAttributes = nullptr;
};

// The program's skin store.
CGlobal& GlobalSkin();

}  // namespace svt
