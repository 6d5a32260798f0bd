/*
 * Fills the program-wide CGlobal's image and icon slots lazily. Bitmap and Icon check a slot and,
 * on its first use, settle the folder (the executable's unless UseSkinFolder chose one) and store
 * whatever loads, even an empty result. A failed load is therefore not retried until UseSkinFolder
 * clears the slots. The layered-window function is found in user32 at run time, so a system
 * lacking it leaves the pointer null.
 */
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
    // If user32 is not loaded, the pointer stays null and SetLayeredAttributes returns false.
    if (!user32) return nullptr;
    return reinterpret_cast<SetLayeredWindowAttributesFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
}

HBITMAP LoadBitmapFile(const std::wstring& path) {
    return static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                           LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// The GDI+ session lasts only for this one decode; if it cannot start, the result is null.
HBITMAP LoadPngResourceBitmap(HMODULE module, const std::wstring& name) {
    const auto bytes = ResourceBytes(module, name.c_str(), L"PNG");
    if (bytes.empty()) return nullptr;
    GdiplusSession gdiplus;
    return gdiplus.ok() ? DecodeImageToBitmap(bytes) : nullptr;
}

// The range is inclusive at both ends.
bool IsRenewalBitmap(int index) {
    return index >= kFirstRenewalBitmap && index <= kLastRenewalBitmap;
}

SkinBitmap LoadSkinBitmap(const std::string& directory, HMODULE resources, int index) {
    SkinBitmap entry;
    const std::string name = SkinBitmapPath(index);
    if (name.empty()) return entry;
    const std::wstring path = Widen(directory + "\\" + name);
    // For renewal indices the full file path is used as the PNG resource name. A resource hit
    // skips the file; on a miss, or for any other index, the file is loaded as a DIB section.
    HBITMAP bitmap = IsRenewalBitmap(index) ? LoadPngResourceBitmap(resources, path) : nullptr;
    if (!bitmap) bitmap = LoadBitmapFile(path);
    entry.handle.reset(bitmap);
    // If the header cannot be read, the whole entry is reset, so a null handle and zero sizes
    // always go together.
    if (bitmap && !GetObjectW(bitmap, sizeof(entry.header), &entry.header)) entry = SkinBitmap{};
    return entry;
}

SkinIconHandles LoadSkinIcon(const std::string& directory, int index) {
    SkinIconHandles icon;
    const std::string name = SkinIconPath(index);
    if (name.empty()) return icon;
    const std::wstring path = Widen(directory + "\\" + name);
    // Each size loads on its own; a size that fails leaves a null handle at its position while the
    // other sizes keep theirs.
    for (size_t size = 0; size < kSkinIconSizes.size(); ++size) {
        const int pixels = kSkinIconSizes[size];
        icon[size].reset(static_cast<HICON>(
            LoadImageW(nullptr, path.c_str(), IMAGE_ICON, pixels, pixels, LR_LOADFROMFILE)));
    }
    return icon;
}

template <typename Table>
int CountLoaded(const Table& table) {
    int loaded = 0;
    // A slot counts once any load was tried, even if that load came back empty.
    for (const auto& entry : table) loaded += entry.has_value();
    return loaded;
}

}  // namespace

CGlobal::CGlobal() : setLayeredWindowAttributes(LookUpLayeredAttributes()) {}

void CGlobal::UseSkinFolder(const std::string& directory, HMODULE resources) {
    // Setting the flag keeps the first lazy lookup from replacing this folder with the
    // executable's.
    folderSet_ = true;
    directory_ = directory;
    resources_ = resources;
    // Clearing the slots makes the next access reload from the new folder and module.
    for (auto& entry : bitmaps_) entry.reset();
    for (auto& icon : icons_) icon.reset();
}

void CGlobal::UseExecutableFolderUnlessSet() const {
    if (folderSet_) return;
    // The members are mutable, so a const reader can settle the folder on first use.
    folderSet_ = true;
    directory_ = GetModuleDirectory();
    resources_ = GetModuleHandleW(nullptr);
}

const SkinBitmap& CGlobal::Bitmap(int index) const {
    static const SkinBitmap kEmpty;
    // An index out of range gets one shared static empty entry: null handle and zero sizes.
    if (index < 0 || index >= kSkinBitmapCount) return kEmpty;
    std::optional<SkinBitmap>& entry = bitmaps_[static_cast<size_t>(index)];
    if (!entry) {
        UseExecutableFolderUnlessSet();
        // An empty result is stored as well, which marks the slot as tried.
        entry = LoadSkinBitmap(directory_, resources_, index);
    }
    return *entry;
}

HICON CGlobal::Icon(int icon, SkinIconSize size) const {
    if (icon < 0 || icon >= kSkinIconCount) return nullptr;
    std::optional<SkinIconHandles>& entry = icons_[static_cast<size_t>(icon)];
    if (!entry) {
        UseExecutableFolderUnlessSet();
        entry = LoadSkinIcon(directory_, icon);
    }
    // The enum values 0, 1 and 2 index the handles in kSkinIconSizes order.
    return (*entry)[static_cast<size_t>(size)].get();
}

int CGlobal::LoadedBitmapCount() const { return CountLoaded(bitmaps_); }

int CGlobal::LoadedIconCount() const { return CountLoaded(icons_); }

void CGlobal::SetSkinColours() {
    keyColour = kSkinKeyColour;
    activeCaptionTextColour = kActiveCaptionTextColour;
    inactiveCaptionTextColour = kInactiveCaptionTextColour;
}

bool CGlobal::SetLayeredAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) const {
    // A null pointer short-circuits the call, so nothing is done.
    return setLayeredWindowAttributes && setLayeredWindowAttributes(hwnd, key, alpha, flags);
}

CGlobal& GlobalSkin() {
    // A function-local static is built on the first call and released at program exit.
    static CGlobal store;
    return store;
}

}  // namespace svt
