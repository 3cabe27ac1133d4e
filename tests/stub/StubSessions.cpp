// Batch runs of the stub image in DOSBox and under Wine.
#include "StubSessions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace kagiroku::stubtest {

BatchSession::BatchSession(const std::string& tag) : dir_("stub-" + tag), drive_(dir_ / "c") {
    fs::create_directory(drive_);
}

// The exit status is kept in the marker files TAG.E1 to TAG.E8: each level
// reached writes its own (the shell creates all of them, empty when the level
// was not reached).
void DosSession::Add(const std::string& tag, const std::string& command) {
    commands_ += command + " > " + tag + ".OUT\n";
    for (int level = 1; level <= kTopLevel; ++level) {
        const std::string n = std::to_string(level);
        commands_ += "IF ERRORLEVEL " + n + " ECHO " + n + "> " + tag + ".E" + n + "\n";
    }
}

void DosSession::Run() {
    // The commands go in a batch file of their own: DOSBox keeps only the
    // first 4 KiB or so of the autoexec section.
    std::string batch;
    for (char c : commands_ + "exit\n")
        batch += c == '\n' ? std::string("\r\n") : std::string(1, c);
    test::WriteFile(Drive("RUN.BAT"), batch);
    const fs::path conf = dir_ / "dosbox.conf";
    std::ofstream(conf) << "[sdl]\noutput=surface\n[dosbox]\nmemsize=4\n[cpu]\ncycles=max\n"
                           "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                           "[autoexec]\nmount c \""
                        << drive_.string() << "\"\nc:\nRUN.BAT\n";
    const std::string line = "cd '" + dir_.Path() + "' && HOME='" + dir_.Path() +
                             "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 " + KAGIROKU_DOSBOX +
                             " -conf dosbox.conf -noconsole > dosbox.log 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << test::ReadFile(dir_ / "dosbox.log");
}

int DosSession::Status(const std::string& tag) const {
    int level = 0;
    while (level < kTopLevel && !test::ReadFile(Drive(tag + ".E" + std::to_string(level + 1))).empty())
        ++level;
    return level;
}

std::string DosSession::Written(const std::string& name) const {
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

void WineSession::Add(const std::string& tag, const std::string& command) {
    commands_ += command + " > " + tag + ".OUT\r\n";
    commands_ += "echo %ERRORLEVEL% > " + tag + ".ST\r\n";
}

void WineSession::Run() {
    // cmd.exe would end with the last command's status; the statuses are in the files.
    test::WriteFile(Drive("RUN.BAT"), "@echo off\r\n" + commands_ + "exit 0\r\n");
    // Another locale bypasses wine-run.sh, which sets the Japanese one.
    const std::string wine = locale_.empty() ? std::string(KAGIROKU_WINE_RUN)
                                             : "env LANG=" + locale_ + " LC_ALL=" + locale_ +
                                                   " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wine";
    const std::string line =
        "cd '" + drive_.string() + "' && timeout 300 " + wine + " cmd /c RUN.BAT > '" + (dir_ / "wine.log") + "' 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << test::ReadFile(dir_ / "wine.log");
}

int WineSession::Status(const std::string& tag) const {
    const std::string status = test::ReadFile(Drive(tag + ".ST"));
    return status.empty() ? -1 : std::atoi(status.c_str());
}

std::vector<Refusal> AddRefusals(BatchSession& session, const std::string& prefix) {
    const auto make = [&](const std::string& tag, const std::string& stored) {
        MakeContainer(session.Drive(tag + ".EXE"), stored, "hello", "pass");
        return session.Drive(tag + ".EXE");
    };
    const auto setStubSize = [](const fs::path& exe, size_t value) {
        Patch(exe, -2, std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)});
    };
    std::vector<Refusal> refusals;
    make("W1", "W1.BIN");
    refusals.push_back({"W1", "PassWord Error!\r\n", 7, "", ""});
    session.Add("W1", "W1.EXE pasS");
    make("W2", "W2.BIN");
    refusals.push_back({"W2", "PassWord Error!\r\n", 7, "", ""});
    session.Add("W2", "W2.EXE passw");
    Patch(make("PL", "PL.BIN"), -3, "\x05");  // the trailer's password length
    refusals.push_back({"PL", "PassWord Error!\r\n", 7, "", ""});
    session.Add("PL", "PL.EXE passw");
    // The right password opens KeyCheck: the length byte is what changed.
    Patch(make("PK", "PK.BIN"), -3, "\x05");
    refusals.push_back({"PK", kEndDamagedLine, 3, "", ""});
    session.Add("PK", "PK.EXE pass");
    // Behind a stub of another make the trailer alone finds the container.
    const fs::path s1 = make("S1", "S1.BIN");
    MakeForeign(s1);
    setStubSize(s1, 0);
    refusals.push_back({"S1", "Size Error!\r\n", 3, "", ""});
    session.Add("S1", "S1.EXE pass");
    const fs::path s2 = make("S2", "S2.BIN");
    MakeForeign(s2);
    setStubSize(s2, fs::file_size(s2));
    refusals.push_back({"S2", "Size Error!\r\n", 3, "", ""});
    session.Add("S2", "S2.EXE pass");
    // Behind ours, the image's own size tells every damage at the end.
    const fs::path whole = make("B", "B.BIN");
    const std::vector<DamageCase> table = DamageTable(fs::file_size(whole));
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string tag = "B" + std::to_string(i);
        fs::copy_file(whole, session.Drive(tag + ".EXE"));
        ApplyDamage(session.Drive(tag + ".EXE"), table[i]);
        refusals.push_back({tag, DamageLine(table[i].expected), 3, "", ""});
        session.Add(tag, tag + ".EXE pass");
    }
    ReplaceStoredName(make("F1", "nnnnnnnnn"), "pass", "..\\F1.BIN");
    refusals.push_back({"F1", "FileName Error!\r\n", 3, "", ""});
    session.Add("F1", "F1.EXE pass");
    refusals.push_back({"SELF", "Same File Error! " + prefix + session.Written("self.exe") + "\r\n", 2, "SELF.EXE",
                        test::ReadFile(make("SELF", "self.exe"))});
    session.Add("SELF", "SELF.EXE pass");
    make("CR", "SUBDIR");
    fs::create_directory(session.Drive("SUBDIR"));
    refusals.push_back({"CR", "Create Error! " + prefix + "SUBDIR\r\n", 2, "", ""});
    session.Add("CR", "CR.EXE pass");
    Patch(make("D1", "D1.BIN"), static_cast<int64_t>(StubImage().size() + 17), "\x0c");  // 6 + 5 + 1
    refusals.push_back({"D1", "Data Error!\r\n", 3, "", ""});
    session.Add("D1", "D1.EXE pass");
    // A file of the stored name stays when standard input is no console (in
    // DOSBox it is the keyboard unless redirected).
    make("K1", "KEEP.TXT");
    test::WriteFile(session.Drive("KEEP.TXT"), "old");
    refusals.push_back({"K1", ExistingLine(prefix + "KEEP.TXT") + kKeptRedirectedLine, 4, "KEEP.TXT", "old"});
    session.Add("K1", "K1.EXE pass < NUL");
    // The usage, asked for instead of a password.
    make("U1", "U1.BIN");
    refusals.push_back({"U1", UsageLines(session.Written("U1.EXE")), 8, "", ""});
    session.Add("U1", "U1.EXE /?");
    const fs::path io = make("IO", "IO.BIN");
    MakeForeign(io);
    setStubSize(io, fs::file_size(io) - 3);
    refusals.push_back({"IO", "I/O Error! (100)\r\n", 1, "", ""});
    session.Add("IO", "IO.EXE pass");
    return refusals;
}

void CheckRefusals(const BatchSession& session, const std::vector<Refusal>& refusals) {
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.tag);
        EXPECT_EQ(session.Output(r.tag), session.Text(kBanner + r.line));
        EXPECT_EQ(session.Status(r.tag), r.status);
        EXPECT_FALSE(fs::exists(session.Drive(r.tag + ".BIN")));
        if (!r.untouched.empty()) {
            EXPECT_TRUE(test::ReadFile(session.Drive(r.untouched)) == r.bytes);
        }
    }
    EXPECT_FALSE(fs::exists(session.Drive("../F1.BIN")));
}

}  // namespace kagiroku::stubtest
