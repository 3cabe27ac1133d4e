// Test doubles of the window, the message boxes, the open dialog and a drop.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ui/FileDrop.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/OpenDialog.h"
#include "ui/ProgressView.h"

namespace kagiroku::test {

// The captions and the password hint as the window shows them.
extern const char* const Label1Caption;  // "&T.暗号化対象ファイル名："
extern const char* const Label2Caption;  // "&S.暗号化出力ファイル名："
extern const char* const Label3Caption;  // "&T.復号化対象ファイル名："
extern const char* const Edit1Hint;

// Counts calls into the window or the message boxes made from another thread
// than the one that created the double (the work under FakeProgress runs on
// a thread of its own, as under the real dialog).
class ThreadCheck {
public:
    void Touch() const {
        if (std::this_thread::get_id() != owner_) ++foreignCalls;
    }
    mutable int foreignCalls = 0;

private:
    std::thread::id owner_ = std::this_thread::get_id();
};

// Records every operation the workflow asks of the window.
class FakeWindow : public MainWindow, public ThreadCheck {
public:
    FakeWindow();

    Tab ActiveTab() const override {
        Touch();
        return tab;
    }
    void SetActiveTab(Tab t) override {
        Touch();
        tab = t;
    }
    void UpdateForActiveTab() override { updatedFor.push_back(tab); }
    std::string Text(Field field) const override;
    void SetText(Field field, const std::string& text) override {
        Touch();
        texts[field] = text;
    }
    std::string LabelCaption(Field box) const override;
    std::string PasswordHint() const override { return Edit1Hint; }
    void Focus(Field field) override {
        Touch();
        focus.push_back(field);
    }
    bool Checked(int tag) const override;
    void SetChecked(int tag, bool on) override { checks[tag] = on; }
    void SetHintsShown(bool shown) override { hintsShown = shown; }
    void SetPasswordMasked(bool masked) override { passwordMasked = masked; }
    void SetGeneratorStrength(int bits) override { strength = bits; }
    void ShowGeneratedPassword(const std::string& password, int bits) override {
        Touch();
        shownPasswords.push_back({password, bits});
    }
    int PasswordLengthSetting() const override { return spinValue; }
    void SetPasswordLengthSetting(int value) override { spinValue = std::clamp(value, 4, 255); }
    int ListCount(Field box) const override;
    std::string ListItem(Field box, int index) const override;
    void ListInsert(Field box, int index, const std::string& text) override;
    void ListMove(Field box, int from, int to) override;
    void ListDelete(Field box, int index) override;
    void ListSelectFirst(Field box) override;
    void* Handle() const override {
        Touch();
        return handle;
    }

    void Check(int tag, bool on = true) { checks[tag] = on; }
    std::vector<std::string>& List(Field box) { return lists[box]; }
    // The last field that got the focus, or none.
    bool LastFocusIs(Field field) const { return !focus.empty() && focus.back() == field; }

    Tab tab = Tab::Encrypt;
    std::vector<Tab> updatedFor;  // one entry per UpdateForActiveTab
    std::map<Field, std::string> texts;
    std::vector<Field> focus;
    std::map<int, bool> checks;
    bool hintsShown = true;
    bool passwordMasked = false;
    int spinValue = 8;
    int strength = -1;
    // The passwords shown by ShowGeneratedPassword, with their bits.
    std::vector<std::pair<std::string, int>> shownPasswords;
    std::map<Field, std::vector<std::string>> lists;
    void* handle = nullptr;
};

struct BoxCall {
    void* owner;
    std::string text;
    std::string caption;
    unsigned style;
};

// Records every message box and answers from a queue (OK, or Yes for a
// question, when the queue is empty).
class RecordingBoxes : public MessageBoxApi, public ThreadCheck {
public:
    int Show(void* owner, const std::string& text, const std::string& caption, unsigned style) override;
    void* ActiveWindow() override { return activeWindow; }

    std::vector<BoxCall> calls;
    std::deque<int> answers;
    void* activeWindow = reinterpret_cast<void*>(0xA11CE);
};

// Records the dialog's settings at each run and answers with a chosen file
// (or a cancel when the answer is empty). Settings persist between runs, as
// in the one dialog object the window has.
class FakeDialog : public OpenFileDialog {
public:
    struct Run {
        std::string title, initialDir, fileName, filter;
        bool hideReadOnly, fileMustExist;
    };
    void SetTitle(const std::string& t) override { title = t; }
    void SetOptions(bool hide, bool mustExist) override {
        hideReadOnly = hide;
        fileMustExist = mustExist;
    }
    void SetInitialDir(const std::string& folder) override { initialDir = folder; }
    void SetFileName(const std::string& name) override { fileName = name; }
    void SetFilter(const std::string& f) override { filter = f; }
    bool Execute(void*) override;
    std::string FileName() const override { return chosen; }

    std::string title, initialDir, fileName, filter;
    bool hideReadOnly = false, fileMustExist = false;
    std::string answer;  // empty: cancel
    std::string chosen;
    std::vector<Run> runs;
};

// A drop of given names; counts the releases.
class FakeDrop : public DroppedFiles {
public:
    explicit FakeDrop(std::vector<std::string> names) : names_(std::move(names)) {}
    int Count() override { return static_cast<int>(names_.size()); }
    std::string Name(int index) override {
        asked.push_back(index);
        return names_.at(static_cast<std::size_t>(index));
    }
    void Finish() override { ++finished; }

    std::vector<int> asked;
    int finished = 0;

private:
    std::vector<std::string> names_;
};

// Runs the work on a thread of its own and waits for it, recording what the
// dialog would show. In each run, Cancel is "pressed" before the cancellable
// report with the index cancelAt (counting from 0), or never when negative.
class FakeProgress : public ProgressView {
public:
    struct Shown {
        std::string status;
        int64_t done, total;
        bool cancellable;
    };
    struct Opened {
        void* owner;
        std::string fileName, status;
    };
    void Run(void* owner, const std::string& fileName, const std::string& status,
             const std::function<void(ProgressReport&)>& work) override;

    // The statuses shown, in order, without repeats.
    std::vector<std::string> Statuses() const;

    std::vector<Opened> runs;
    std::vector<Shown> reports;
    int cancelAt = -1;
    // Called on the work's thread with each report as it is shown, while the
    // work waits (a test may look at the files meanwhile).
    std::function<void(const Shown&)> watch;
    // What the work gets as the owner of its own dialogs (none: the LHA
    // library then answers its questions itself).
    void* dialogHandle = nullptr;
};

}  // namespace kagiroku::test
