// Decoding embedded pictures (PNG with alpha) with GDI+. A GDI+ session must be running.
#pragma once

#include <windows.h>

#include <memory>
#include <span>

namespace Gdiplus {
class Bitmap;
}

namespace svt {

// A GDI+ bitmap decoded from encoded image bytes (PNG, BMP, ...). The bytes are copied into a
// memory block that the bitmap's stream owns and frees when the bitmap goes. Null when the bytes
// are empty or do not decode.
std::unique_ptr<Gdiplus::Bitmap> DecodeImage(std::span<const std::byte> bytes);

// The picture of resource type "PNG" named `name` in `module`; null when missing or undecodable.
std::unique_ptr<Gdiplus::Bitmap> LoadPngResource(HMODULE module, const wchar_t* name);

// The same picture as a 32-bit GDI bitmap (a DIB section with alpha); null on failure.
HBITMAP DecodeImageToBitmap(std::span<const std::byte> bytes);

}  // namespace svt
