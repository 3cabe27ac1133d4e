// Writes the seed inputs of the fuzz harnesses: real containers, executable
// containers, settings files and archives made by the engine, the settings store
// and the LHA library, each framed as its harness reads its input.
// Usage: fuzz_make_seeds FOLDER [ARCHIVE...]
// FOLDER/<harness>/ is made for every harness; each ARCHIVE given (for example
// one written by a peer) becomes seeds of the LHA harnesses too.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/format1/Container.h"
#include "lha/CommandInterpreter.h"
#include "lha/FileIo.h"
#include "lha/LhaResult.h"
#include "lha/MemberHeader.h"
#include "lha/Methods.h"
#include "lha/LhaPlatform.h"
#include "fuzz/FuzzSupport.h"
#include "settings/OptionWords.h"
#include "settings/SettingsStore.h"
#include "tests/support/TwoStepWriter.h"
#include "settings/SettingsTesting.h"

using namespace kagiroku;
using namespace kagiroku::fuzz;

namespace kagiroku {
namespace fuzz {
std::vector<std::pair<std::string, std::string>> SealedSeeds();  // MakeSealedSeeds.cpp
}  // namespace fuzz
}  // namespace kagiroku

namespace {

struct Sample {
    std::string name;  // the stored name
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

void Put(const std::string& folder, const std::string& harness, const std::string& name, const std::string& bytes) {
    mkdir((folder + "/" + harness).c_str(), 0777);
    WriteWholeFile(folder + "/" + harness + "/" + name, bytes);
}

// A settings file as the program leaves it at close.
std::string MakeSettingsFile() {
    const std::string& folder = ScratchFolder();
    OverrideProgramPath(folder + "KagiRoku");
    OptionWords words;
    words.CheckBoxFlags = MakeExecutableFlag | CompressFlag;
    words.PasswordFlags = DigitsFlag | UpperCaseFlag;
    SaveBounds("", "", "", BoundsRecord(-4, 120, 460, 330));
    SaveFlags(words);
    SaveList("", "ComboBoxA", "ComboBoxA", StringVector({"/home/user/a.txt", "/tmp/秘密.doc"}));
    SaveList("", "ComboBoxB", "ComboBoxB", StringVector({"/home/user/a.exe"}));
    SaveList("", "ComboBoxC", "ComboBoxC", StringVector({"/home/user/a.exe", "/home/user/b.&xt"}));
    const std::string bytes = ReadWholeFile(folder + "KagiRoku.INI");
    ClearFolder(folder);
    OverrideProgramPath("");
    return bytes;
}

// Prose-like text that the compressor finds matches in.
std::string Text(std::size_t size) {
    static const char* const Words[] = {"kagi ", "roku ", "file ", "lock ", "key ", "\r\n", "archive ", "の "};
    std::string text;
    for (uint32_t seed = 1; text.size() < size;) {
        seed = seed * 1103515245u + 12345u;
        text += Words[(seed >> 16) % 8];
    }
    return text.substr(0, size);
}

// An archive of two members written by our own "u".
std::string MakeArchive() {
    const std::string& folder = ScratchFolder();
    WriteWholeFile(folder + "text.txt", Text(1500));
    WriteWholeFile(folder + "tiny.bin", "kagi");
    const std::string archive = folder + "seed.lzh";
    if (RunUnlhaCommand("u \"" + archive + "\" \"" + folder + "\" text.txt tiny.bin", nullptr) != kLhaOk) {
        std::fprintf(stderr, "fuzz_make_seeds: the LHA library could not make an archive\n");
        std::exit(1);
    }
    const std::string bytes = ReadWholeFile(archive);
    ClearFolder(folder);
    return bytes;
}

// An archive with a member named like the file the extraction harness writes
// the archive to, so that extracting it beside itself meets the archive.
std::string MakeSelfArchive() {
    const std::string& folder = ScratchFolder();
    WriteWholeFile(folder + "in.lzh", Text(300));
    WriteWholeFile(folder + "other.txt", "other");
    const std::string archive = folder + "self.lzh";
    if (RunUnlhaCommand("u \"" + archive + "\" \"" + folder + "\" in.lzh other.txt", nullptr) != kLhaOk) {
        std::fprintf(stderr, "fuzz_make_seeds: the LHA library could not make an archive\n");
        std::exit(1);
    }
    const std::string bytes = ReadWholeFile(archive);
    ClearFolder(folder);
    return bytes;
}

int MethodIndex(const char* method) {
    const LhaMethod* found = FindMethod(method);
    if (found == &kMethodLh5) return 1;
    if (found == &kMethodLh6) return 2;
    if (found == &kMethodLh7) return 3;
    return 0;
}

// The archive as seeds of the header and extraction harnesses, and each of its
// members' packed data as a seed of the decoder harness.
void PutArchive(const std::string& out, const std::string& id, const std::string& bytes) {
    Put(out, "lha_header", id, bytes);
    Put(out, "lha_extract", id, bytes);
    const std::string path = ScratchFolder() + "walk.lzh";
    WriteWholeFile(path, bytes);
    NativeFile file;
    file.OpenRead(path);
    FileReader in(file);
    for (int member = 1;; ++member) {
        const uint64_t start = in.Position();
        MemberHeader h;
        try {
            if (ReadMemberHeader(in, h) == HeaderRead::kEnd) break;
        } catch (const LhaError&) {
            break;
        }
        const uint64_t data = start + h.headerSize;
        if (data + h.dataSize > bytes.size() || h.originalSize >= (1u << 20)) break;
        std::string seed(1, static_cast<char>(MethodIndex(h.method)));
        for (int shift = 0; shift < 24; shift += 8)
            seed += static_cast<char>(h.originalSize >> shift);
        seed += bytes.substr(data, h.dataSize);
        Put(out, "lha_decode", id + "-" + std::to_string(member), seed);
        in.Seek(data + h.dataSize);
    }
    ClearFolder(ScratchFolder());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds FOLDER [ARCHIVE...]\n");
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
    for (const auto& [id, bytes] : SealedSeeds())
        Put(out, "sealed_stream", id, bytes);
    Put(out, "container_probe", "text", std::string("\x02\x00", 2) + "plain text, no container at all\n");
    Put(out, "settings", "1", Counted("0x1f") + MakeSettingsFile());
    Put(out, "settings", "2", Counted("-42,17") + "[KagiRoku]\r\nXYWH=100,,300\r\nMkpwNum=12\r\n");
    PutArchive(out, "ours", MakeArchive());
    PutArchive(out, "self", MakeSelfArchive());
    for (int i = 2; i < argc; ++i)
        PutArchive(out, "given" + std::to_string(i - 1), ReadWholeFile(argv[i]));
    Put(out, "unlha_command_line", "u", "u \"C:\\doc\\a.lzh\" \"C:\\doc\\\" \"a.txt\"");
    Put(out, "unlha_command_line", "e", "e -o \"/home/user/a b.lzh\" \"/home/user/\"");
    std::printf("seeds written to %s\n", out.c_str());
    return 0;
}
