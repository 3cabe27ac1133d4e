// TNewHintWindow: canvas font, painting and activation of the program's hint window.
#include "ui/win32/NewHintWindow.h"

#include "engine/text/WideText.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/Fonts.h"

namespace kagiroku {

TNewHintWindow::TNewHintWindow() {
    // The toolkit constructor's window is replaced by one of class HintWindowClassName.
    CreateHandle(HintWindowClassName);
    Canvas.Font = UiFont("ＭＳ Ｐゴシック", PointsToPixels(10));
    Canvas.FontColor = RGB(0, 0, 255);
}

// The font is 10 points in pixels at dpi, for example MulDiv(10, 96, 72) = 13 at 96 dpi and 20 at
// 144 dpi.
void TNewHintWindow::SetDpi(int dpi) { Canvas.Font = UiFont("ＭＳ Ｐゴシック", MulDiv(10, dpi, 72)); }

void TNewHintWindow::Paint() {
    RECT r = ClientRect();
    // The 2-pixel inset on every side matches the 2 pixels that ActivateHint adds, for example 104
    // by 24 down to 100 by 20.
    InflateRect(&r, -2, -2);
    DrawTextW(Canvas.Handle, Wide(Caption()).c_str(), -1, &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

void TNewHintWindow::ActivateHint(RECT rect, const std::string& text) {
    InflateRect(&rect, 2, 2);
    THintWindow::ActivateHint(rect, text);
}

}  // namespace kagiroku
