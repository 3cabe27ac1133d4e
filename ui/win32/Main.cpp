// Program start: the hint window class, the main window and the message loop.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archiver/LhaBinding.h"
#include "engine/text/WideText.h"
#include "ui/CommandLine.h"
#include "ui/Language.h"
#include "ui/MessageBoxes.h"
#include "ui/win32/Application.h"
#include "ui/win32/ExplorerEntries.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Form1.h"
#include "ui/win32/NewHintWindow.h"
#include "ui/win32/Win32Services.h"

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

// /register and /unregister: both entries put in place or taken away, told in a box unless quiet. The exit
// status is 0 when every entry is as asked.
int ChangeExplorerEntries(const kagiroku::CommandLine& line) {
    using namespace kagiroku;
    const bool adding = line.action == CommandLine::Action::Register;
    const std::wstring program = ThisProgram();
    unsigned long failure = 0;
    for (const ExplorerEntry entry : {ExplorerEntry::SendTo, ExplorerEntry::Verb}) {
        const unsigned long error =
            adding ? Register(entry, program, Text(Msg::ExplorerVerb)) : Unregister(entry, program);
        if (error && !failure) failure = error;
    }
    if (!line.quiet) {
        Win32MessageBoxes boxes;
        if (failure)
            ShowErrorBox(boxes, nullptr, Format(Msg::ExplorerFailed, {std::to_string(failure)}));
        else
            ShowInfoBox(boxes, nullptr, Text(adding ? Msg::ExplorerRegistered : Msg::ExplorerUnregistered));
    }
    return failure ? 1 : 0;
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
    // An entry the LHA library lacks, told when its guard is called: no owner
    // window, the system's default caption, task-modal so that the program's
    // windows wait for it.
    SetLhaMissingEntryNotice([](const std::string& entry) {
        const std::wstring text = Wide(Format(Msg::LhaEntryMissing, {entry}));
        MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR | MB_TASKMODAL);
    });

    // The arguments, taken in UTF-16 so that any name arrives whole: file names, or a switch alone.
    std::vector<std::string> args;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            args.push_back(NarrowZ(wide[i]));
        LocalFree(wide);
    }
    const CommandLine line = ParseCommandLine(args);
    if (line.action != CommandLine::Action::OpenFiles) return ChangeExplorerEntries(line);
    TForm1 form(line.files);
    app.CreateForm(&form);
    app.Run();
    return 0;
}
