// TNewHintWindow: the program's hint window, blue text that breaks at words and at "\r".
#pragma once

#include "ui/win32/HintWindow.h"

namespace kagiroku {

class TNewHintWindow : public THintWindow {
public:
    // The toolkit's construction, then a blue "ＭＳ Ｐゴシック" of 10 points.
    TNewHintWindow();
    // Grows the rectangle by 2 pixels on every side, then shows as the toolkit does.
    void ActivateHint(RECT rect, const std::string& text) override;
    // The 10 points at that resolution.
    void SetDpi(int dpi) override;

protected:
    // The text within the client rectangle less 2 pixels on every side,
    // broken at words and "\r", "&" drawn as it is.
    void Paint() override;
};

}  // namespace kagiroku
