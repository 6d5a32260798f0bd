// The skin store: the images, icons and colours of the skinned dialog frame, and the layered
// window operation. One program-wide object (GlobalSkin()); it owns every handle in it and
// releases them when it goes.
//
// The images are loose files in the folders "skin" and "Renewal_Skin" beside the executable
// (see skin_paths.h). Each entry is loaded when first asked for, so a start that shows no
// skinned dialog reads none of them; only the window's thread asks. A file that is missing or
// unreadable leaves its entry empty: null handle, zero sizes. Readers never release what they
// read.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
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

// One skin icon at each of kSkinIconSizes.
using SkinIconHandles = std::array<IconHandle, kSkinIconSizes.size()>;

class CGlobal {
  public:
    CGlobal();  // nothing loaded, colours 0; looks up the layered-window operation
    virtual ~CGlobal() = default;
    CGlobal(const CGlobal&) = delete;
    CGlobal& operator=(const CGlobal&) = delete;

    // Takes later entries from another folder (UTF-8) and resource module instead of the
    // executable's, dropping what was loaded. Entries 25 to 28 are first looked for as PNG
    // resources of `resources` named by their full path.
    void UseSkinFolder(const std::string& directory, HMODULE resources);

    // The program's colours: key, active and inactive caption text.
    void SetSkinColours();

    // The layered-window operation; false (and nothing done) on a system without it.
    bool SetLayeredAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) const;

    // Skin image `index`, loaded on first use; an empty entry outside the table.
    const SkinBitmap& Bitmap(int index) const;
    // Handle of skin icon `icon` at `size`; the icon's three sizes load on its first use.
    HICON Icon(int icon, SkinIconSize size) const;
    // How many images and icons have been loaded (or tried) so far.
    int LoadedBitmapCount() const;
    int LoadedIconCount() const;

    COLORREF keyColour = 0;
    COLORREF activeCaptionTextColour = 0;
    COLORREF inactiveCaptionTextColour = 0;
    SetLayeredWindowAttributesFn setLayeredWindowAttributes = nullptr;

  private:
    void UseExecutableFolderUnlessSet() const;

    // A cache filled by the readers, who hold the store as const.
    mutable bool folderSet_ = false;
    mutable std::string directory_;
    mutable HMODULE resources_ = nullptr;
    mutable std::array<std::optional<SkinBitmap>, kSkinBitmapCount> bitmaps_;
    mutable std::array<std::optional<SkinIconHandles>, kSkinIconCount> icons_;
};

// The program's skin store.
CGlobal& GlobalSkin();

}  // namespace svt
