// TForm1: creation, show, resize, size limits, tab change, hints and close, and the window operations the workflow
// uses.
#include "ui/win32/Form1.h"

#include <shellapi.h>

#include <algorithm>

#include "archiver/Archiver.h"
#include "engine/core/IoError.h"
#include "settings/OptionWords.h"
#include "settings/SettingsStore.h"
#include "ui/Language.h"
#include "ui/MessageBoxes.h"
#include "ui/Texts.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/PasswordDialog.h"

namespace kagiroku {
namespace {

// The window's outer bounds as the settings store reads and writes them; a
// minimised or maximised window gives its normal place.
class FormBounds : public Bounds {
public:
    explicit FormBounds(TForm& form) : form_(form) {}
    int32_t Left() const override { return Normal().left; }
    int32_t Top() const override { return Normal().top; }
    int32_t Width() const override { return Normal().right - Normal().left; }
    int32_t Height() const override { return Normal().bottom - Normal().top; }
    void SetLeft(int32_t value) override { Move(value, Top(), Width()); }
    void SetTop(int32_t value) override { Move(Left(), value, Width()); }
    void SetWidth(int32_t value) override { Move(Left(), Top(), value); }

private:
    RECT Normal() const {
        WINDOWPLACEMENT place = {};
        place.length = sizeof place;
        HWND handle = form_.TControl::Handle();
        if ((IsIconic(handle) || IsZoomed(handle)) && GetWindowPlacement(handle, &place)) return place.rcNormalPosition;
        RECT r = {};
        GetWindowRect(handle, &r);
        return r;
    }
    void Move(int left, int top, int width) { form_.SetBounds(left, top, width, Height()); }
    TForm& form_;
};

// A combo box's drop-down items as the settings store's string list.
class ComboItems : public StringList {
public:
    explicit ComboItems(TComboBox& box) : box_(box) {}
    std::size_t Count() const override { return static_cast<std::size_t>(box_.Count()); }
    std::string Item(std::size_t index) const override { return box_.Item(static_cast<int>(index)); }
    void Clear() override { box_.Clear(); }
    void Add(const std::string& text) override { box_.Add(text); }

private:
    TComboBox& box_;
};

// The password generator's hint before the length is known.
const char* const DesignLength = "8";

}  // namespace

TForm1::TForm1(std::vector<std::string> commandLineFiles)
    : TForm(MainWindowClass, "KagiRoku", 199, 90, ClientWidth96, ClientHeight96),
      commandLineFiles_(std::move(commandLineFiles)),
      workflow_(*this, boxes_, FileDialog, progress_, explorer_) {
    SetFont(TFontLook{"ＭＳ Ｐゴシック", 12});
    SetProgressTexts();
    CreateControls();
    WireEvents();
    // Made at 96 dpi, laid out at the window's resolution.
    SetIcons();
    ChangeDpi(WindowDpi(TForm::Handle()), nullptr);
    FormCreate();
}

TForm1::~TForm1() {
    if (Application && Application->OnShowHint) Application->OnShowHint = nullptr;
}

void TForm1::WireEvents() {
    Pages->OnChange = [this](TControl&) { PagesChange(); };
    for (TComboBox* b : {SourceBox.get(), ContainerBox.get()})
        b->OnChange = [this](TControl& sender) { ComboBoxChange(sender); };
    for (TButton* b : {BrowseSourceButton.get(), BrowseOutputButton.get(), BrowseContainerButton.get()})
        b->OnClick = [this](TControl& sender) { ButtonClick(sender); };
    GenerateButton->OnClick = [this](TControl&) { GenerateButtonClick(); };
    LengthEdit->OnChange = [this](TControl&) { workflow_.PasswordLengthChanged(); };
    CheckButton->OnClick = [this](TControl&) { CheckButtonClick(); };
    RunButton->OnClick = [this](TControl&) { RunButtonClick(); };
    // Enter in the password runs as the run button does.
    for (TEdit* e : {PasswordEdit.get(), ConfirmEdit.get()})
        e->OnReturn = [this](TControl&) {
            if (RunButton->Showing() && RunButton->Enabled()) RunButtonClick();
        };
    for (TCheckBox* c : {ExecutableBox.get(), HideHintsBox.get(), HidePasswordBox.get(), SymbolsBox.get(),
                         DigitsBox.get(), UpperBox.get(), SendToBox.get(), ContextMenuBox.get()})
        c->OnClick = [this](TControl& sender) { CheckBoxClick(sender); };
    LanguageBox->SetItemIndex(CurrentLanguage() == Language::English ? 1 : 0);
    LanguageBox->OnChange = [this](TControl&) { LanguageBoxChange(); };
}

void TForm1::LanguageBoxChange() {
    const Language picked = LanguageBox->ItemIndex() == 1 ? Language::English : Language::Japanese;
    if (picked == CurrentLanguage()) return;
    SetLanguage(picked);
    SaveLanguage(picked);
    ApplyLanguage();
    workflow_.RenameExplorerVerb();
}

void TForm1::ApplyLanguage() {
    UseFacesOfLanguage();
    SetProgressTexts();
    Application->ErrorTitle = FailureCaption(Application->Title);
    Application->CancelHint();
    SetCaptions();
    SetFixedTexts();
    CheckArchiver();
    workflow_.PasswordLengthChanged();
    Relayout();
}

void UseFacesOfLanguage() { UseFaces(CurrentLanguage() == Language::English ? FaceSet::SystemUi : FaceSet::Japanese); }

// The progress dialog takes its words from the window.
void TForm1::SetProgressTexts() {
    progress_.CancelCaption = kagiroku::Text(Msg::CancelButton);
    progress_.CancellingText = kagiroku::Text(Msg::Cancelling);
}

// ---- the controls' handlers: the workflow does the work

void TForm1::RunButtonClick() { workflow_.Run(); }

void TForm1::CheckButtonClick() { workflow_.CheckContainerPassword(); }

// The browse buttons and the file-name boxes carry the number of their field as their Tag.
void TForm1::ButtonClick(TControl& sender) { workflow_.Browse(static_cast<Field>(sender.Tag)); }

void TForm1::ComboBoxChange(TControl& sender) { workflow_.FileNameChanged(static_cast<Field>(sender.Tag)); }

void TForm1::CheckBoxClick(TControl& sender) { workflow_.OptionBoxClicked(sender.Tag); }

void TForm1::GenerateButtonClick() { workflow_.GeneratePassword(); }

// ---- life of the window

void TForm1::FormCreate() {
    restored_ = false;
    workflow_.LoadOptions();
    Application->Title = Caption();
    Application->ErrorTitle = FailureCaption(Application->Title);
    Application->HintPause = workflow_.Options().Value(HntPaus);
    Application->HintHidePause = workflow_.Options().Value(HHdPaus);
    Application->HintShortPause = workflow_.Options().Value(HStPaus);
    Application->OnShowHint = [this](std::string& text, bool& canShow, THintInfo& info) {
        AppShowHint(text, canShow, info);
    };
    PagesChange();
    DragAcceptFiles(TForm::Handle(), TRUE);
}

void TForm1::FormShow() {
    FormBounds bounds(*this);
    LoadBounds("", "", "", bounds);
    ComboItems list1(*SourceBox), list2(*OutputBox), list3(*ContainerBox);
    LoadList("", "ComboBoxA", "ComboBoxA", list1);
    LoadList("", "ComboBoxB", "ComboBoxB", list2);
    LoadList("", "ComboBoxC", "ComboBoxC", list3);
    workflow_.ShowOptions();
    CheckArchiver();
    SetFixedTexts();
    RouteCommandLineFiles();
    restored_ = true;
    // The boxes follow the restored width at once, not only at the next resize.
    FormResize();
}

void TForm1::CheckArchiver() {
    bool available = LhaAvailable();
    CompressBox->SetEnabled(available);
    ExtractBox->SetEnabled(available);
    if (available) {
        CompressBox->Hint = Format(Msg::HintCompress, {LhaVersionText()});
        ExtractBox->Hint = Format(Msg::HintExtract, {LhaVersionText()});
    } else {
        CompressBox->SetChecked(false);
        ExtractBox->SetChecked(false);
        EncryptOptionsGroup->Hint = Format(Msg::HintNoArchiver, {PlainCaption(CompressBox->Caption())});
        DecryptOptionsGroup->Hint = Format(Msg::HintNoArchiver, {PlainCaption(ExtractBox->Caption())});
    }
}

void TForm1::SetFixedTexts() {
    using kagiroku::Text;
    ExecutableBox->Hint = Text(Msg::HintExecutable);
    DeleteSourceBox->Hint = Text(Msg::HintDeleteSource);
    HideHintsBox->Hint = Text(Msg::HintHideHints);
    NewFormatBox->Hint = Text(Msg::HintNewFormat);
    DigitsBox->Hint = Text(Msg::HintDigits);
    UpperBox->Hint = Text(Msg::HintUpper);
    LengthEdit->Hint = Text(Msg::HintLength);
    LanguageBox->Hint = Text(Msg::HintLanguage);
    BrowseSourceButton->Hint = Text(Msg::HintBrowseSource);
    BrowseOutputButton->Hint = Text(Msg::HintBrowseOutput);
    BrowseContainerButton->Hint = Text(Msg::HintBrowseContainer);
    GenerateButton->Hint = Format(Msg::HintGenerate, {DesignLength});
    CheckButton->Hint = Text(Msg::HintCheck);
    SourceBox->Hint = Text(Msg::HintSource);
    OutputBox->Hint = Text(Msg::HintOutput);
    ContainerBox->Hint = Text(Msg::HintContainer);
    PasswordEdit->Hint = Text(Msg::HintPassword);
    ConfirmEdit->Hint = Text(Msg::HintConfirm);
    RestoreNoteLabel->SetCaption(Text(Msg::RestoreNote));
    RestoreNoteLabel->AutoSize();
    HidePasswordBox->Hint = Text(Msg::HintHidePassword);
    SymbolsBox->Hint = Text(Msg::HintSymbols);
    SendToBox->Hint = Text(Msg::HintSendTo);
    ContextMenuBox->Hint = Text(Msg::HintContextMenu);
    // The run button's hint follows the tab.
    PagesChange();
}

void TForm1::RouteCommandLineFiles() {
    // A file error ends the routing; it is reported as any other and the
    // window still opens.
    try {
        workflow_.RouteCommandLineFiles(commandLineFiles_);
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}

void TForm1::FormDpiChanged(int /*oldDpi*/, int /*newDpi*/) { SetIcons(); }

// The icon's entries at the sizes of this resolution, not a stretched one.
void TForm1::SetIcons() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const auto& [which, size] : {std::pair<WPARAM, int>{ICON_SMALL, 16}, {ICON_BIG, 32}}) {
        const int pixels = Scale(size);
        HANDLE icon = LoadImageW(instance, L"MAINICON", IMAGE_ICON, pixels, pixels, LR_SHARED);
        if (icon) SendMessageW(TForm::Handle(), WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
}

void TForm1::FormResize() {
    if (!HandleAllocated()) return;
    // Before the show the widths wait for the restored width.
    if (restored_) {
        // The boxes end 4 layout pixels before the tab sheet's right edge.
        const int width = EncryptTab->Width() - SourceBox->Left() - Scale(4);
        SourceBox->SetWidth(width);
        OutputBox->SetWidth(width);
        ContainerBox->SetWidth(width);
        PasswordEdit->SetWidth(width - 2);
    }
    // The confirmation runs from behind its label to the password's right edge.
    const int confirmLeft = ConfirmLabel->Left() + ConfirmLabel->Width() + Scale(4);
    ConfirmEdit->SetBounds(confirmLeft, ConfirmEdit->Top(), PasswordEdit->Left() + PasswordEdit->Width() - confirmLeft,
                           ConfirmEdit->Height());
}

bool TForm1::WMGetMinMaxInfo(MINMAXINFO& info) {
    if (!HandleAllocated() || !restored_) return false;
    // The layout's client size at this resolution with the frame around it:
    // the width no less, the height fixed.
    const RECT client = ClientRect();
    const int width = Scale(ClientWidth96) + Width() - client.right;
    const int height = Scale(ClientHeight96) + Height() - client.bottom;
    info.ptMinTrackSize = {width, height};
    info.ptMaxTrackSize = {std::max(GetSystemMetrics(SM_CXSCREEN), width), height};
    return true;
}

void TForm1::FormCloseQuery(bool& canClose) {
    // Asked to close from outside while a run is going on: the run is
    // cancelled (it removes what it was writing) and its message shown; the
    // window stays.
    if (progress_.Running()) {
        progress_.CancelRunning();
        canClose = false;
        return;
    }
    FormBounds bounds(*this);
    SaveBounds("", "", "", bounds);
    workflow_.SaveOptions();
    SaveLanguage(CurrentLanguage());
    ComboItems list1(*SourceBox), list2(*OutputBox), list3(*ContainerBox);
    SaveList("", "ComboBoxA", "ComboBoxA", list1);
    SaveList("", "ComboBoxB", "ComboBoxB", list2);
    SaveList("", "ComboBoxC", "ComboBoxC", list3);
    canClose = true;
}

void TForm1::WMDropFiles(HDROP drop) {
    Win32DroppedFiles files(drop);
    workflow_.DropFiles(files);
}

void TForm1::PagesChange() {
    switch (ActiveTab()) {
    case Tab::Encrypt:
        RunButton->Hint = kagiroku::Text(Msg::HintRunEncrypt);
        RunButton->LoadGlyph("SHUT");
        break;
    case Tab::Decrypt:
        RunButton->Hint = kagiroku::Text(Msg::HintRunDecrypt);
        RunButton->LoadGlyph("OPEN");
        break;
    case Tab::Settings:
        PasswordEdit->SetVisible(false);
        RunButton->SetVisible(false);
        ShowConfirmation();
        // Entries made or taken away meanwhile from outside show as they are.
        workflow_.ShowExplorerEntries();
        return;
    }
    PasswordEdit->SetVisible(true);
    RunButton->SetVisible(true);
    ShowConfirmation();
}

void TForm1::ShowConfirmation() {
    const bool shown = passwordMasked_ && ActiveTab() == Tab::Encrypt;
    ConfirmLabel->SetVisible(shown);
    ConfirmEdit->SetVisible(shown);
}

void TForm1::AppShowHint(std::string& hintText, bool& /*canShow*/, THintInfo& info) {
    if (hintText.empty()) return;
    if (info.HintControl == GenerateButton.get()) {
        // The length now set, not the one the hint was made with.
        hintText = Format(Msg::HintGenerate, {std::to_string(LengthEdit->Value())});
        GenerateButton->Hint = hintText;
    }
    POINT mouse = info.HintControl->ClientToScreen(info.CursorPos);
    info.HintPos = {mouse.x - Scale(30), mouse.y + Scale(20)};
    if (hintText.back() != ')') hintText += kagiroku::Text(Msg::HintEnd);
}

// ---- the window as the workflow sees it

TComboBox* TForm1::Box(Field field) const {
    switch (field) {
    case Field::Source: return SourceBox.get();
    case Field::Output: return OutputBox.get();
    case Field::Container: return ContainerBox.get();
    default: return nullptr;
    }
}

TCheckBox* TForm1::CheckBoxByTag(int tag) const {
    for (TCheckBox* c : {ExecutableBox.get(), CompressBox.get(), DeleteSourceBox.get(), ExtractBox.get(),
                         HideHintsBox.get(), HidePasswordBox.get(), NewFormatBox.get(), SymbolsBox.get(),
                         DigitsBox.get(), UpperBox.get(), SendToBox.get(), ContextMenuBox.get()})
        if (c->Tag == tag) return c;
    return nullptr;
}

Tab TForm1::ActiveTab() const {
    switch (Pages->ActivePageIndex()) {
    case 1: return Tab::Decrypt;
    case 2: return Tab::Settings;
    default: return Tab::Encrypt;
    }
}

void TForm1::SetActiveTab(Tab tab) { Pages->SetActivePageIndex(static_cast<int>(tab)); }

void TForm1::UpdateForActiveTab() { PagesChange(); }

TEdit* TForm1::Edit(Field field) const {
    switch (field) {
    case Field::Password: return PasswordEdit.get();
    case Field::Confirmation: return ConfirmEdit.get();
    default: return nullptr;
    }
}

std::string TForm1::Text(Field field) const {
    if (TEdit* edit = Edit(field)) return edit->Text();
    return Box(field)->Text();
}

void TForm1::SetText(Field field, const std::string& text) {
    if (TEdit* edit = Edit(field))
        edit->SetText(text);
    else
        Box(field)->SetText(text);
}

std::string TForm1::LabelCaption(Field box) const {
    switch (box) {
    case Field::Source: return SourceLabel->Caption();
    case Field::Output: return OutputLabel->Caption();
    case Field::Container: return ContainerLabel->Caption();
    default: return std::string();
    }
}

std::string TForm1::PasswordHint() const { return PasswordEdit->Hint; }

void TForm1::Focus(Field field) {
    TEdit* edit = Edit(field);
    SetActiveControl(edit ? static_cast<TControl*>(edit) : Box(field));
    // A password to be typed again is selected, so that typing replaces it.
    if (edit) edit->SelectAll();
}

bool TForm1::Checked(int tag) const {
    TCheckBox* box = CheckBoxByTag(tag);
    return box && box->Checked();
}

void TForm1::SetHintsShown(bool shown) {
    SetShowHint(shown);
    if (!shown) Application->CancelHint();
}

void TForm1::SetPasswordMasked(bool masked) {
    passwordMasked_ = masked;
    ShowConfirmation();
    PasswordEdit->SetPasswordChar(masked ? '*' : '\0');
}

void TForm1::SetGeneratorStrength(int bits) {
    StrengthLabel->SetCaption(Format(Msg::CaptionStrength, {std::to_string(bits)}));
    StrengthLabel->AutoSize();
}

void TForm1::ShowGeneratedPassword(const std::string& password, int bits) {
    const PasswordDialogTexts texts{kagiroku::Text(Msg::PasswordDialogTitle), kagiroku::Text(Msg::PasswordDialogNote),
                                    Format(Msg::CaptionStrength, {std::to_string(bits)}),
                                    kagiroku::Text(Msg::OkButton)};
    ShowPasswordDialog(TForm::Handle(), password, texts);
}

void TForm1::SetChecked(int tag, bool checked) {
    TCheckBox* box = CheckBoxByTag(tag);
    if (!box) return;
    // The toolkit's box runs its click event when ticked from code; here the
    // caller decides whether the click handling runs.
    TNotifyEvent click = std::move(box->OnClick);
    box->OnClick = nullptr;
    box->SetChecked(checked);
    box->OnClick = std::move(click);
}

int TForm1::PasswordLengthSetting() const { return LengthEdit->Value(); }

void TForm1::SetPasswordLengthSetting(int value) { LengthEdit->SetValue(value); }

int TForm1::ListCount(Field box) const { return Box(box)->Count(); }

std::string TForm1::ListItem(Field box, int index) const { return Box(box)->Item(index); }

void TForm1::ListInsert(Field box, int index, const std::string& text) { Box(box)->Insert(index, text); }

void TForm1::ListMove(Field box, int from, int to) { Box(box)->Move(from, to); }

void TForm1::ListDelete(Field box, int index) { Box(box)->Delete(index); }

void TForm1::ListSelectFirst(Field box) { Box(box)->SetItemIndex(0); }

}  // namespace kagiroku
