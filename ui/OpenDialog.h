// OpenFileDialog: the one browse dialog the three file-name boxes share.
#pragma once

#include <string>

namespace kagiroku {

// One dialog object serves all three browse buttons, so whatever one use does
// not set (start folder, file name) stays from the previous use. Windows:
// GetOpenFileNameW with an editable file-name field.
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;
    virtual void SetTitle(const std::string& title) = 0;
    // Read-only check box hidden; when fileMustExist, only an existing file
    // can be chosen.
    virtual void SetOptions(bool hideReadOnly, bool fileMustExist) = 0;
    virtual void SetInitialDir(const std::string& folder) = 0;
    virtual void SetFileName(const std::string& name) = 0;
    // Pairs of description and pattern separated by "|", e.g.
    // "*.*|*.*|*.txt|*.txt". The first pair is selected when the dialog opens.
    virtual void SetFilter(const std::string& filter) = 0;
    // Runs the dialog modally; true when a file was chosen, false on cancel.
    virtual bool Execute(void* owner) = 0;
    // The chosen file as a full path (valid after Execute returned true).
    virtual std::string FileName() const = 0;
};

}  // namespace kagiroku
