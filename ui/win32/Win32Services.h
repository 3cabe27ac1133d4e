// The system services the workflow asks for: message boxes, the open dialog and dropped files.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "ui/FileDrop.h"
#include "ui/MessageBoxes.h"
#include "ui/OpenDialog.h"

namespace kagiroku {

// MessageBoxW and GetActiveWindow. A pending hint is put away first.
class Win32MessageBoxes : public MessageBoxApi {
public:
    int Show(void* owner, const std::string& text, const std::string& caption, unsigned style) override;
    void* ActiveWindow() override;
};

// GetOpenFileNameW. The dialog keeps its start folder and file name between
// uses; the filter is pairs of description and pattern separated by "|".
class TOpenDialog : public OpenFileDialog {
public:
    void SetTitle(const std::string& title) override { title_ = title; }
    void SetOptions(bool hideReadOnly, bool fileMustExist) override;
    void SetInitialDir(const std::string& folder) override { initialDir_ = folder; }
    void SetFileName(const std::string& name) override { fileName_ = name; }
    void SetFilter(const std::string& filter) override { filter_ = filter; }
    bool Execute(void* owner) override;
    std::string FileName() const override { return fileName_; }

private:
    std::string title_, initialDir_, fileName_, filter_;
    DWORD flags_ = 0;
};

// One drop: DragQueryFileW and DragFinish.
class Win32DroppedFiles : public DroppedFiles {
public:
    explicit Win32DroppedFiles(HDROP drop) : drop_(drop) {}
    int Count() override;
    std::string Name(int index) override;
    void Finish() override;

private:
    HDROP drop_;
};

}  // namespace kagiroku
