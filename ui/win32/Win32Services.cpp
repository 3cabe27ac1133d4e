// Message boxes, the open dialog and dropped files on the Win32 API.
#include "ui/win32/Win32Services.h"

#include <commdlg.h>
#include <shellapi.h>

#include <vector>

#include "ui/win32/Application.h"

namespace kagiroku {

int Win32MessageBoxes::Show(void* owner, const std::string& text, const std::string& caption, unsigned style) {
    if (Application) Application->CancelHint();
    return MessageBoxA(static_cast<HWND>(owner), text.c_str(), caption.c_str(), style);
}

void* Win32MessageBoxes::ActiveWindow() { return GetActiveWindow(); }

void TOpenDialog::SetOptions(bool hideReadOnly, bool fileMustExist) {
    flags_ = (hideReadOnly ? OFN_HIDEREADONLY : 0) | (fileMustExist ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : 0);
}

bool TOpenDialog::Execute(void* owner) {
    // "a|b|c|d" becomes "a\0b\0c\0d\0\0".
    std::string filter = filter_;
    for (char& c : filter)
        if (c == '|') c = '\0';
    filter.append(2, '\0');
    std::vector<char> name(MAX_PATH * 4, '\0');
    fileName_.copy(name.data(), name.size() - 1);

    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = static_cast<HWND>(owner);
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrInitialDir = initialDir_.empty() ? nullptr : initialDir_.c_str();
    ofn.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    ofn.Flags = flags_ | OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (Application) Application->CancelHint();
    if (!GetOpenFileNameA(&ofn)) return false;
    fileName_ = name.data();
    return true;
}

int Win32DroppedFiles::Count() { return static_cast<int>(DragQueryFileA(drop_, 0xFFFFFFFF, nullptr, 0)); }

std::string Win32DroppedFiles::Name(int index) {
    UINT length = DragQueryFileA(drop_, static_cast<UINT>(index), nullptr, 0);
    std::string name(length + 1, '\0');
    DragQueryFileA(drop_, static_cast<UINT>(index), &name[0], length + 1);
    name.resize(length);
    return name;
}

void Win32DroppedFiles::Finish() { DragFinish(drop_); }

}  // namespace kagiroku
