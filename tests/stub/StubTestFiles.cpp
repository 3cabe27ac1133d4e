// Test helpers for the stub: containers written by the engine, byte patches,
// and the expected Shift-JIS lines.
#include "StubTestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "engine/Cipher.h"
#include "engine/Container.h"
#include "engine/TextCodec.h"

namespace kagiroku::stubtest {

// "<<< KagiRoku: 復号化 v1.15 (c) KagiRoku project >>>"
const std::string kBanner =
    "<<< KagiRoku: \x95\x9c\x8d\x86\x89\xbb v1.15 (c) KagiRoku project >>>\r\n";

std::string ResultLine(const std::string& outputPath, int64_t size) {
    // "作成 File: "
    return "\x8d\xec\x90\xac File: " + outputPath + " [ " + std::to_string(size) + " ]\r\n";
}

std::string ExistingLine(const std::string& path) {
    return ToShiftJis("既存 File: ") + path + "\r\n";
}

const std::string kReplaceQuestion = ToShiftJis("上書きしますか？ (Y/N) ");
const std::string kKeptLine = ToShiftJis("上書きしません。") + "\r\n";
const std::string kKeptRedirectedLine =
    ToShiftJis("上書きしません。上書きするには パスワードの後に /Y を付けます。") + "\r\n";

TempDir::TempDir(const std::string& tag) {
    std::random_device seed;
    path_ = fs::temp_directory_path() / ("kagiroku-stub-" + tag + "-" + std::to_string(seed()));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string ToShiftJis(const std::string& utf8) {
    std::string cp932;
    EXPECT_TRUE(ToContainerText(utf8, cp932)) << utf8;
    return cp932;
}

std::string WinePath(const fs::path& path) {
    std::string windows = "Z:" + path.string();
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string TestData(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::string data(n, '\0');
    for (char& c : data) c = static_cast<char>(random() & 0xFF);
    return data;
}

std::string TestPassword(size_t n) {
    static const char kLetters[] = "Kx7!mQz#4Rb9pT2vW_";
    std::string password;
    for (size_t i = 0; i < n; ++i) password += kLetters[(i * 5 + 3) % (sizeof kLetters - 1)];
    return password;
}

std::string StubImage() {
    TempDir dir("image");
    const fs::path path = dir / "_#_.~@@";
    const int32_t size = ExtractResourceToFile(path.string(), StubResourceName);
    EXPECT_GT(size, 0) << "DAT1 is not linked in";
    return ReadBytes(path);
}

void MakeContainer(const fs::path& containerPath, const std::string& storedName,
                   const std::string& data, const std::string& password) {
    TempDir work("source");
    const fs::path source = work / storedName;
    WriteBytes(source, data);
    const std::string stubTemp = StubTempPath((work / "program").string());
    const std::string bodyTemp = BodyTempPath(containerPath.string());
    ASSERT_GT(ExtractResourceToFile(stubTemp, StubResourceName), 0);
    ASSERT_GT(EncryptBody(source.string(), bodyTemp, password), 0);
    ASSERT_GT(WriteContainer(stubTemp, bodyTemp, containerPath.string(), source.string(), password), 0);
    fs::remove(bodyTemp);
}

void Patch(const fs::path& path, int64_t offset, const std::string& bytes) {
    std::string file = ReadBytes(path);
    const size_t at = offset < 0 ? file.size() - static_cast<size_t>(-offset) : static_cast<size_t>(offset);
    file.replace(at, bytes.size(), bytes);
    WriteBytes(path, file);
}

void ReplaceStoredName(const fs::path& path, const std::string& password, const std::string& name) {
    const std::string file = ReadBytes(path);
    const size_t stubSize = static_cast<uint8_t>(file[file.size() - 2]) |
                            static_cast<uint8_t>(file[file.size() - 1]) << 8;
    ASSERT_EQ(static_cast<uint8_t>(file[stubSize + 17]), name.size());
    std::string enciphered = name;
    EncipherBlock(password, reinterpret_cast<uint8_t*>(enciphered.data()),
                  static_cast<int32_t>(enciphered.size()));
    Patch(path, static_cast<int64_t>(stubSize + 18), enciphered);
}

}  // namespace kagiroku::stubtest
