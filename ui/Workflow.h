// Workflow: the handlers behind the main window (run, check, routing, browse,
// drop, option boxes, password button), written against MainWindow.
#pragma once

#include <string>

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
// When the window sets the option boxes from the saved flags at show, each
// ticked CheckBoxPW runs CheckBoxClick, which reads all three boxes anew: the
// window must keep the loaded word and restore it afterwards (or tick from a
// copy), so that bits of boxes not yet ticked are not lost.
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

    MainWindow& FWindow;
    MessageBoxApi& FBoxes;
    OpenFileDialog& FDialog;
    ProgressView& FProgress;
    bool FInChange = false;
    int FKdfCost;
};

}  // namespace kagiroku
