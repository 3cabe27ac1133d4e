// Test helpers for the stub: containers written by the engine, byte patches,
// and the expected Shift-JIS lines.
#include "StubTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>
#include <random>
#include <sstream>

#include "engine/Cipher.h"
#include "engine/Container.h"
#include "engine/ContainerLayout.h"
#include "engine/Crypto.h"
#include "engine/SealedContainer.h"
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

namespace {

std::string NamePlain(const SealedSpec& spec) {
    const size_t length = spec.nameLength < 0 ? spec.name.size() : static_cast<size_t>(spec.nameLength);
    std::string plain{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
    plain += spec.name;
    const size_t padded = std::max<size_t>(KR2_MIN_NAME_PLAIN, (plain.size() + KR2_NAME_PAD - 1) / KR2_NAME_PAD * KR2_NAME_PAD);
    plain.append(padded - plain.size(), static_cast<char>(spec.padding));
    return plain;
}

}  // namespace

size_t SealedFirstChunk(const SealedSpec& spec) {
    return StubImage().size() + KR2_CLEAR_HEADER_SIZE + NamePlain(spec).size() + KR2_TAG_SIZE;
}

std::string SealedBytes(const SealedSpec& spec) {
    std::string header(KR2_CLEAR_HEADER_SIZE, '\0');
    header.replace(0, KR2_MAGIC_SIZE, KR2_MAGIC);
    header[KR2_VERSION_OFFSET] = static_cast<char>(spec.version);
    header[KR2_FLAGS_OFFSET] = static_cast<char>(spec.flags);
    header[KR2_LOGN_OFFSET] = static_cast<char>(spec.logN);
    header[KR2_R_OFFSET] = static_cast<char>(spec.r);
    header[KR2_P_OFFSET] = static_cast<char>(spec.p);
    for (int i = 0; i < KR2_SALT_SIZE; ++i) header[KR2_SALT_OFFSET + i] = static_cast<char>(i + 1);
    for (int i = 0; i < KR2_NONCE_PREFIX_SIZE; ++i) header[KR2_NONCE_PREFIX_OFFSET + i] = static_cast<char>(0xA0 + i);
    std::string plain = NamePlain(spec);
    const size_t sealedName = plain.size() + KR2_TAG_SIZE;
    header[KR2_NAME_BLOCK_SIZE_OFFSET] = static_cast<char>(sealedName & 0xFF);
    header[KR2_NAME_BLOCK_SIZE_OFFSET + 1] = static_cast<char>(sealedName >> 8);

    // A cost the stub refuses is still given a key here: it is never used.
    const int logN = spec.logN >= KR2_LOGN_MIN && spec.logN <= KR2_LOGN_MAX ? int{spec.logN} : int{KR2_LOGN_MIN};
    uint8_t key[crypto::KeySize];
    EXPECT_TRUE(crypto::Scrypt(spec.password, reinterpret_cast<const uint8_t*>(header.data()) + KR2_SALT_OFFSET,
                               KR2_SALT_SIZE, logN, 8, 1, key, sizeof key));
    crypto::Aead aead(key);
    const auto seal = [&](uint32_t counter, uint8_t kind, const std::string& aad, std::string bytes) {
        uint8_t nonce[crypto::NonceSize], tag[crypto::TagSize];
        std::copy(header.begin() + KR2_NONCE_PREFIX_OFFSET, header.begin() + KR2_NONCE_PREFIX_OFFSET + 7, nonce);
        for (int i = 0; i < 4; ++i) nonce[7 + i] = static_cast<uint8_t>(counter >> (24 - 8 * i));
        nonce[11] = kind;
        auto* data = reinterpret_cast<uint8_t*>(bytes.data());
        aead.Seal(nonce, reinterpret_cast<const uint8_t*>(aad.data()), aad.size(), data, bytes.size(), data, tag);
        return bytes + std::string(reinterpret_cast<const char*>(tag), sizeof tag);
    };
    std::string container = StubImage() + header + seal(0, KR2_NONCE_NAME_BLOCK, header, plain);
    std::vector<std::string> chunks;
    for (size_t at = 0; at < spec.data.size(); at += KR2_CHUNK_SIZE) chunks.push_back(spec.data.substr(at, KR2_CHUNK_SIZE));
    if (chunks.empty() || spec.emptyLastChunk) chunks.emplace_back();
    for (size_t i = 0; i < chunks.size(); ++i)
        container += seal(static_cast<uint32_t>(i), i + 1 == chunks.size() ? KR2_NONCE_LAST_CHUNK : KR2_NONCE_CHUNK, "",
                          chunks[i]);
    const size_t stubSize = StubImage().size();
    return container + std::string{static_cast<char>(stubSize & 0xFF), static_cast<char>(stubSize >> 8)};
}

void MakeSealed(const fs::path& containerPath, const std::string& storedName, const std::string& data,
                const std::string& password, int logN) {
    TempDir work("sealed-source");
    WriteBytes(work / storedName, data);
    SealOptions options;
    options.logN = logN;
    options.executable = true;
    const SealedResult result = EncryptSealed((work / storedName).string(), containerPath.string(), password, options, true);
    ASSERT_EQ(result.code, 0) << storedName;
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
