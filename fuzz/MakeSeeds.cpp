// Writes the seed inputs of the fuzz harnesses: real containers, executable
// containers and settings files made by the engine and the settings store, each
// framed as its harness reads its input. Usage: fuzz_make_seeds FOLDER
// (FOLDER/<harness>/ is created for every harness).
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Container.h"
#include "fuzz/FuzzSupport.h"
#include "settings/OptionWords.h"
#include "settings/SettingsStore.h"

using namespace kagiroku;
using namespace kagiroku::fuzz;

namespace {

struct Sample {
    std::string name;      // the stored name
    std::string password;
    std::size_t bodySize;
    std::size_t stubSize;  // 0: plain container
};

// Bodies up to a few blocks, short and long passwords, a Japanese name.
const Sample Samples[] = {
    {"a.txt", "pass", 1, 0},
    {"memo.txt", "Kagi1234", 300, 0},
    {"long.dat", "a password longer than eight", 40, 0},
    {"秘密ソ表.txt", "ﾊﾟｽﾜｰﾄﾞ鍵", 100, 0},
    {"block.bin", "12345", 10240, 0},
    {"blocks.bin", "12345", 10243, 0},
    {"small.dat", "Kagi1234", 300, 64},
    {"fold.bin", "0123456789", 3, 48},
    {"two.bin", "abcd", 10241, 96},
};

std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

std::string Counted(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

// A container written by the engine, as its file's bytes.
std::string MakeContainer(const Sample& s) {
    const std::string& folder = ScratchFolder();
    const std::string source = folder + s.name;
    const std::string output = folder + (s.stubSize ? "out.exe" : "out.bin");
    const std::string stub = s.stubSize ? folder + "_#_.~@@" : std::string();
    WriteWholeFile(source, Pattern(s.bodySize, static_cast<unsigned>(s.bodySize)));
    if (s.stubSize) WriteWholeFile(stub, "MZ" + Pattern(s.stubSize - 2, 6848));
    EncryptBody(source, BodyTempPath(output), s.password);
    WriteContainer(stub, BodyTempPath(output), output, source, s.password);
    const std::string bytes = ReadWholeFile(output);
    ClearFolder(folder);
    return bytes;
}

void Put(const std::string& folder, const std::string& harness, const std::string& name,
         const std::string& bytes) {
    mkdir((folder + "/" + harness).c_str(), 0777);
    WriteWholeFile(folder + "/" + harness + "/" + name, bytes);
}

// A settings file as the program leaves it at close.
std::string MakeSettingsFile() {
    const std::string& folder = ScratchFolder();
    OverrideProgramPath(folder + "KagiRoku");
    ResetOptionWords();
    CheckBoxFlags = MakeExecutableFlag | CompressFlag;
    PasswordFlags = DigitsFlag | UpperCaseFlag;
    SaveBounds("", "", "", BoundsRecord(-4, 120, 460, 330));
    SaveFlags();
    SaveList("", "ComboBoxA", "ComboBoxA", StringVector({"/home/user/a.txt", "/tmp/秘密.doc"}));
    SaveList("", "ComboBoxB", "ComboBoxB", StringVector({"/home/user/a.exe"}));
    SaveList("", "ComboBoxC", "ComboBoxC", StringVector({"/home/user/a.exe", "/home/user/b.&xt"}));
    const std::string bytes = ReadWholeFile(folder + "KagiRoku.INI");
    ClearFolder(folder);
    OverrideProgramPath("");
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    mkdir(out.c_str(), 0777);
    int n = 0;
    for (const Sample& s : Samples) {
        const std::string container = MakeContainer(s);
        const std::string mode(1, static_cast<char>(s.stubSize ? 1 : 0));
        const std::string id = std::to_string(++n);
        Put(out, "container_decrypt", id, mode + Counted(s.password) + container);
        Put(out, "container_probe", id, mode + Counted(s.password) + container);
        Put(out, "container_probe", id + "-test", std::string(1, mode[0] | 2) + Counted("") + container);
        if (s.stubSize) {
            Put(out, "stub", id, Counted("C:\\KAGI\\OWN.EXE") + Counted(s.password) + Counted("") + container);
            Put(out, "stub", id + "-prompt",
                Counted("A:OWN.EXE") + Counted("") + Counted(s.password + "\r") + container);
        }
    }
    Put(out, "container_probe", "text", std::string("\x02\x00", 2) + "plain text, no container at all\n");
    Put(out, "settings", "1", Counted("0x1f") + MakeSettingsFile());
    Put(out, "settings", "2", Counted("-42,17") + "[KagiRoku]\r\nXYWH=100,,300\r\nMkpwNum=12\r\n");
    std::printf("seeds written to %s\n", out.c_str());
    return 0;
}
