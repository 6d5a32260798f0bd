// Real windows for the control tests: a parent showing a picture that differs at every point and
// passing its controls' colour queries and draw requests on to their objects, a backdrop of one
// colour, a WM_PAINT counter, and pixel read-back.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

#include "tests/support/test_support.h"

namespace svt::test {

class PictureParent {
  public:
    // `answersPrintClient`: the parent draws its picture into a context it is handed, as the
    // main window does. `clipChildren`: its own painting leaves its controls' areas alone.
    PictureParent(int width, int height, bool answersPrintClient, bool clipChildren);
    ~PictureParent();
    PictureParent(const PictureParent&) = delete;
    PictureParent& operator=(const PictureParent&) = delete;

    HWND hwnd() const { return hwnd_; }

    // A child control whose window rectangle is `place` (parent client coordinates).
    HWND AddChild(const wchar_t* className, const wchar_t* text, DWORD style, const RECT& place);

    // Shows the window and paints it and its controls now.
    void Show();

    // The picture's colour at a point of the client area. Blue is always 128.
    static COLORREF PictureAt(int x, int y);

    // How many clicks its buttons reported.
    int clicks = 0;

  private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void DrawPicture(HDC dc) const;

    HWND hwnd_ = nullptr;
    int width_;
    int height_;
    bool answersPrintClient_;
};

// A top-most window of one colour, for what a window shows of what lies behind it.
class Backdrop {
  public:
    Backdrop(const RECT& place, COLORREF colour);
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    HWND hwnd() const { return hwnd_; }

  private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    COLORREF colour_;
};

// Counts the WM_PAINT messages a window receives, before anyone else handles them.
class PaintCounter {
  public:
    explicit PaintCounter(HWND hwnd);
    ~PaintCounter();
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    int count() const { return count_; }
    void Reset() { count_ = 0; }

  private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);

    HWND hwnd_;
    int count_ = 0;
};

// The client area's pixels as the window shows them (0x00BBGGRR, top row first).
ScreenCapture CaptureClient(HWND hwnd);

// Paints the whole client area in one colour, bypassing the window's own painting.
void FillClient(HWND hwnd, COLORREF colour);

// A dialog that runs `look` from inside its modal loop once it is shown, then ends.
template <class DialogClass>
class LookedAt : public DialogClass {
  public:
    using DialogClass::DialogClass;
    std::function<void(HWND)> look;

  protected:
    bool OnInitDialog() override {
        DialogClass::OnInitDialog();
        current_ = this;
        SetTimer(this->Hwnd(), 1, 100, &Look);
        return true;
    }

  private:
    static void CALLBACK Look(HWND hwnd, UINT, UINT_PTR id, DWORD) {
        KillTimer(hwnd, id);
        current_->look(hwnd);
        current_->EndDialog(IDCANCEL);
    }
    static inline LookedAt* current_ = nullptr;
};

// Dispatches whatever arrives for `span`, offering it to the dialogs' pre-translation first.
void PumpFor(std::chrono::milliseconds span);

// Dispatches what is queued, with a bound so that a window that keeps asking to be painted
// cannot hang the test.
void PumpMessages();

}  // namespace svt::test
