// The MS-DOS part of the stub image, run headless in DOSBox on containers
// written by the engine. Each test is one DOSBox session: its cases run one
// after another from the autoexec, with output redirected to files on the
// mounted folder.
#include <gtest/gtest.h>

#include "StubSessions.h"
#include "engine/Container.h"

namespace kagiroku::stubtest {
namespace {

const std::string kPrompt = "PassWord = ";

struct RoundTrip {
    std::string tag;
    size_t size;
    std::string password;
    bool atPrompt;  // typed at the prompt (standard input redirected) or given as a word
};

TEST(StubDosBoxTest, RestoresWhatTheEngineWroteFromEitherPasswordSource) {
    const RoundTrip trips[] = {
        {"R1", 1, TestPassword(4), false},
        {"R2", 10240, TestPassword(8), true},
        {"R3", 10241, TestPassword(9), false},
        {"R4", 102403, TestPassword(40), true},
        {"R5", 1048577, TestPassword(40), false},
        {"R6", 10243, TestPassword(10), true},   // last block of 3 under 10 password bytes
        {"R7", 20480, TestPassword(4), true},
        {"R8", 7, TestPassword(9), false},      // one block shorter than the password
        {"R9", 100, "a b c d", true},           // blanks, only at the prompt
    };
    DosSession dos;
    for (const RoundTrip& t : trips) {
        MakeContainer(dos.Drive(t.tag + ".EXE"), t.tag + ".BIN", TestData(t.size, t.size), t.password);
        if (t.atPrompt) {
            WriteBytes(dos.Drive(t.tag + ".PW"), t.password + "\r\n");
            dos.Add(t.tag, t.tag + ".EXE < " + t.tag + ".PW");
        } else {
            dos.Add(t.tag, t.tag + ".EXE " + t.password);
        }
    }
    dos.Run();

    TempDir engine("engine");
    for (const RoundTrip& t : trips) {
        SCOPED_TRACE(t.tag);
        const std::string data = TestData(t.size, t.size);
        EXPECT_EQ(dos.Output(t.tag), kBanner + (t.atPrompt ? kPrompt + "\r\n" : "") +
                                         ResultLine("C:\\" + t.tag + ".BIN", t.size));
        EXPECT_EQ(dos.Status(t.tag), 0);
        EXPECT_TRUE(ReadBytes(dos.Drive(t.tag + ".BIN")) == data);

        // The same file is still a container for the main program.
        const fs::path copy = engine / (t.tag + ".EXE");
        fs::copy_file(dos.Drive(t.tag + ".EXE"), copy);
        uint8_t format = 0;
        std::string restored;
        EXPECT_EQ(DecryptContainer(copy.string(), t.password, format, restored), static_cast<int32_t>(t.size));
        EXPECT_TRUE(ReadBytes(engine / (t.tag + ".BIN")) == data);
    }
}

TEST(StubDosBoxTest, RefusesWithItsLinesAndStatuses) {
    DosSession dos;
    const auto make = [&](const std::string& exe, const std::string& stored) {
        MakeContainer(dos.Drive(exe), stored, "hello", "pass");
    };
    const auto setStubSize = [&](const std::string& exe, size_t value) {
        Patch(dos.Drive(exe), -2, std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)});
    };
    make("W1.EXE", "W1.BIN");
    dos.Add("W1", "W1.EXE pasS");
    make("S1.EXE", "S1.BIN");
    setStubSize("S1.EXE", 0);
    dos.Add("S1", "S1.EXE pass");
    make("S2.EXE", "S2.BIN");
    setStubSize("S2.EXE", fs::file_size(dos.Drive("S2.EXE")));
    dos.Add("S2", "S2.EXE pass");
    make("F1.EXE", "nnnnnnnnn");
    ReplaceStoredName(dos.Drive("F1.EXE"), "pass", "..\\F1.BIN");
    dos.Add("F1", "F1.EXE pass");
    make("SELF.EXE", "self.exe");
    dos.Add("SELF", "SELF.EXE pass");
    make("LONGNAME.EXE", "LONGNAMEX.EXE");  // MS-DOS cuts the name to LONGNAME.EXE
    dos.Add("LONG", "LONGNAME.EXE pass");
    make("CR.EXE", "SUBDIR");
    fs::create_directory(dos.Drive("SUBDIR"));
    dos.Add("CR", "CR.EXE pass");
    make("D1.EXE", "D1.BIN");
    Patch(dos.Drive("D1.EXE"), static_cast<int64_t>(StubImage().size() + 17), "\x0c");  // 6 + 5 + 1
    dos.Add("D1", "D1.EXE pass");
    make("IO.EXE", "IO.BIN");
    setStubSize("IO.EXE", fs::file_size(dos.Drive("IO.EXE")) - 3);
    dos.Add("IO", "IO.EXE pass");
    const std::string self = ReadBytes(dos.Drive("SELF.EXE"));
    const std::string longName = ReadBytes(dos.Drive("LONGNAME.EXE"));
    dos.Run();

    const struct {
        std::string tag, line;
        int status;
    } expected[] = {
        {"W1", "PassWord Error!\r\n", 0},
        {"S1", "Size Error!\r\n", 0},
        {"S2", "Size Error!\r\n", 0},
        {"F1", "FileName Error!\r\n", 0},
        {"SELF", "Same File Error! C:\\self.exe\r\n", 2},
        {"LONG", "Same File Error! C:\\LONGNAMEX.EXE\r\n", 2},
        {"CR", "Create Error! C:\\SUBDIR\r\n", 2},
        {"D1", "Data Error!\r\n", 3},
        {"IO", "I/O Error! (100)\r\n", 1},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.tag);
        EXPECT_EQ(dos.Output(e.tag), kBanner + e.line);
        EXPECT_EQ(dos.Status(e.tag), e.status);
    }
    EXPECT_TRUE(ReadBytes(dos.Drive("SELF.EXE")) == self);
    EXPECT_TRUE(ReadBytes(dos.Drive("LONGNAME.EXE")) == longName);
    for (const char* name : {"W1.BIN", "S1.BIN", "S2.BIN", "F1.BIN", "D1.BIN", "IO.BIN"})
        EXPECT_FALSE(fs::exists(dos.Drive(name))) << name;
}

}  // namespace
}  // namespace kagiroku::stubtest
