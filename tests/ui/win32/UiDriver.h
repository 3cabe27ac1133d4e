// UiDriver: starts KagiRoku.exe in a folder of its own and drives it through window messages only.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace kagiroku {

// A message box of the program under test.
struct MessageBoxSeen {
    HWND Handle = nullptr;
    std::string Caption;
    std::string Text;
    bool HasYesNo = false;
};

class UiDriver {
public:
    // A fresh folder named after the case, holding a copy of KagiRoku.exe
    // (and UNLHA32.DLL when withLha and it was built beside the driver).
    explicit UiDriver(const std::string& caseName, bool withLha = true);
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // --- files in the case's folder ---
    std::string Path(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& bytes) const;
    std::string ReadFile(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // The names of the files in the case's folder, sorted.
    std::vector<std::string> Files() const;
    void Remove(const std::string& name) const;
    std::string SettingsFile() const { return Path("KagiRoku.INI"); }
    std::string Setting(const std::string& section, const std::string& key) const;
    void WriteSetting(const std::string& section, const std::string& key, const std::string& value) const;

    // --- the program ---
    // Starts the program with these arguments, in workFolder (default: the
    // case's folder, where the program is); does not wait for its window
    // (an error box may come first).
    void Start(const std::vector<std::string>& args = {}, const std::string& workFolder = "");
    // Starts the program with exactly this command line (the program's name in it included), as Explorer
    // starts a verb's command.
    void StartLine(const std::string& commandLine, const std::string& workFolder = "");
    // Waits for the program to end (up to timeoutMs) and gives its exit status; -1 if it is still running.
    int ExitStatus(int timeoutMs = 30000);
    // Waits until the main window is shown and idle.
    HWND MainWindow();
    bool Running() const;
    // Closes the window as the user does and waits for the program to end.
    void Close();

    // --- controls, found by their identifiers ---
    HWND Control(int id);
    std::string Text(int id);
    // Sets the text as typing does (a combo box's change handling runs).
    void Type(int id, const std::string& text);
    // Picks an entry of a drop-down list as the user does (its change handling runs).
    void Pick(int id, int index);
    // Types the password, and its confirmation too where that field shows.
    void TypePassword(const std::string& text);
    // Clicks a button or check box; returns once the program is idle or shows a box.
    void Click(int id);
    bool Checked(int id);
    bool Enabled(int id);
    bool Visible(int id);
    RECT Rect(int id);
    int ActiveTab();
    // Picks a tab with the keyboard, as the user does.
    void SelectTab(int index);
    // The identifier of the control that has the focus (its combo box for a
    // combo box's inner edit), 0 if none.
    int FocusId();
    std::vector<std::string> ListItems(int id);
    char PasswordChar(int id);
    // The selection of an edit: first and one past the last character.
    std::pair<int, int> Selection(int id);
    // Presses Enter in a control as the keyboard does; returns once the
    // program is idle or shows a box.
    void PressEnter(int id);

    // --- other windows of the program ---
    // Waits for a shown top-level window of the program of this class (up to
    // timeoutMs); null if none came.
    HWND WaitWindow(const std::string& className, int timeoutMs = 10000);
    // The text of a window's child with this identifier.
    std::string ChildText(HWND window, int id);
    // Clicks a button of another window as the user does, without waiting.
    void PressButton(HWND window, int id);

    // --- message boxes ---
    // Waits for a box of the program (up to timeoutMs); Handle is null if none came.
    MessageBoxSeen WaitBox(int timeoutMs = 10000);
    // Presses IDOK, IDYES or IDNO on the box and waits until it is gone.
    void Answer(const MessageBoxSeen& box, int button);
    // Presses Enter on the box as the keyboard does (its default button
    // answers) and waits until it is gone.
    void AnswerWithEnter(const MessageBoxSeen& box);
    // In an open-file dialog (found as a box): types the file name and presses Open.
    void ChooseFile(const MessageBoxSeen& dialog, const std::string& path);

    // --- hints ---
    // Moves the mouse onto the control and returns the hint shown ("" if none
    // within timeoutMs). The mouse is moved away first, and afterwards unless
    // the hint is to stay on screen.
    std::string Hint(int id, int timeoutMs = 3000, bool leaveShown = false);
    // Where the last hint was shown, and where the mouse was then.
    RECT LastHintRect() const { return hintRect_; }
    POINT LastHintMouse() const { return hintMouse_; }
    // Posts a key to the window as the keyboard would deliver it (WM_KEYDOWN,
    // or WM_SYSCHAR for an Alt+letter accelerator).
    void PressKey(WPARAM key);
    void PressAlt(char letter);

    // Waits until the program has handled every message sent so far.
    void Sync();

private:
    void StopProgram();
    void WaitFocusChange(int before);
    std::string folder_;
    PROCESS_INFORMATION process_ = {};
    HWND main_ = nullptr;
    RECT hintRect_ = {};
    POINT hintMouse_ = {};
};

// The folder of the running driver, with a trailing "\\".
std::string DriverFolder();

// The screen's pixels in an area, row by row from the top, as 32-bit values
// with blue in the low byte (what a 32-bit DIB holds).
std::vector<DWORD> ScreenPixels(RECT area);
// Writes a screen area, or a window as it shows, as a 24-bit BMP file.
bool SaveScreenImage(RECT area, const std::string& path);
bool SaveWindowImage(HWND window, const std::string& path);

}  // namespace kagiroku
