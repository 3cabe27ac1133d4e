// Workflow: the handlers behind the main window (run, check, routing, browse,
// drop, option boxes, password button), written against MainWindow.
#pragma once

#include <string>

#include "settings/OptionWords.h"
#include "ui/FileDrop.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/OpenDialog.h"
#include "ui/ProgressView.h"

namespace kagiroku {

// The window (TForm1) owns one Workflow and forwards its events to it:
//   BitBtn1 click  -> BitBtn1Click()        Button5 click -> Button5Click()
//   ComboBox1/3 change -> ComboBoxChange(Field::ComboBox1 / ComboBox3)
//   Button1..3 click -> ButtonClick(tag)   WM_DROPFILES  -> WMDropFiles(drop)
//   CheckBox1/5/6, CheckBoxPW1..3 click (also when ticked from code)
//                  -> CheckBoxClick(tag)   Button4 click -> Button4Click()
//   command-line file names at show      -> RouteFile(name) until one is placed
//   FormCreate -> LoadOptions()   FormShow -> ShowOptions()   close -> SaveOptions()
// An IoError from the engine leaves every handler untouched; the window's
// message loop reports it (error box, caption = application title) and goes
// on. The engine removes what it was writing.
//
// The run command and the check of a format-2 container work under the
// progress view: the engine and the archiver run away from the window's
// thread, and Cancel stops them. Everything the work needs is read from the
// window before it starts, and the window is only touched again after it
// has ended.
//
// The workflow owns the option words the window works on: the check-box
// flags (ChkBFlg: CheckBox1..CheckBox7 are bits 0 to 6, bit 7 belongs to no
// box) and the password flags (MkpwFlg: CheckBoxPW1..CheckBoxPW3 are bits 0
// to 2, bits 3 to 7 belong to no box). Bits of no box keep what was loaded.
class Workflow {
public:
    Workflow(MainWindow& window, MessageBoxApi& boxes, OpenFileDialog& dialog, ProgressView& progress);

    // --- run and check ---
    void BitBtn1Click();
    void Button5Click();
    // True when a run may go on; on false the user was told and the focus moved.
    bool ValidateRun();
    // Shows one field error (kind 1..6) and gives the field the focus.
    void ReportFieldError(Field field, const std::string& labelCaption, int kind);

    // --- file selection ---
    // Places a file on the tab it belongs to; true when it was placed.
    bool RouteFile(const std::string& name);
    // Change handler of ComboBox1 and ComboBox3.
    void ComboBoxChange(Field box);
    // Click handler of Button1..3 (tag 1..3).
    void ButtonClick(int tag);
    // WM_DROPFILES: the first file that can be placed wins.
    void WMDropFiles(DroppedFiles& drop);

    // --- options and password ---
    void CheckBoxClick(int tag);
    void Button4Click();

    // --- option words ---
    // At create: reads the option words; at a first start (no settings file
    // yet) the new-format box is to come up ticked, so that new users get the
    // strong format. A file from before the new format keeps format 1.
    void LoadOptions();
    // At show: ticks the option boxes by the bits of the flags, running the
    // click handling of each box whose state changes (the password flags
    // stay as loaded), and sets the password length from MkpwNum.
    void ShowOptions();
    // At close: the option boxes into their bits, the password length into
    // MkpwNum, and the words into the settings file.
    void SaveOptions();
    // The option words: the hint timings for the window, and for tests.
    const OptionWords& Options() const { return FOptions; }
    OptionWords& Options() { return FOptions; }

    // Set while ComboBoxChange runs RouteFile; clear at all other times.
    bool InChange() const { return FInChange; }

    // The cost of format 2's key derivation (scrypt's N = 2^logN) for the
    // containers this workflow writes; the window keeps the default.
    void SetKdfCost(int logN) { FKdfCost = logN; }

private:
    void EncryptRun();
    void DecryptRun();
    bool CheckOutputName();
    int RunFormat();
    void CheckSealed(const std::string& container);
    // Asks before a restored file replaces one of the same name (default No).
    bool AskReplaceRestored(const std::string& restored);
    // Ticks a box as a click from code does: its click handling runs when
    // its state changes.
    void Tick(int tag, bool checked);

    MainWindow& FWindow;
    MessageBoxApi& FBoxes;
    OpenFileDialog& FDialog;
    ProgressView& FProgress;
    bool FInChange = false;
    int FKdfCost;
    OptionWords FOptions;
};

}  // namespace kagiroku
