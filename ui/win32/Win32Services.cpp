// Message boxes, the open dialog and dropped files on the Win32 API.
#include "ui/win32/Win32Services.h"

#include <commdlg.h>
#include <shellapi.h>

#include <vector>

#include "engine/text/WideText.h"
#include "ui/win32/Application.h"

namespace kagiroku {

// Implements the workflow's message box, open dialog and dropped-file services on Win32,
// converting narrow strings to wide text for each call. Before a message box or the open dialog
// appears, any pending hint on the application is cancelled. Execute rebuilds the dialog structure
// each time and stores the chosen path, so the next run starts there. A drop's names are read
// through Count and Name before Finish releases its handle.
int Win32MessageBoxes::Show(void* owner, const std::string& text, const std::string& caption, unsigned style) {
    if (Application) Application->CancelHint();
    return MessageBoxW(static_cast<HWND>(owner), Wide(text).c_str(), Wide(caption).c_str(), style);
}

void* Win32MessageBoxes::ActiveWindow() { return GetActiveWindow(); }

void TOpenDialog::SetOptions(bool hideReadOnly, bool fileMustExist) {
    flags_ = (hideReadOnly ? OFN_HIDEREADONLY : 0) | (fileMustExist ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : 0);
}

bool TOpenDialog::Execute(void* owner) {
    // "a|b|c|d" becomes "a\0b\0c\0d\0\0".
    std::wstring filter = Wide(filter_);
    for (wchar_t& c : filter)
        if (c == L'|') c = L'\0';
    filter.append(2, L'\0');
    // Room for long paths; the system cuts nothing it can fit.
    std::vector<wchar_t> name(32768, L'\0');
    const std::wstring start = Wide(fileName_), folder = Wide(initialDir_), title = Wide(title_);
    // Copying at most 32767 characters into the zeroed buffer keeps the final null, so an overlong
    // start name is cut but stays terminated.
    start.copy(name.data(), name.size() - 1);

    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = static_cast<HWND>(owner);
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    // OFN_NOCHANGEDIR leaves the process's current folder as it was after the dialog closes.
    ofn.Flags = flags_ | OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (Application) Application->CancelHint();
    if (!GetOpenFileNameW(&ofn)) return false;
    fileName_ = NarrowZ(name.data());
    return true;
}

// Index 0xFFFFFFFF asks for the number of files instead of a name.
int Win32DroppedFiles::Count() { return static_cast<int>(DragQueryFileW(drop_, 0xFFFFFFFF, nullptr, 0)); }

std::string Win32DroppedFiles::Name(int index) {
    UINT length = DragQueryFileW(drop_, static_cast<UINT>(index), nullptr, 0);
    std::wstring name(length + 1, L'\0');
    UINT got = DragQueryFileW(drop_, static_cast<UINT>(index), &name[0], length + 1);
    return Narrow(name.data(), got);
}

void Win32DroppedFiles::Finish() { DragFinish(drop_); }

}  // namespace kagiroku
