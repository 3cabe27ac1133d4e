// Message boxes: the program's own modal boxes, behind one small interface.
#pragma once

#include <string>

namespace kagiroku {

// Style flags and results, with the values of the Windows message box.
namespace BoxStyle {
constexpr unsigned YesNo = 0x04;            // MB_YESNO
constexpr unsigned IconError = 0x10;        // MB_ICONERROR (one OK button)
constexpr unsigned IconQuestion = 0x20;     // MB_ICONQUESTION
constexpr unsigned IconWarning = 0x30;      // MB_ICONWARNING (one OK button)
constexpr unsigned IconInformation = 0x40;  // MB_ICONINFORMATION (one OK button)
constexpr unsigned DefaultSecond = 0x100;   // MB_DEFBUTTON2
}  // namespace BoxStyle
namespace BoxResult {
constexpr int Ok = 1;   // IDOK
constexpr int Yes = 6;  // IDYES
constexpr int No = 7;   // IDNO
}  // namespace BoxResult

// What the system offers for message boxes. Windows: Show is MessageBoxW and
// ActiveWindow is GetActiveWindow. Tests record the calls and answer them.
class MessageBoxApi {
public:
    virtual ~MessageBoxApi() = default;
    // Shows a modal box and returns the code of the button pressed. The
    // text and caption arrive exactly as they are to be shown ("\r" breaks).
    virtual int Show(void* owner, const std::string& text, const std::string& caption, unsigned style) = 0;
    // The currently active window, or null.
    virtual void* ActiveWindow() = 0;
};

// Caption used when the caller passes none: with the error icon
// "《 エラー 》", otherwise "《 確認 》".
std::string DefaultBoxCaption(unsigned style);

// An empty caption becomes DefaultBoxCaption(style); a null owner becomes the
// active window. Returns the code of the button pressed.
int ShowMessageBox(MessageBoxApi& api, void* owner, const std::string& text, const std::string& caption,
                   unsigned style);
// ShowMessageBox with BoxStyle::IconError.
void ShowErrorBox(MessageBoxApi& api, void* owner, const std::string& text, const std::string& caption = "");
// ShowMessageBox with BoxStyle::IconInformation.
void ShowInfoBox(MessageBoxApi& api, void* owner, const std::string& text, const std::string& caption = "");
// ShowMessageBox with IconQuestion | YesNo and No as the default button (every
// question of the window: a Yes may lose a file); true when Yes was pressed.
bool AskYesNo(MessageBoxApi& api, void* owner, const std::string& text, const std::string& caption = "");

// What the box of a run or a check tells.
enum class Tells {
    Success,  // the work was done
    Failure,  // it was not: a wrong password, damage, not a container, a file failure
    Notice,   // nothing was done at the user's word: cancelled, an existing file kept
};
// The box of a run's or a check's result. In Japanese every result has the
// information icon and the caption given (or the default), as it always had.
// In English a success has the information icon and that caption, a failure
// the error icon and the error caption, a notice the warning icon and the
// default caption.
void ShowResultBox(MessageBoxApi& api, void* owner, const std::string& text, Tells kind,
                   const std::string& caption = "");
// The caption of the box of a file failure that ends a handler: the
// application's title in Japanese, the error caption in English.
std::string FailureCaption(const std::string& applicationTitle);

}  // namespace kagiroku
