// Program start: the hint window class, the main window and the message loop.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/WideText.h"
#include "ui/win32/Application.h"
#include "ui/win32/Form1.h"
#include "ui/win32/NewHintWindow.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace kagiroku;
    TApplication app;
    // Hints off and on again, so that the hint window is made anew from our class.
    app.HintWindowClass = &MakeHintWindow<TNewHintWindow>;
    app.SetShowHint(false);
    app.SetShowHint(true);
    app.Initialize();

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
