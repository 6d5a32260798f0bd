#include "framework/gdiplus_image.h"

#include <cstring>

#include "framework/gdiplus_headers.h"
#include "framework/resource_data.h"

namespace svt {

namespace {

// A stream over a copy of the bytes; releasing the stream frees the copy.
IStream* StreamOverCopy(std::span<const std::byte> bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return nullptr;
    void* target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return nullptr;
    }
    return stream;
}

}  // namespace

std::unique_ptr<Gdiplus::Bitmap> DecodeImage(std::span<const std::byte> bytes) {
    if (bytes.empty()) return nullptr;
    IStream* stream = StreamOverCopy(bytes);
    if (!stream) return nullptr;
    // The bitmap keeps its own reference to the stream for as long as it needs the data.
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    return bitmap;
}

std::unique_ptr<Gdiplus::Bitmap> LoadPngResource(HMODULE module, const wchar_t* name) {
    return DecodeImage(ResourceBytes(module, name, L"PNG"));
}

HBITMAP DecodeImageToBitmap(std::span<const std::byte> bytes) {
    std::unique_ptr<Gdiplus::Bitmap> image = DecodeImage(bytes);
    HBITMAP bitmap = nullptr;
    if (!image || image->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &bitmap) != Gdiplus::Ok)
        return nullptr;
    return bitmap;
}

}  // namespace svt
