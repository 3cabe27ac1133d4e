// The generated-password dialog: a new password shown once, to be copied, with its strength.
#pragma once

#include <windows.h>

#include <string>

namespace kagiroku {

// The words of the dialog, in the window's language.
struct PasswordDialogTexts {
    std::string Title, Note, Strength, Ok;
};

// A modal system dialog over the owner, laid out at the owner's resolution:
// the note, the password in a read-only field (selected, so that Ctrl+C
// copies it), its strength and OK. The field is emptied when the dialog closes.
void ShowPasswordDialog(HWND owner, const std::string& password, const PasswordDialogTexts& texts);

// The identifiers of its parts, shared with the UI test driver.
enum PasswordDialogId : int {
    IdPasswordDialogNote = 210,
    IdPasswordDialogField = 211,
    IdPasswordDialogStrength = 212,
};

}  // namespace kagiroku
