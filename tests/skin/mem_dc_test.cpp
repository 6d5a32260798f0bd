// The off-screen canvas: which part of the target it covers, and that its drawing reaches the
// target in target coordinates, only when the canvas ends.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <ostream>
#include <sstream>

#include "framework/gdi.h"
#include "skin/mem_dc.h"

namespace svt {
namespace {

constexpr int kTargetWidth = 100;
constexpr int kTargetHeight = 80;

// A memory target with pixels the test can read: a 32-bit DIB section.
class PixelTarget {
  public:
    // Memory context compatible with the screen; the DIB section selected into it below is where
    // every drawing lands, so the test can read it through bits_.
    PixelTarget() : dc_(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kTargetWidth;
        // A negative height makes the DIB top-down, so row 0 is the top row and bits_[y *
        // kTargetWidth + x] is the pixel at (x, y).
        info.bmiHeader.biHeight = -kTargetHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<const DWORD*>(bits);
        previous_ = SelectObject(dc_.get(), bitmap_.get());
    }
    // Members are destroyed in reverse order, so bitmap_ is deleted before dc_; it is deselected
    // first because a bitmap still selected into a context cannot be deleted.
    ~PixelTarget() { SelectObject(dc_.get(), previous_); }

    HDC dc() const { return dc_.get(); }

    // 0x00RRGGBB, as the DIB stores it.
    DWORD At(int x, int y) const {
        // GDI may batch drawing calls; flushing makes sure they have reached the bits before they
        // are read.
        GdiFlush();
        // The top byte is dropped; in memory the DIB holds blue, green, red, then an unused byte,
        // which reads back as one DWORD 0x00RRGGBB.
        return bits_[y * kTargetWidth + x] & 0xFFFFFF;
    }

  private:
    MemoryDC dc_;
    BitmapHandle bitmap_;
    HGDIOBJ previous_ = nullptr;
    const DWORD* bits_ = nullptr;
};

void Fill(HDC dc, const RECT& rc, COLORREF colour) {
    BrushHandle brush(CreateSolidBrush(colour));
    FillRect(dc, &rc, brush.get());
}

// "(left,top)-(right,bottom)", so that a failure shows both rectangles.
std::string Text(const RECT& r) {
    std::ostringstream text;
    text << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    return text.str();
}

// --- What the canvas covers -----------------------------------------------------------------

struct CoverCase {
    const char* name;
    std::optional<RECT> given;  // none: no rectangle at all
    std::optional<RECT> clip;   // none: the target is not clipped
    RECT covered;
};

void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class CanvasCoverTest : public testing::TestWithParam<CoverCase> {};

TEST_P(CanvasCoverTest, CoversTheGivenRectangleOrTheClipBox) {
    const CoverCase& c = GetParam();
    PixelTarget target;
    // Without this the target has no clip region, and the canvas is expected to cover the whole
    // 100 x 80 target.
    if (c.clip)
        IntersectClipRect(target.dc(), c.clip->left, c.clip->top, c.clip->right, c.clip->bottom);

    // The pointer refers to the parameter gtest holds for the whole test.
    CMyMemDC canvas(target.dc(), c.given ? &*c.given : nullptr);

    EXPECT_TRUE(canvas.offScreen());
    EXPECT_NE(canvas.dc(), target.dc());
    EXPECT_EQ(Text(canvas.rect()), Text(c.covered));
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, CanvasCoverTest,
    testing::Values(
        CoverCase{"AllZeroTakesClipBox", RECT{0, 0, 0, 0}, RECT{10, 20, 60, 50}, {10, 20, 60, 50}},
        CoverCase{"NoneTakesClipBox", std::nullopt, RECT{10, 20, 60, 50}, {10, 20, 60, 50}},
        CoverCase{"AllZeroUnclippedTakesWholeTarget",
                  RECT{0, 0, 0, 0},
                  std::nullopt,
                  {0, 0, kTargetWidth, kTargetHeight}},
        CoverCase{"GivenIsKept", RECT{5, 6, 30, 40}, RECT{10, 20, 60, 50}, {5, 6, 30, 40}},
        CoverCase{
            "ZeroCornerIsNotEmpty", RECT{0, 0, 30, 40}, RECT{10, 20, 60, 50}, {0, 0, 30, 40}}),
    [](const testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// --- When the drawing arrives ---------------------------------------------------------------

TEST(CanvasCopyTest, DrawingReachesTheTargetOnlyWhenTheCanvasEnds) {
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    constexpr COLORREF kRed = RGB(220, 20, 30);
    PixelTarget target;
    Fill(target.dc(), {0, 0, kTargetWidth, kTargetHeight}, kWhite);
    const RECT area{10, 15, 50, 45};
    {
        CMyMemDC canvas(target.dc(), &area);
        // The canvas stands in for the context; its coordinates are the target's, so area is
        // filled exactly where it should land.
        Fill(canvas, area, kRed);  // target coordinates
        EXPECT_EQ(target.At(20, 20), 0xFFFFFFu) << "drawn through before the end";
    }
    // kRed read back as 0x00RRGGBB: red 220 is 0xDC, green 20 is 0x14, blue 30 is 0x1E.
    EXPECT_EQ(target.At(10, 15), 0xDC141Eu);
    // The rectangle's right and bottom edges are exclusive, so (49, 44) is the last pixel inside
    // it and the lines below check the pixels just outside.
    EXPECT_EQ(target.At(49, 44), 0xDC141Eu);
    EXPECT_EQ(target.At(9, 15), 0xFFFFFFu);
    EXPECT_EQ(target.At(50, 44), 0xFFFFFFu);
    EXPECT_EQ(target.At(10, 45), 0xFFFFFFu);
}

}  // namespace
}  // namespace svt
