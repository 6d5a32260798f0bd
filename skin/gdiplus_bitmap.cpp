/*
 * Loads a PNG resource into a GDI+ bitmap. The bytes are copied into a movable global block,
 * wrapped in a stream that does not own the block, and decoded with Bitmap::FromStream. Empty
 * tears things down bitmap first, then unlocks and frees the block; it runs before each load and
 * on destruction.
 */
#include "skin/gdiplus_bitmap.h"

#include <cstring>

#include "framework/gdiplus_headers.h"
#include "framework/resource_data.h"

namespace svt {

CGdiPlusBitmap::CGdiPlusBitmap() = default;
CGdiPlusBitmap::~CGdiPlusBitmap() = default;

CGdiPlusBitmapResource::~CGdiPlusBitmapResource() { Empty(); }

void CGdiPlusBitmapResource::Empty() {
    bitmap_.reset();  // before the block it reads from
    if (!block_) return;
    GlobalUnlock(block_);
    GlobalFree(block_);
    block_ = nullptr;
}

bool CGdiPlusBitmapResource::Load(int id, HMODULE module) {
    Empty();
    const std::span<const std::byte> bytes =
        ResourceBytes(module ? module : GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), L"PNG");
    // A missing or zero-length resource leaves no picture.
    if (bytes.empty()) return false;

    block_ = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block_) return false;
    void* copy = GlobalLock(block_);
    IStream* stream = nullptr;
    if (copy) {
        std::memcpy(copy, bytes.data(), bytes.size());
        // The stream must leave the block alone: we free it ourselves, after the bitmap.
        if (FAILED(CreateStreamOnHGlobal(block_, FALSE, &stream))) stream = nullptr;
    }
    if (stream) {
        bitmap_.reset(Gdiplus::Bitmap::FromStream(stream));
        stream->Release();
    }
    // Failure at any step (lock, stream, decode or a bad status) ends in Empty, so no half-loaded
    // bitmap or stray block remains. On success the block stays locked for as long as the bitmap
    // lives.
    if (bitmap_ && bitmap_->GetLastStatus() == Gdiplus::Ok) return true;
    Empty();
    return false;
}

}  // namespace svt
