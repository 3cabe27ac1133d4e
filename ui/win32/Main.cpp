// Program start: the hint window class, the main window and the message loop.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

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

    // Every argument is a file name (ANSI, in the system's code page).
    std::vector<std::string> files;
    for (int i = 1; i < __argc; ++i) files.emplace_back(__argv[i]);
    TForm1 form(files);
    app.CreateForm(&form);
    app.Run();
    return 0;
}
