#include "skin/global.h"

#include "framework/gdiplus_image.h"
#include "framework/gdiplus_session.h"
#include "framework/resource_data.h"
#include "framework/text.h"
#include "skin/module_directory.h"

namespace svt {

namespace {

SetLayeredWindowAttributesFn LookUpLayeredAttributes() {
    HMODULE user32 = GetModuleHandleW(L"USER32.DLL");
    if (!user32) return nullptr;
    return reinterpret_cast<SetLayeredWindowAttributesFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
}

HBITMAP LoadBitmapFile(const std::wstring& path) {
    return static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                           LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

HBITMAP LoadPngResourceBitmap(HMODULE module, const std::wstring& name) {
    const auto bytes = ResourceBytes(module, name.c_str(), L"PNG");
    if (bytes.empty()) return nullptr;
    GdiplusSession gdiplus;
    return gdiplus.ok() ? DecodeImageToBitmap(bytes) : nullptr;
}

bool IsRenewalBitmap(int index) {
    return index >= kFirstRenewalBitmap && index <= kLastRenewalBitmap;
}

}  // namespace

CGlobal::CGlobal() : setLayeredWindowAttributes(LookUpLayeredAttributes()) {}

void CGlobal::LoadSkinBitmaps() {
    LoadSkinBitmapsFrom(GetModuleDirectory(), GetModuleHandleW(nullptr));
}

void CGlobal::LoadSkinIcons() { LoadSkinIconsFrom(GetModuleDirectory()); }

void CGlobal::LoadSkinBitmapsFrom(const std::string& directory, HMODULE resources) {
    for (SkinBitmap& entry : bitmaps) entry = SkinBitmap{};
    const std::string base = directory + "\\";
    for (int index = 0; index < kSkinBitmapCount; ++index) {
        const std::string name = SkinBitmapPath(index);
        if (name.empty()) continue;
        const std::wstring path = Widen(base + name);
        HBITMAP bitmap = IsRenewalBitmap(index) ? LoadPngResourceBitmap(resources, path) : nullptr;
        if (!bitmap) bitmap = LoadBitmapFile(path);
        SkinBitmap& entry = bitmaps[static_cast<size_t>(index)];
        entry.handle.reset(bitmap);
        if (bitmap && !GetObjectW(bitmap, sizeof(entry.header), &entry.header))
            entry = SkinBitmap{};
    }
}

void CGlobal::LoadSkinIconsFrom(const std::string& directory) {
    for (IconHandle& icon : icons) icon.reset();
    const std::string base = directory + "\\";
    for (int index = 0; index < kSkinIconCount; ++index) {
        const std::string name = SkinIconPath(index);
        if (name.empty()) continue;
        const std::wstring path = Widen(base + name);
        for (size_t size = 0; size < kSkinIconSizes.size(); ++size) {
            const int pixels = kSkinIconSizes[size];
            icons[static_cast<size_t>(index) * kSkinIconSizes.size() + size].reset(
                static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, pixels, pixels,
                                              LR_LOADFROMFILE)));
        }
    }
}

void CGlobal::SetSkinColours() {
    keyColour = kSkinKeyColour;
    activeCaptionTextColour = kActiveCaptionTextColour;
    inactiveCaptionTextColour = kInactiveCaptionTextColour;
}

bool CGlobal::SetLayeredAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) const {
    return setLayeredWindowAttributes && setLayeredWindowAttributes(hwnd, key, alpha, flags);
}

CGlobal& GlobalSkin() {
    static CGlobal store;
    return store;
}

}  // namespace svt
