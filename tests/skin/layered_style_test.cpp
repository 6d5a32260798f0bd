// The layered style on a real top-level window: set whatever the window had before.
#include <gtest/gtest.h>

#include "skin/layered_style.h"

namespace svt {
namespace {

struct LayeredCase {
    const char* name;
    // The extended style the window is created with; every bit of it other than WS_EX_LAYERED must
    // still be set after both calls.
    DWORD exStyleBefore;
};

void PrintTo(const LayeredCase& c, std::ostream* os) { *os << c.name; }

class LayeredStyleTest : public testing::TestWithParam<LayeredCase> {};

TEST_P(LayeredStyleTest, IsSetAndTheOtherStylesStay) {
    const DWORD before = GetParam().exStyleBefore;
    // A system class and WS_POPUP give a top-level window without registering a class or giving it
    // a parent.
    HWND hwnd = CreateWindowExW(before, L"Static", L"", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);

    SetLayeredStyle(hwnd);
    const DWORD once = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    // Calling it again on a window that is already layered must leave the style set.
    SetLayeredStyle(hwnd);
    const DWORD twice = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    DestroyWindow(hwnd);

    EXPECT_TRUE(once & WS_EX_LAYERED);
    EXPECT_TRUE(twice & WS_EX_LAYERED) << "a second call took the style away";
    // The layered bit is masked out of both sides, so the AlreadyLayered case compares equal as
    // well.
    EXPECT_EQ(twice & ~WS_EX_LAYERED, before & ~WS_EX_LAYERED);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayeredStyleTest,
                         testing::Values(LayeredCase{"Plain", 0},
                                         LayeredCase{"AlreadyLayered", WS_EX_LAYERED},
                                         LayeredCase{"ToolWindow", WS_EX_TOOLWINDOW}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt
