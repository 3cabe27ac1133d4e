// Workflow: the handlers behind the main window (run, check, routing, browse,
// drop, option boxes, password button), written against MainWindow.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Containers.h"
#include "ui/ExplorerMenus.h"
#include "settings/OptionWords.h"
#include "ui/FileDrop.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/OpenDialog.h"
#include "ui/ProgressView.h"

namespace kagiroku {

// What a field error tells the user about a field.
enum class FieldError {
    Missing,              // the file does not exist
    Invalid,              // the output name has no file name or no extension
    NeedsExe,             // executable container: the output must end in .exe
    MustNotBeExe,         // plain container: the output must not end in .exe
    PasswordLength,       // outside 4 to 255 bytes (the password hint says so)
    SameAsSource,         // the output is the source itself
    NameNotStorable,      // the chosen format cannot keep the source's name
    PasswordNotStorable,  // the format cannot keep the password's characters
    PasswordMismatch,     // the confirmation differs from the password
};

// The window (TForm1) owns one Workflow and forwards its events to it:
//   RunButtonClick      -> Run()                    (the run button, or Enter in the password)
//   CheckButtonClick    -> CheckContainerPassword() (the check button)
//   ComboBoxChange      -> FileNameChanged(Field::Source or Field::Container)
//   ButtonClick         -> Browse(field of the button's tag: Source, Output, Container)
//   WMDropFiles         -> DropFiles(drop)
//   CheckBoxClick       -> OptionBoxClicked(tag)    (executable, hide hints, hide password,
//                                                    the generator's three boxes;
//                                                    also when ticked from code)
//   GenerateButtonClick -> GeneratePassword()       (the generator button)
//   LengthEdit changed  -> PasswordLengthChanged()
//   the settings tab shown -> ShowExplorerEntries()   language picked -> RenameExplorerVerb()
//   command-line file names at show -> RouteCommandLineFiles(names)
//   FormCreate -> LoadOptions()   FormShow -> ShowOptions()   close -> SaveOptions()
// A file failure (an IoError from Inspect, or an outcome's IoFailure, raised
// again as an IoError) leaves every handler untouched; the window's message
// loop reports it (error box, caption = application title, the catalogue's
// text for its code) and goes on. The service removes what it was writing.
//
// The run command and the check of a format-2 container work under the
// progress view: the engine and the archiver run away from the window's
// thread, and Cancel stops them. Everything the work needs is read from the
// window before it starts, and the window is only touched again after it
// has ended.
//
// The workflow owns the option words the window works on: the check-box
// flags (ChkBFlg: ExecutableBox..NewFormatBox are bits 0 to 6, bit 7 belongs to no
// box) and the password flags (MkpwFlg: SymbolsBox..UpperBox are bits 0
// to 2, bits 3 to 7 belong to no box). Bits of no box keep what was loaded.
class Workflow {
public:
    Workflow(MainWindow& window, MessageBoxApi& boxes, OpenFileDialog& dialog, ProgressView& progress,
             ExplorerMenus& explorer);

    // --- run and check ---
    // Encrypts the source (encrypt tab) or decrypts the container (decrypt
    // tab) with the options of the window, and reports the outcome.
    void Run();
    // Tells the name and size of the file the container would restore under
    // the password, writing nothing. A format-2 container is read whole (each
    // chunk verified, under the progress view with Cancel), and its damage is
    // told as a decryption tells it.
    void CheckContainerPassword();
    // True when a run may go on; on false the user was told and the focus moved.
    bool ValidateRun();

    // --- file selection ---
    // Places a file on the tab it belongs to; true when it was placed.
    bool RouteFile(const std::string& name);
    // The user changed the source or the container name.
    void FileNameChanged(Field box);
    // Lets the user choose the file of the source, output or container box.
    void Browse(Field box);
    // Files dropped onto the window: the first one that can be placed wins.
    void DropFiles(DroppedFiles& drop);
    // The files named on the command line (several from Send To): the first one that can be placed wins, and
    // a box names it and says how many others were not taken.
    void RouteCommandLineFiles(const std::vector<std::string>& names);

    // --- options and password ---
    // The option box with this tag was ticked or unticked (see CheckTag).
    void OptionBoxClicked(int tag);
    // Puts a new password of the set length and characters into the password
    // and confirmation fields and shows it once with its strength; works
    // whether the password is masked or not.
    void GeneratePassword();
    // The generator's length was changed: its strength is shown anew.
    void PasswordLengthChanged();

    // --- Explorer's entries (the Send To and right-click-menu ticks) ---
    // Ticks the two boxes as the system holds the entries now; nothing of them is in the settings file.
    void ShowExplorerEntries();
    // After a change of language: a verb of this program's takes the menu text of the new language.
    void RenameExplorerVerb();

    // --- option words ---
    // At create: reads the option words; at a first start (no settings file
    // yet) the new-format and the hide-password boxes are to come up ticked,
    // so that new users get the strong format and a password typed twice, and
    // the generator's length gives at least FirstStartBits. A file from before
    // the new format keeps format 1; a saved length stays.
    void LoadOptions();
    // At show: ticks the option boxes by the bits of the flags, running the
    // click handling of each box whose state changes (the password flags
    // stay as loaded), sets the password length from MkpwNum, and ticks the
    // Explorer boxes as the system holds the entries.
    void ShowOptions();
    // At close: the option boxes into their bits, the password length into
    // MkpwNum, and the words into the settings file.
    void SaveOptions();
    // The option words: the hint timings for the window, and for tests.
    const OptionWords& Options() const { return options_; }
    OptionWords& Options() { return options_; }

    // Set while FileNameChanged runs RouteFile; clear at all other times.
    bool InChange() const { return inChange_; }

    // The cost of format 2's key derivation (scrypt's N = 2^logN) for the
    // containers this workflow writes; the window keeps the default.
    void SetKdfCost(int logN) { kdfCost_ = logN; }

private:
    void EncryptRun();
    void DecryptRun();
    bool CheckOutputName();
    int RunFormat();
    int ChosenFormat() const;
    // What the container on the decrypt tab is: looked at once per run or
    // check, and kept for the rest of it.
    const ContainerInfo& InspectedContainer();
    // The box of a run the user cancelled: nothing was written.
    void ShowCancelled(const std::string& file);
    // Runs work under the progress view; a Cancel that reaches the view
    // once the service has returned becomes the outcome's status.
    void RunUnderProgress(const std::string& fileName, const std::string& status, Outcome& outcome,
                          const std::function<void(ProgressReport&)>& work);
    // Shows one field error and gives the field the focus.
    void ReportFieldError(Field field, const std::string& labelCaption, FieldError error);
    // Asks before a restored file replaces one of the same name (default No).
    bool AskReplaceRestored(const std::string& restored);
    // Ticks a box as a click from code does: its click handling runs when
    // its state changes.
    void Tick(int tag, bool checked);
    // A tick of the Explorer box: ticked puts the entry in place, unticked takes it away; a failure is told,
    // and the box shows what the system then holds.
    void ChangeExplorerEntry(int tag);

    MainWindow& window_;
    MessageBoxApi& boxes_;
    OpenFileDialog& dialog_;
    ProgressView& progress_;
    ExplorerMenus& explorer_;
    bool inChange_ = false;
    int kdfCost_;
    // What the container on the decrypt tab is, once a run or check looked.
    std::optional<ContainerInfo> inspected_;
    OptionWords options_;
};

}  // namespace kagiroku
