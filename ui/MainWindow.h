// MainWindow: what the workflow needs of the main window, as one plain interface.
#pragma once

#include <cstdint>
#include <string>

namespace kagiroku {

// The tabs of the page control. Anything but Encrypt counts as decrypt for a run.
enum class Tab { Encrypt = 0, Decrypt = 1, Settings = 2 };

// The text fields the workflow reads and writes. The numbers of the three
// file-name boxes are their Tag values (and those of their browse buttons and labels).
enum class Field {
    Source = 1,     // SourceBox: the file to encrypt
    Output = 2,     // OutputBox: the container to write
    Container = 3,  // ContainerBox: the container to decrypt
    Password = 4,   // PasswordEdit
    // ConfirmEdit: the password typed again, on the encrypt tab while the
    // password is masked (hidden otherwise).
    Confirmation = 5,
};

// Check boxes are named by their Tag.
namespace CheckTag {
constexpr int MakeExecutable = 1;  // ExecutableBox
constexpr int CompressFirst = 2;   // CompressBox
constexpr int DeleteSource = 3;    // DeleteSourceBox
constexpr int ExtractResult = 4;   // ExtractBox
constexpr int HideHints = 5;       // HideHintsBox
constexpr int HidePassword = 6;    // HidePasswordBox
constexpr int NewFormat = 7;       // NewFormatBox: encrypt in format 2 (bit 6 of ChkBFlg)
constexpr int SendTo = 8;          // SendToBox: the program in Explorer's Send To menu
constexpr int ContextMenu = 9;     // ContextMenuBox: the program in Explorer's right-click menu
constexpr int PwSymbols = 30;      // SymbolsBox
constexpr int PwDigits = 31;       // DigitsBox
constexpr int PwUpper = 32;        // UpperBox
}  // namespace CheckTag

// The window as the workflow sees it. Texts are UTF-8 on every platform (the
// Windows window meets the system through its wide calls). Every operation is
// a plain, immediate call; none of them runs a handler of the workflow by itself:
// setting a text never runs FileNameChanged, selecting a tab never runs the
// tab-change handling, ticking a box never runs OptionBoxClicked.
class MainWindow {
public:
    virtual ~MainWindow() = default;

    // --- tabs ---------------------------------------------------------------
    virtual Tab ActiveTab() const = 0;
    // Makes a tab active, nothing more.
    virtual void SetActiveTab(Tab tab) = 0;
    // Brings the run button's hint and picture and the visibility of PasswordEdit
    // and RunButton up to date for the active tab (what PagesChange does).
    virtual void UpdateForActiveTab() = 0;

    // --- texts --------------------------------------------------------------
    // Text of a file-name box or PasswordEdit (the password).
    virtual std::string Text(Field field) const = 0;
    virtual void SetText(Field field, const std::string& text) = 0;
    // Caption of the label in front of a file-name box, exactly as
    // shown, accelerator prefix ("&T.") and full-width colon included.
    // For PasswordEdit the workflow never asks.
    virtual std::string LabelCaption(Field box) const = 0;
    // The hint text of PasswordEdit (the password rules).
    virtual std::string PasswordHint() const = 0;
    // Gives the keyboard focus to the field.
    virtual void Focus(Field field) = 0;

    // --- check boxes and options --------------------------------------------
    // State of the check box with this tag (see CheckTag); false for others.
    virtual bool Checked(int tag) const = 0;
    // Ticks or unticks the check box with this tag, nothing more.
    virtual void SetChecked(int tag, bool checked) = 0;
    // HideHintsBox: the window's hints are shown exactly when `shown`.
    virtual void SetHintsShown(bool shown) = 0;
    // HidePasswordBox: masked: PasswordEdit shows "*" for every character and
    // the confirmation field shows on the encrypt tab; not masked: the text
    // shows plainly. The generator stays usable either way.
    virtual void SetPasswordMasked(bool masked) = 0;
    // The strength of the generator's setting (length and character options)
    // in whole bits, shown beside the setting.
    virtual void SetGeneratorStrength(int bits) = 0;
    // Shows a password just generated, once, in a dialog the user can copy it
    // from, with its strength in whole bits; returns when the dialog is closed.
    virtual void ShowGeneratedPassword(const std::string& password, int bits) = 0;
    // LengthEdit: its text as a number, or its minimum 4 when it is no number.
    virtual int PasswordLengthSetting() const = 0;
    // LengthEdit := value, which the spin edit brings into 4 to 255.
    virtual void SetPasswordLengthSetting(int value) = 0;

    // --- history lists (drop-down lists of the file-name boxes) ---------------
    virtual int ListCount(Field box) const = 0;
    virtual std::string ListItem(Field box, int index) const = 0;
    // Inserts before `index` (0 = first place).
    virtual void ListInsert(Field box, int index, const std::string& text) = 0;
    // Moves the entry at `from` so that it ends up at index `to`.
    virtual void ListMove(Field box, int from, int to) = 0;
    virtual void ListDelete(Field box, int index) = 0;
    // Selects the first entry: the box's text becomes that entry. Like
    // SetText this is no user change and runs no change handling.
    virtual void ListSelectFirst(Field box) = 0;

    // --- owner ----------------------------------------------------------------
    // The main window's handle (HWND on Windows), passed as owner to message
    // boxes, the open dialog and the LHA library. May be null (no window).
    virtual void* Handle() const = 0;
};

}  // namespace kagiroku
