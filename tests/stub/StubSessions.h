// Batch runs of the stub image: the containers of one test lie in one folder,
// and their commands run one after another in a single DOSBox or Wine session,
// each with its output redirected to TAG.OUT and its exit status kept.
#pragma once

#include <string>
#include <vector>

#include "StubTestFiles.h"

namespace kagiroku::stubtest {

class BatchSession {
public:
    virtual ~BatchSession() = default;
    // A file in the folder the commands run in.
    fs::path Drive(const std::string& name) const { return drive_ / name; }
    // Runs `command` (relative to the folder), its output going to TAG.OUT.
    virtual void Add(const std::string& tag, const std::string& command) = 0;
    virtual void Run() = 0;
    std::string Output(const std::string& tag) const { return test::ReadFile(Drive(tag + ".OUT")); }
    virtual int Status(const std::string& tag) const = 0;
    // A name in the folder as the system writes it and names it.
    virtual std::string Written(const std::string& name) const { return name; }
    // Lines of the stub (Shift-JIS here) as its output holds them.
    virtual std::string Text(const std::string& shiftJis) const { return shiftJis; }

protected:
    explicit BatchSession(const std::string& tag);
    test::TempFolder dir_;
    fs::path drive_;
    std::string commands_;
};

// MS-DOS in DOSBox, headless: the folder is drive C:.
class DosSession : public BatchSession {
public:
    DosSession() : BatchSession("dosbox") {}
    void Add(const std::string& tag, const std::string& command) override;
    void Run() override;
    // The exit status, with 8 standing for 8 and above.
    int Status(const std::string& tag) const override;
    static constexpr int kTopLevel = 8;
    // In capitals (the names here are ASCII and 8.3 already).
    std::string Written(const std::string& name) const override;
};

// Windows under Wine (scripts/wine-run.sh): the commands run in one cmd.exe.
class WineSession : public BatchSession {
public:
    // locale: "" for Japanese Windows (ANSI code page 932, as wine-run.sh
    // sets it), or a Unix locale that Wine takes for another Windows.
    explicit WineSession(std::string locale = "") : BatchSession("wine"), locale_(std::move(locale)) {}
    void Add(const std::string& tag, const std::string& command) override;
    void Run() override;
    // The exit status; -1 when the command left none.
    int Status(const std::string& tag) const override;
    // The folder as a Windows program names it, ending with its separator.
    std::string Prefix() const { return WinePath(drive_) + "\\"; }
    // Written to a file, the lines are UTF-8.
    std::string Text(const std::string& shiftJis) const override { return FromShiftJis(shiftJis); }

private:
    std::string locale_;
};

// A refusal of the image: what its run prints after the banner, its exit
// status, and a file in the folder that must keep its bytes ("" for none).
struct Refusal {
    std::string tag, line;
    int status;
    std::string untouched, bytes;
};

// Sets up the refusals both parts of the image make, in one session: containers
// of "hello" under "pass", each damaged or run so that the stub refuses it.
// prefix: the session's folder as the stub names it, with its separator.
std::vector<Refusal> AddRefusals(BatchSession& session, const std::string& prefix);
// After the run: every line and status, no file restored, and the files that
// must be untouched as they were.
void CheckRefusals(const BatchSession& session, const std::vector<Refusal>& refusals);

}  // namespace kagiroku::stubtest
