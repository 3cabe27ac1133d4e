// Message boxes: caption and owner defaults on top of the system's box.
#include "ui/MessageBoxes.h"

#include "ui/Texts.h"

namespace kagiroku {

// Only the 0x10 bit decides the caption: IconQuestion (0x20) gets the confirm caption, while
// IconWarning (0x30) contains 0x10 and so gets the error caption.
std::string DefaultBoxCaption(unsigned style) {
    return Text((style & BoxStyle::IconError) != 0 ? Msg::BoxCaptionError : Msg::BoxCaptionConfirm);
}

// A null owner becomes the active window, which may itself be null. An empty caption becomes the
// style's default, so callers can pass "" for either.
int ShowMessageBox(MessageBoxApi& api, void* owner, const std::string& text, const std::string& caption,
                   unsigned style) {
    if (owner == nullptr) owner = api.ActiveWindow();
    const std::string shown = caption.empty() ? DefaultBoxCaption(style) : caption;
    return api.Show(owner, text, shown, style);
}

void ShowErrorBox(MessageBoxApi& api, void* owner, const std::string& text, const std::string& caption) {
    ShowMessageBox(api, owner, text, caption, BoxStyle::IconError);
}

void ShowInfoBox(MessageBoxApi& api, void* owner, const std::string& text, const std::string& caption) {
    ShowMessageBox(api, owner, text, caption, BoxStyle::IconInformation);
}

// Any code other than Yes gives false, so No and every other answer of the box count as no.
bool AskYesNo(MessageBoxApi& api, void* owner, const std::string& text, const std::string& caption) {
    const unsigned style = BoxStyle::IconQuestion | BoxStyle::YesNo | BoxStyle::DefaultSecond;
    return ShowMessageBox(api, owner, text, caption, style) == BoxResult::Yes;
}

void ShowResultBox(MessageBoxApi& api, void* owner, const std::string& text, Tells kind, const std::string& caption) {
    if (CurrentLanguage() == Language::Japanese || kind == Tells::Success) {
        ShowInfoBox(api, owner, text, caption);
        return;
    }
    // In English a failure always gets the error caption and drops the caller's. A notice passes
    // the confirm caption explicitly, because with an empty one IconWarning's 0x10 bit would pick
    // the error caption.
    if (kind == Tells::Failure)
        ShowErrorBox(api, owner, text);
    else
        ShowMessageBox(api, owner, text, Text(Msg::BoxCaptionConfirm), BoxStyle::IconWarning);
}

std::string FailureCaption(const std::string& applicationTitle) {
    return CurrentLanguage() == Language::Japanese ? applicationTitle : Text(Msg::BoxCaptionError);
}

}  // namespace kagiroku
