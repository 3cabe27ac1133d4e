// The toolkit's standard controls: label, button, check box, edit, combo box, group box.
#pragma once

#include <functional>
#include <string>

#include "ui/win32/Control.h"

namespace kagiroku {

// A static text sized to its caption; its accelerator moves the focus.
class TLabel : public TControl {
public:
    TLabel(TControl* parent, int id, int left, int top, const std::string& caption);
    TControl* FocusControl = nullptr;
    // Sizes the label to its caption in its font (line breaks at "\r").
    void AutoSize();
    bool DialogChar(char key) override;
    // Placed at its scaled place and sized to its caption again.
    void ScaleToDpi() override;
};

class TButton : public TControl {
public:
    TButton(TControl* parent, int id, const TBounds& bounds, const std::string& caption);
    TNotifyEvent OnClick;
    void Click();
    bool DialogChar(char key) override;

protected:
    TButton(TControl* parent, int id, const TBounds& bounds, const std::string& caption, DWORD style);
    void CommandNotify(WORD code) override;
    // Greyed, it draws its caption itself.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// A check box; changing its state from code runs OnClick as a user click does.
class TCheckBox : public TControl {
public:
    TCheckBox(TControl* parent, int id, const TBounds& bounds, const std::string& caption);
    TNotifyEvent OnClick;
    bool Checked() const;
    void SetChecked(bool checked);
    bool DialogChar(char key) override;

protected:
    void CommandNotify(WORD code) override;
    // Greyed, it draws its caption itself.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// A one-line edit. Its limit counts bytes: those of the UTF-8 text, or the
// measure that lengthOf gives (e.g. the bytes a password takes in a container).
class TEdit : public TControl {
public:
    using TLengthOf = std::function<std::size_t(const std::string& text)>;
    TEdit(TControl* parent, int id, const TBounds& bounds);
    std::string Text() const { return Caption(); }
    void SetText(const std::string& text) { SetCaption(text); }
    void SetMaxLength(int bytes, TLengthOf lengthOf = {});
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c);
    bool WantsChars() const override { return true; }
    // Selects the whole text.
    void SelectAll();
    TNotifyEvent OnExit;
    // Runs on Enter in the edit (as a dialog's default button would); without
    // it Enter does nothing.
    TNotifyEvent OnReturn;

protected:
    TEdit(TControl* parent, int id, const TBounds& bounds, DWORD style);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void CommandNotify(WORD code) override;
    HBRUSH CtlColor(HDC dc) override;

private:
    int maxLength_ = 0;
    TLengthOf lengthOf_;
    char passwordChar_ = 0;
};

// An editable combo box with a drop-down list. OnChange runs when the user
// types or picks an entry, never when the text is set from code.
class TComboBox : public TControl {
public:
    // An editable box; with listOnly a drop-down list whose text is one of its items.
    TComboBox(TControl* parent, int id, const TBounds& bounds, bool listOnly = false);
    TNotifyEvent OnChange;
    std::string Text() const { return Caption(); }
    void SetText(const std::string& text) { SetCaption(text); }
    bool WantsChars() const override { return true; }
    int LayoutHeight() const override { return Scale(droppedHeight_); }

    int Count() const;
    std::string Item(int index) const;
    void Insert(int index, const std::string& item);
    void Add(const std::string& item) { Insert(Count(), item); }
    void Delete(int index);
    void Clear();
    // Whole entries compared without regard to letter case; -1 if absent.
    int IndexOf(const std::string& item) const;
    void Move(int from, int to);
    // Selects an entry, so that the text becomes it; runs no OnChange.
    void SetItemIndex(int index);
    // The selected entry, -1 if none.
    int ItemIndex() const;

protected:
    void CommandNotify(WORD code) override;
    HBRUSH CtlColor(HDC dc) override;

private:
    int droppedHeight_;
    bool listOnly_;
};

// A frame with a caption that holds other controls.
class TGroupBox : public TControl {
public:
    TGroupBox(TControl* parent, int id, const TBounds& bounds, const std::string& caption);

protected:
    // The system's group box leaves its inside unpainted; greyed, it draws
    // its caption itself.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace kagiroku
