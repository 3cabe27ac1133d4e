// UiDriver: program start in a case folder, control lookup, typing, clicks, tabs, boxes and hints.
#include "tests/ui/win32/UiDriver.h"

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/text/WideText.h"
#include "tests/support/TestSupport.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/ScopedGdi.h"

namespace kagiroku {
namespace {

// Poll interval in milliseconds for every wait loop below. Each loop adds it after a sleep until
// its time-out, so a 30000 ms wait looks about 1500 times.
const int StepMs = 20;

// Returns an empty string if the call fails, since the buffer starts empty. Callers compare the
// result with "Static", "Edit", "ComboBox", "#32770" and the program's own class names.
std::string ClassOf(HWND w) {
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    return name;
}

// Texts are compared as UTF-8, the program's own text; they cross in UTF-16.
std::string WindowText(HWND w) {
    // WM_GETTEXT crosses processes; GetWindowTextW would not for a foreign child.
    int length = static_cast<int>(SendMessageW(w, WM_GETTEXTLENGTH, 0, 0));
    // One more than the reported length leaves room for the terminating zero that WM_GETTEXT
    // writes.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // WM_GETTEXT returns the number of characters copied, not counting the terminator. A result of
    // zero or less gives an empty string.
    int got = static_cast<int>(
        SendMessageW(w, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(&text[0])));
    return Narrow(text.data(), static_cast<std::size_t>(got > 0 ? got : 0));
}

// State passed through EnumChildWindows' LPARAM: the control id to look for, and its handle once
// found, which stays null otherwise.
struct FindChild {
    int id;
    HWND found;
};

// Returning FALSE stops the enumeration at the first match. EnumChildWindows visits nested
// descendants too, so a control placed inside a page window is found as well.
BOOL CALLBACK FindChildProc(HWND w, LPARAM param) {
    auto* find = reinterpret_cast<FindChild*>(param);
    if (GetDlgCtrlID(w) == find->id) {
        find->found = w;
        return FALSE;
    }
    return TRUE;
}

// Search state for top-level windows: the owning process id, the exact class name, whether hidden
// windows are skipped, and the first match.
struct FindTop {
    DWORD pid;
    std::string className;
    bool visibleOnly;
    HWND found;
};

// The process and class must both match. Hidden windows are passed over only when visibleOnly is
// set, and the first match ends EnumWindows.
BOOL CALLBACK FindTopProc(HWND w, LPARAM param) {
    auto* find = reinterpret_cast<FindTop*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == find->pid && ClassOf(w) == find->className && (!find->visibleOnly || IsWindowVisible(w))) {
        find->found = w;
        return FALSE;
    }
    return TRUE;
}

// Returns null when no window matches. Every caller in this file keeps the default, so hidden
// windows are never returned here.
HWND TopWindow(DWORD pid, const std::string& className, bool visibleOnly = true) {
    FindTop find = {pid, className, visibleOnly, nullptr};
    EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// Keeps in the std::string behind param the longest text of any Static child. The message of a box
// is taken to be its longest static, and on equal lengths the first one seen stays.
BOOL CALLBACK LongestStaticProc(HWND w, LPARAM param) {
    auto* text = reinterpret_cast<std::string*>(param);
    if (ClassOf(w) == "Static") {
        std::string t = WindowText(w);
        if (t.size() > text->size()) *text = t;
    }
    return TRUE;
}

}  // namespace

std::string DriverFolder() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string folder = NarrowZ(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

UiDriver::UiDriver(const std::string& caseName, bool withLha) {
    folder_ = DriverFolder() + "uitest\\" + caseName + "\\";
    // The parent is made first because CreateDirectoryW makes only one level. Both calls return
    // FALSE, which is ignored, when the folder already exists.
    CreateDirectoryW(Wide(DriverFolder() + "uitest").c_str(), nullptr);
    CreateDirectoryW(Wide(folder_).c_str(), nullptr);
    // Whatever an earlier run left goes first.
    for (const std::string& name : test::ListFolder(folder_))
        if (test::IsFile(Path(name))) test::RemoveFile(Path(name));
    // FALSE lets the copy overwrite a program left by an earlier run. A missing program ends the
    // case at once with an exception.
    if (!CopyFileW(Wide(DriverFolder() + "KagiRoku.exe").c_str(), Wide(Path("KagiRoku.exe")).c_str(), FALSE))
        throw std::runtime_error("KagiRoku.exe is not beside the driver");
    // The DLL is optional here; a failed copy is ignored.
    if (withLha) CopyFileW(Wide(DriverFolder() + "UNLHA32.DLL").c_str(), Wide(Path("UNLHA32.DLL")).c_str(), FALSE);
}

// Runs on every exit from a test, including an exception or a failed ASSERT, so a program still
// running is terminated.
UiDriver::~UiDriver() { StopProgram(); }

std::string UiDriver::Path(const std::string& name) const { return folder_ + name; }

void UiDriver::WriteFile(const std::string& name, const std::string& bytes) const {
    test::WriteFile(Path(name), bytes);
}

std::string UiDriver::ReadFile(const std::string& name) const { return test::ReadFile(Path(name)); }

bool UiDriver::Exists(const std::string& name) const { return test::PathExists(Path(name)); }

// The result of DeleteFileW is ignored, so removing a file that does not exist is not an error.
void UiDriver::Remove(const std::string& name) const { DeleteFileW(Wide(Path(name)).c_str()); }

// Lists plain files only; subfolders are filtered out by IsFile.
std::vector<std::string> UiDriver::Files() const {
    std::vector<std::string> names;
    for (const std::string& name : test::ListFolder(folder_))
        if (test::IsFile(Path(name))) names.push_back(name);
    return names;
}

// Reads the program's INI-style settings file. A missing section or key yields an empty string,
// and values longer than 511 characters are cut.
std::string UiDriver::Setting(const std::string& section, const std::string& key) const {
    wchar_t value[512] = L"";
    GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"", value, 512, Wide(SettingsFile()).c_str());
    return NarrowZ(value);
}

// Writing creates the file, the section or the key as needed.
void UiDriver::WriteSetting(const std::string& section, const std::string& key, const std::string& value) const {
    WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                               Wide(SettingsFile()).c_str());
}

// Each argument is wrapped in quotes, so a path with spaces or Japanese names stays a single
// argument.
void UiDriver::Start(const std::vector<std::string>& args, const std::string& workFolder) {
    std::string command = "\"" + Path("KagiRoku.exe") + "\"";
    for (const std::string& a : args)
        command += " \"" + a + "\"";
    StartLine(command, workFolder);
}

// -1 stands for three cases: no process was started, it is still running after timeoutMs, or its
// exit code could not be read.
int UiDriver::ExitStatus(int timeoutMs) {
    DWORD status = 0;
    if (!process_.hProcess || WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process_.hProcess, &status))
        return -1;
    return static_cast<int>(status);
}

// An empty workFolder makes the case folder the program's current folder.
void UiDriver::StartLine(const std::string& command, const std::string& workFolder) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::wstring wideCommand = Wide(command);
    const std::string current = workFolder.empty() ? folder_ : workFolder;
    // CreateProcessW may write into its command-line buffer, hence the modifiable wide copy.
    if (!CreateProcessW(nullptr, &wideCommand[0], nullptr, nullptr, FALSE, 0, nullptr, Wide(current).c_str(), &startup,
                        &process_))
        throw std::runtime_error("cannot start KagiRoku.exe");
    // Forgets an earlier run's main window, so MainWindow searches the new process.
    main_ = nullptr;
}

// True only while a process handle exists and the process has not exited. The zero wait returns at
// once.
bool UiDriver::Running() const {
    return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

// Waits up to 30 s for a visible top-level window of MainWindowClass in the started process, then
// caches it in main_ so later calls skip the search. Every Control lookup passes through here, so
// each one brings the window to the front and syncs.
HWND UiDriver::MainWindow() {
    for (int waited = 0; !main_ && waited < 30000; waited += StepMs) {
        main_ = TopWindow(process_.dwProcessId, MainWindowClass);
        if (!main_) Sleep(StepMs);
    }
    if (!main_) throw std::runtime_error("the main window did not appear");
    SetForegroundWindow(main_);
    Sync();
    return main_;
}

// WM_NULL does nothing itself, but its reply shows the program's window thread is answering
// messages again and has handled what was sent before it. Posted messages can still be waiting, as
// WaitFocusChange notes. Gives up after 5 s.
void UiDriver::Sync() {
    DWORD_PTR result = 0;
    if (main_) SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
}

// Closes the program the way a user would and allows 15 s for it to exit. It is terminated only if
// it is still running after that.
void UiDriver::Close() {
    PostMessageA(MainWindow(), WM_CLOSE, 0, 0);
    WaitForSingleObject(process_.hProcess, 15000);
    StopProgram();
}

// Resetting process_ and main_ makes a second call do nothing, so Close and the destructor can
// both call it.
void UiDriver::StopProgram() {
    if (!process_.hProcess) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
    main_ = nullptr;
}

// Searches all descendants of the main window. When ids repeat, the first one found is used; a
// missing id throws with the id in the message.
HWND UiDriver::Control(int id) {
    FindChild find = {id, nullptr};
    EnumChildWindows(MainWindow(), FindChildProc, reinterpret_cast<LPARAM>(&find));
    if (!find.found) throw std::runtime_error("no control " + std::to_string(id));
    return find.found;
}

std::string UiDriver::Text(int id) { return WindowText(Control(id)); }

void UiDriver::Type(int id, const std::string& text) {
    HWND target = Control(id);
    const std::wstring wide = Wide(text);
    DWORD_PTR result = 0;
    if (ClassOf(target) == "ComboBox") {
        // Replacing the inner edit's text is what typing does; a combo box
        // reports it as the user's change (WM_SETTEXT would not).
        HWND edit = FindWindowExW(target, nullptr, L"Edit", nullptr);
        // The range 0 to -1 selects all the text, so the replacement becomes the whole field.
        SendMessageTimeoutW(edit, EM_SETSEL, 0, -1, SMTO_NORMAL, 2000, &result);
        SendMessageTimeoutW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL, 2000,
                            &result);
    } else {
        // The whole text is set in one message rather than keystroke by keystroke.
        SendMessageTimeoutW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL, 2000, &result);
    }
    Sync();
}

// CB_SETCURSEL sends no notification of its own, which is why CBN_SELCHANGE is sent separately
// below.
void UiDriver::Pick(int id, int index) {
    HWND box = Control(id);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_NORMAL, 2000, &result);
    // The list tells its parent, as a pick with the mouse or the keys does.
    SendMessageTimeoutW(GetParent(box), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box),
                        SMTO_NORMAL, 5000, &result);
    Sync();
}

// Fills the confirm field only while it is shown, so the same call serves screens that ask for the
// password once or twice.
void UiDriver::TypePassword(const std::string& text) {
    Type(IdPasswordEdit, text);
    if (Visible(IdConfirmEdit)) Type(IdConfirmEdit, text);
}

void UiDriver::Click(int id) {
    // Sent, so that it is handled before anything the driver asks next; a
    // click that opens a box returns at the time-out while the box is up.
    DWORD_PTR result = 0;
    // The result is ignored; the one-second time-out bounds the wait when the handler is held by a
    // modal box.
    SendMessageTimeoutA(Control(id), BM_CLICK, 0, 0, SMTO_NORMAL, 1000, &result);
    Sync();
}

// EM_GETSEL packs the start into the low word and the end into the high word, so a packed
// 0x00050002 gives {2, 5}.
std::pair<int, int> UiDriver::Selection(int id) {
    DWORD start = 0, end = 0;
    const auto packed = static_cast<DWORD>(SendMessageA(Control(id), EM_GETSEL, 0, 0));
    start = LOWORD(packed);
    end = HIWORD(packed);
    return {static_cast<int>(start), static_cast<int>(end)};
}

// The key-down is sent while the char and key-up are posted. lParam 1 is a repeat count of one,
// and 0xC0000001 adds the previous-state and transition bits that a real key release carries.
void UiDriver::PressEnter(int id) {
    HWND control = Control(id);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(control, WM_KEYDOWN, VK_RETURN, 1, SMTO_NORMAL, 1000, &result);
    PostMessageA(control, WM_CHAR, '\r', 1);
    PostMessageA(control, WM_KEYUP, VK_RETURN, 0xC0000001);
    Sync();
}

bool UiDriver::Checked(int id) { return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool UiDriver::Enabled(int id) { return IsWindowEnabled(Control(id)) != FALSE; }

bool UiDriver::Visible(int id) { return IsWindowVisible(Control(id)) != FALSE; }

// An id of 0 gives the main window's rectangle; every rectangle is in screen coordinates.
RECT UiDriver::Rect(int id) {
    RECT r = {};
    GetWindowRect(id ? Control(id) : MainWindow(), &r);
    return r;
}

int UiDriver::ActiveTab() { return static_cast<int>(SendMessageA(Control(IdPages), TCM_GETCURSEL, 0, 0)); }

// Steps one tab per try with arrow keys, so the tab control tells its parent as it does for a
// user's keys. Each try waits up to a second for the selection to move, and it gives up after six
// tries, for example when the index is out of range.
void UiDriver::SelectTab(int index) {
    HWND tabs = Control(IdPages);
    for (int tries = 0; ActiveTab() != index && tries < 6; ++tries) {
        int before = ActiveTab();
        WPARAM key = before < index ? VK_RIGHT : VK_LEFT;
        PostMessageA(tabs, WM_KEYDOWN, key, 0);
        PostMessageA(tabs, WM_KEYUP, key, 0);
        for (int waited = 0; ActiveTab() == before && waited < 1000; waited += StepMs)
            Sleep(StepMs);
        Sync();
    }
}

// Returns the id of the focused window in the program's first thread, or 0 when there is none. The
// edit inside a combo box reports as the combo itself, so the ids match the ones given to Control.
int UiDriver::FocusId() {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(process_.dwThreadId, &info) || !info.hwndFocus) return 0;
    HWND focus = info.hwndFocus;
    if (ClassOf(focus) == "Edit" && ClassOf(GetParent(focus)) == "ComboBox") focus = GetParent(focus);
    return GetDlgCtrlID(focus);
}

std::vector<std::string> UiDriver::ListItems(int id) {
    HWND box = Control(id);
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
    // Wine passes list texts between processes in UTF-16 only.
    for (int i = 0; i < count; ++i) {
        // Each item is read into a buffer of 1024 wide characters.
        wchar_t wide[1024] = L"";
        SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide));
        items.push_back(NarrowZ(wide));
    }
    return items;
}

char UiDriver::PasswordChar(int id) { return static_cast<char>(SendMessageA(Control(id), EM_GETPASSWORDCHAR, 0, 0)); }

// Works like MainWindow's wait, but for any visible top-level window of the given class and
// without caching. Returns null after timeoutMs.
HWND UiDriver::WaitWindow(const std::string& className, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += StepMs) {
        if (HWND found = TopWindow(process_.dwProcessId, className)) return found;
        Sleep(StepMs);
    }
    return nullptr;
}

// Gives "" rather than throwing when there is no such child, so a status read after the dialog has
// closed is simply empty.
std::string UiDriver::ChildText(HWND window, int id) {
    HWND child = GetDlgItem(window, id);
    return child ? WindowText(child) : std::string();
}

// Posted rather than sent, so it returns at once even if the button opens something modal.
void UiDriver::PressButton(HWND window, int id) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// "#32770" is the system dialog class, shared by message boxes and the common file dialogs. The
// result has a null Handle after the time-out.
MessageBoxSeen UiDriver::WaitBox(int timeoutMs) {
    MessageBoxSeen box;
    for (int waited = 0; waited < timeoutMs; waited += StepMs) {
        box.Handle = TopWindow(process_.dwProcessId, "#32770");
        if (box.Handle) break;
        Sleep(StepMs);
    }
    if (!box.Handle) return box;
    Sleep(100);  // let the box finish laying itself out
    box.Caption = WindowText(box.Handle);
    EnumChildWindows(box.Handle, LongestStaticProc, reinterpret_cast<LPARAM>(&box.Text));
    HWND yes = GetDlgItem(box.Handle, IDYES);
    // Yes/No means both buttons exist and Yes is visible.
    box.HasYesNo = yes && IsWindowVisible(yes) && GetDlgItem(box.Handle, IDNO);
    return box;
}

// Posts the click, then waits up to 5 s for the box to be destroyed, so the next step sees the
// program after the box has gone.
void UiDriver::Answer(const MessageBoxSeen& box, int button) {
    HWND item = GetDlgItem(box.Handle, button);
    PostMessageA(box.Handle, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(item));
    for (int waited = 0; IsWindow(box.Handle) && waited < 5000; waited += StepMs)
        Sleep(StepMs);
    Sync();
}

void UiDriver::AnswerWithEnter(const MessageBoxSeen& box) {
    // The key goes where the keyboard would send it: the box's focused button.
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // Falls back to the box itself when the thread's focus cannot be read.
    HWND target = GetGUIThreadInfo(process_.dwThreadId, &info) && info.hwndFocus ? info.hwndFocus : box.Handle;
    PostMessageA(target, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(target, WM_KEYUP, VK_RETURN, 0xC0000001);
    for (int waited = 0; IsWindow(box.Handle) && waited < 5000; waited += StepMs)
        Sleep(StepMs);
    Sync();
}

void UiDriver::ChooseFile(const MessageBoxSeen& dialog, const std::string& path) {
    // The file-name field of the system's open dialog (a combo box, 0x47C,
    // or an edit, 0x480, depending on the dialog's style).
    HWND name = GetDlgItem(dialog.Handle, 0x47C);
    if (!name) name = GetDlgItem(dialog.Handle, 0x480);
    DWORD_PTR result = 0;
    const std::wstring wide = Wide(path);
    // After the name is set, Answer posts OK and waits for the dialog to close.
    SendMessageTimeoutW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL, 2000, &result);
    Answer(dialog, IDOK);
}

// Parks the cursor in the corner first, so any earlier hint is gone, then places it on the
// control's centre. Polls up to timeoutMs for the program's hint window; if none appears, the text
// is empty and hintRect_ keeps its old value.
std::string UiDriver::Hint(int id, int timeoutMs, bool leaveShown) {
    SetCursorPos(0, 0);
    Sleep(200);
    RECT r = Rect(id);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // A small move inside the control, so that the window sees the mouse arrive.
    Sleep(50);
    SetCursorPos((r.left + r.right) / 2 + 1, (r.top + r.bottom) / 2);
    // Records in hintMouse_ where the cursor ended after the move.
    GetCursorPos(&hintMouse_);
    std::string text;
    for (int waited = 0; waited < timeoutMs; waited += StepMs) {
        HWND hint = TopWindow(process_.dwProcessId, HintWindowClassName);
        if (hint) {
            text = WindowText(hint);
            GetWindowRect(hint, &hintRect_);
            break;
        }
        Sleep(StepMs);
    }
    // With leaveShown the cursor stays put and the hint remains up for a screenshot. Otherwise the
    // cursor leaves and the hint is given time to close.
    if (leaveShown) {
        Sleep(200);  // painted
        return text;
    }
    SetCursorPos(0, 0);
    Sleep(150);
    return text;
}

// Keys must be posted to pass through the program's message loop, and a sent
// message would overtake them: the focus moving is the sign they were handled.
void UiDriver::WaitFocusChange(int before) {
    for (int waited = 0; FocusId() == before && waited < 1000; waited += StepMs)
        Sleep(StepMs);
    Sync();
}

// The key goes to the main window rather than to a control. Returns once focus moves, or after
// about a second.
void UiDriver::PressKey(WPARAM key) {
    HWND target = MainWindow();
    int before = FocusId();
    PostMessageA(target, WM_KEYDOWN, key, 1);
    PostMessageA(target, WM_KEYUP, key, 0xC0000001);
    WaitFocusChange(before);
}

void UiDriver::PressAlt(char letter) {
    int before = FocusId();
    // Bit 29 of 0x20000001 is the context code that marks Alt as held, with a repeat count of one,
    // so the window treats it as an Alt+letter mnemonic.
    PostMessageA(MainWindow(), WM_SYSCHAR, static_cast<WPARAM>(letter), 0x20000001);
    WaitFocusChange(before);
}

// Copies a screen area into a memory bitmap and reads it back as 32-bit pixels, top row first
// because of the negative height. Each DWORD holds blue in its low byte, then green, then red, and
// the vector is emptied if fewer than height rows come back.
std::vector<DWORD> ScreenPixels(RECT area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    const ScopedGetDC screen(nullptr);
    const ScopedMemoryDC memory(screen);
    const ScopedBitmap bitmap(CreateCompatibleBitmap(screen, width, height));
    {
        // The bitmap is deselected when this scope ends, before GetDIBits reads it.
        const ScopedSelect selected(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    }
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * height);
    if (GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                  DIB_RGB_COLORS) != height)
        pixels.clear();
    return pixels;
}

// Writes a screen area as a 24-bit bottom-up BMP file.
bool SaveScreenImage(RECT r, const std::string& path) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    const std::vector<DWORD> screen = ScreenPixels(r);
    if (screen.empty()) return false;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15+3)&~3
    // gives 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<std::size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD p = screen[static_cast<std::size_t>(y) * width + x];
            // Screen row y goes to row height-1-y, because a positive-height BMP stores its bottom
            // row first.
            char* out = &pixels[static_cast<std::size_t>(height - 1 - y) * stride + x * 3];
            out[0] = static_cast<char>(p & 0xFF);
            out[1] = static_cast<char>((p >> 8) & 0xFF);
            out[2] = static_cast<char>((p >> 16) & 0xFF);
        }

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    BITMAPFILEHEADER file = {};
    // The "BM" signature that opens every BMP file, stored as a little-endian word.
    file.bfType = 0x4D42;
    // The pixels follow both headers directly; 24-bit data needs no colour table.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    // True only if opening the file and all three writes succeeded.
    return static_cast<bool>(out);
}

bool SaveWindowImage(HWND window, const std::string& path) {
    RECT r;
    // Covers the whole window including its frame, read from the screen, so anything lying over
    // the window is captured too.
    GetWindowRect(window, &r);
    return SaveScreenImage(r, path);
}

}  // namespace kagiroku
