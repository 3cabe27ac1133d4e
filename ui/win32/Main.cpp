// Program start: the hint window class, the main window and the message loop.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/text/WideText.h"
#include "ui/Language.h"
#include "ui/win32/Application.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Form1.h"
#include "ui/win32/NewHintWindow.h"

namespace {

// Every library loaded from here on, by us or by the system on our behalf,
// comes from the system folder or the program's own folder, never from the
// current folder or PATH. Looked up, since a Windows 7 without its update
// KB2533623 lacks the call (the LHA binding then names its folder in full).
void LoadLibrariesOnlyFromSafeFolders() {
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto set = reinterpret_cast<SetDirectories>(
        reinterpret_cast<void*>(kernel ? GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr));
    if (set) set(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
}

// The window's language: the settings file's, or at a first start the
// user's interface language (Japanese for Japanese, English for any other).
void ChooseWindowLanguage() {
    using namespace kagiroku;
    const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
    SetLanguage(LoadLanguage(japanese));
    UseFacesOfLanguage();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace kagiroku;
    LoadLibrariesOnlyFromSafeFolders();
    TApplication app;
    // Hints off and on again, so that the hint window is made anew from our class.
    app.HintWindowClass = &MakeHintWindow<TNewHintWindow>;
    app.SetShowHint(false);
    app.SetShowHint(true);
    app.Initialize();
    ChooseWindowLanguage();

    // Every argument is a file name, taken in UTF-16 so that any name arrives whole.
    std::vector<std::string> files;
    int count = 0;
    if (LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            files.push_back(NarrowZ(args[i]));
        LocalFree(args);
    }
    TForm1 form(files);
    app.CreateForm(&form);
    app.Run();
    return 0;
}
