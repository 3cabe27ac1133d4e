// Test helpers for the stub: containers written by the engine, byte patches,
// and the expected Shift-JIS lines.
#include "StubTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/format1/Cipher.h"
#include "engine/format1/Container.h"
#include "engine/format/ContainerLayout.h"
#include "engine/crypto/Crypto.h"
#include "engine/format2/SealedContainer.h"
#include "engine/format/Crc32.h"
#include "engine/text/TextCodec.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku::stubtest {

// "<<< KagiRoku: 復号化 v1.15 (c) KagiRoku project >>>"
const std::string kBanner = "<<< KagiRoku: \x95\x9c\x8d\x86\x89\xbb v1.15 (c) KagiRoku project >>>\r\n";

// The path and size go in as given, with no conversion; only the label before them is Shift-JIS
// bytes.
std::string ResultLine(const std::string& outputPath, int64_t size) {
    // "作成 File: "
    return "\x8d\xec\x90\xac File: " + outputPath + " [ " + std::to_string(size) + " ]\r\n";
}

// Only the label is converted; the path is appended as given.
std::string ExistingLine(const std::string& path) { return ToShiftJis("既存 File: ") + path + "\r\n"; }

const std::string kReplaceQuestion = ToShiftJis("上書きしますか？ (y/N) ");
const std::string kKeptLine = ToShiftJis("上書きしません。") + "\r\n";
// Printed when the stub keeps the file because it could not ask; it tells the user to add /Y after
// the password.
const std::string kKeptRedirectedLine =
    ToShiftJis("上書きしません。上書きするには パスワードの後に /Y を付けます。") + "\r\n";

// The name goes in unconverted between the Shift-JIS parts; the exit codes listed are the statuses
// the tests check, such as 3 for damage and 7 for a wrong password.
std::string UsageLines(const std::string& name) {
    return ToShiftJis("使い方: ") + name +
           ToShiftJis(
               " [パスワード [/Y]]\r\n"
               "  パスワードを省くと入力を求めます (3 回まで)。空白を含むパスワードは \"\" で囲みます。\r\n"
               "  /Y  同じ名前のファイルを確認せずに置き換えます。\r\n"
               "終了コード: 0 復元した  1 入出力エラー  2 出力できない\r\n"
               "  3 壊れている (名前が不正)  4 置き換えなかった  5 Windows が必要\r\n"
               "  6 新しい版  7 パスワードが違う  8 この説明  9 パスワードがない\r\n"
               "  255 中断\r\n");
}

// Each kind gives its Shift-JIS line with the numbers in decimal; only kAppended uses count, so
// {kAt, 512} yields a line holding just 512.
std::string DamageLine(const Damage& damage) {
    const std::string at = std::to_string(damage.at), count = std::to_string(damage.count);
    switch (damage.kind) {
    case Damage::kCut: return ToShiftJis("壊れています: 途中で切れています (データの終わり: " + at + ")。\r\n");
    case Damage::kAppended:
        return ToShiftJis("壊れています: " + count + " バイトが位置 " + at + " から付け足されています。\r\n");
    case Damage::kChanged: return ToShiftJis("壊れています: 位置 " + at + " が書き換えられています。\r\n");
    case Damage::kAt: return ToShiftJis("壊れています (位置 " + at + ")。\r\n");
    }
    // Reached only with a kind outside the four, which gives an empty line.
    return {};
}

// The English form of the same four lines; kAppended says "1 byte" for a count of 1 and "N bytes"
// otherwise.
std::string DamageLineEnglish(const Damage& damage) {
    const std::string at = std::to_string(damage.at), count = std::to_string(damage.count);
    switch (damage.kind) {
    case Damage::kCut: return "Damaged: cut short, the data ends at " + at + ".\r\n";
    case Damage::kAppended:
        return damage.count == 1 ? "Damaged: 1 byte appended at " + at + ".\r\n"
                                 : "Damaged: " + count + " bytes appended at " + at + ".\r\n";
    case Damage::kChanged: return "Damaged: changed at " + at + ".\r\n";
    case Damage::kAt: return "Damaged at " + at + ".\r\n";
    }
    return {};
}

const std::string kEndDamagedLine = ToShiftJis("壊れています: 終わりが切れているか、付け足されています。") + "\r\n";
const std::string kNoPasswordLine = ToShiftJis("パスワードがありません (入力が終わりました)。") + "\r\n";

// For a file of size bytes: five cuts, three appends of Z bytes and one changed trailer byte, each
// with the line the stub must print. For size 1000, a cut of 30 expects kCut at 970, and 5
// appended expects kAppended at 1000 with count 5.
std::vector<DamageCase> DamageTable(size_t size) {
    std::vector<DamageCase> table;
    for (size_t cut : {1, 2, 30, 100, 200})
        table.push_back(
            {"cut by " + std::to_string(cut), -static_cast<int64_t>(cut), "", {Damage::kCut, size - cut, 0}});
    for (size_t added : {1, 5, 100})
        table.push_back(
            {std::to_string(added) + " appended", 0, std::string(added, '\x5a'), {Damage::kAppended, size, added}});
    // The trailer's low byte changed. (A changed high byte reads as a cut: the
    // image's size has a low byte of 0, which tells nothing.)
    table.push_back({"trailer's low byte changed", 0, "", {Damage::kChanged, size - 2, 0}, true});
    return table;
}

// Puts 16 zero bytes between the stub image and the container and raises the trailer's stub size
// by 16, so the container sits behind a stub other than the stub image. For an image of 0x1200
// bytes the trailer becomes 0x10, 0x12.
void MakeForeign(const fs::path& path) {
    std::string bytes = test::ReadFile(path.string());
    const size_t image = StubImage().size(), stub = image + 16;
    bytes.insert(image, std::string(16, '\0'));
    bytes[bytes.size() - 2] = static_cast<char>(stub & 0xFF);
    bytes[bytes.size() - 1] = static_cast<char>(stub >> 8);
    test::WriteFile(path.string(), bytes);
}

// Applies the cut, the append and the trailer change in that order, each only when set. cut is
// zero or negative: for 1000 bytes and a cut of -30, resize_file leaves 970.
void ApplyDamage(const fs::path& path, const DamageCase& damage) {
    const uint64_t size = fs::file_size(path);
    if (damage.cut) fs::resize_file(path, size + damage.cut);
    if (!damage.appended.empty()) test::WriteFile(path.string(), test::ReadFile(path.string()) + damage.appended);
    if (damage.changeTrailer) {
        std::string bytes = test::ReadFile(path.string());
        // XOR with 0x40 always changes the byte, at the offset the expected line names;
        // DamageTable sets that offset to the trailer's low byte.
        bytes[damage.expected.at] = static_cast<char>(bytes[damage.expected.at] ^ 0x40);
        test::WriteFile(path.string(), bytes);
    }
}

// A conversion failure is recorded as a test failure showing the text, and the test goes on.
std::string ToShiftJis(const std::string& utf8) {
    std::string cp932;
    EXPECT_TRUE(ToContainerText(utf8, cp932)) << utf8;
    return cp932;
}

std::string FromShiftJis(const std::string& cp932) {
    std::string utf8;
    EXPECT_TRUE(FromContainerText(cp932, utf8));
    return utf8;
}

// Wine's Z: drive maps the Unix root, so /tmp/x/c becomes Z:\tmp\x\c.
std::string WinePath(const fs::path& path) {
    std::string windows = "Z:" + path.string();
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

// A repeatable password of n characters from an 18-character set, stepping by 5 from index 3. As 5
// and 18 share no factor, the first 18 characters all differ; TestPassword(3) is "!4T".
std::string TestPassword(size_t n) {
    static const char kLetters[] = "Kx7!mQz#4Rb9pT2vW_";
    std::string password;
    for (size_t i = 0; i < n; ++i)
        password += kLetters[(i * 5 + 3) % (sizeof kLetters - 1)];
    return password;
}

// Each call extracts the linked stub resource to a file in a fresh temporary folder and returns
// its bytes. Their size is the offset where a container's own part begins.
std::string StubImage() {
    test::TempFolder dir("stub-image");
    const std::string path = dir / "_#_.~@@";
    const int32_t size = ExtractResourceToFile(path, StubResourceName);
    // If extraction yields no bytes, the test fails with this note.
    EXPECT_GT(size, 0) << "DAT1 is not linked in";
    return test::ReadFile(path);
}

// Builds a format 1 container with the engine's own steps. The source file in the work folder is
// named storedName, and that is the name the container stores. Then the stub is extracted, the
// data enciphered to a body file, and both are joined.
void MakeContainer(const fs::path& containerPath, const std::string& storedName, const std::string& data,
                   const std::string& password) {
    test::TempFolder work("stub-source");
    const std::string source = work / storedName;
    test::WriteFile(source, data);
    const std::string stubTemp = StubTempPath(work / "program");
    const std::string bodyTemp = BodyTempPath(containerPath.string());
    ASSERT_GT(ExtractResourceToFile(stubTemp, StubResourceName), 0);
    // Each ASSERT ends the helper at the first failing step.
    ASSERT_GT(EncryptBody(source, bodyTemp, password).size, 0);
    ASSERT_GT(WriteContainer(stubTemp, bodyTemp, containerPath.string(), source, password).size, 0);
    fs::remove(bodyTemp);
}

namespace {

// Name block plaintext: a two-byte length, low byte first, then the name and padding bytes. A
// negative nameLength means the name's real length; any other value lets a plan store a length
// that disagrees with the name. The total rounds up to a multiple of KR2_NAME_PAD and is never
// below KR2_MIN_NAME_PLAIN: f.bin gives 2 + 5 = 7 bytes before rounding.
std::string NamePlain(const SealedPlan& plan) {
    const size_t length = plan.nameLength < 0 ? plan.name.size() : static_cast<size_t>(plan.nameLength);
    std::string plain{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
    plain += plan.name;
    const size_t padded =
        std::max<size_t>(KR2_MIN_NAME_PLAIN, (plain.size() + KR2_NAME_PAD - 1) / KR2_NAME_PAD * KR2_NAME_PAD);
    // The padding byte comes from the plan, so a plan can make it non-zero.
    plain.append(padded - plain.size(), static_cast<char>(plan.padding));
    return plain;
}

}  // namespace

// Offset of chunk 0 in the container: the stub image, the clear header, then the name block with
// its tag.
size_t SealedFirstChunk(const SealedPlan& plan) {
    return StubImage().size() + KR2_CLEAR_HEADER_SIZE + NamePlain(plan).size() + KR2_TAG_SIZE;
}

// Seals a format 2 container by hand, apart from the engine's writer, so plans can hold values the
// writer never writes. Salt and nonce prefix are fixed, so the same plan gives the same bytes each
// time.
std::string SealedBytes(const SealedPlan& plan) {
    std::string header(KR2_CLEAR_HEADER_SIZE, '\0');
    header.replace(0, KR2_MAGIC_SIZE, KR2_MAGIC);
    header[KR2_VERSION_OFFSET] = static_cast<char>(plan.version);
    header[KR2_FLAGS_OFFSET] = static_cast<char>(plan.flags);
    header[KR2_LOGN_OFFSET] = static_cast<char>(plan.logN);
    header[KR2_R_OFFSET] = static_cast<char>(plan.r);
    header[KR2_P_OFFSET] = static_cast<char>(plan.p);
    for (int i = 0; i < KR2_SALT_SIZE; ++i)
        header[KR2_SALT_OFFSET + i] = static_cast<char>(i + 1);
    for (int i = 0; i < KR2_NONCE_PREFIX_SIZE; ++i)
        header[KR2_NONCE_PREFIX_OFFSET + i] = static_cast<char>(0xA0 + i);
    std::string plain = NamePlain(plan);
    const size_t sealedName = plain.size() + KR2_TAG_SIZE;
    // The sealed name block's size, low byte first.
    header[KR2_NAME_BLOCK_SIZE_OFFSET] = static_cast<char>(sealedName & 0xFF);
    header[KR2_NAME_BLOCK_SIZE_OFFSET + 1] = static_cast<char>(sealedName >> 8);

    // A cost the stub refuses is still given a key here: it is never used.
    const int logN = plan.logN >= KR2_LOGN_MIN && plan.logN <= KR2_LOGN_MAX ? int{plan.logN} : int{KR2_LOGN_MIN};
    uint8_t derived[KR2_DERIVED_SIZE];
    // Scrypt always runs with r 8 and p 1, whatever the plan says; the header's r and p are the
    // plan's.
    EXPECT_TRUE(crypto::Scrypt(plan.password, reinterpret_cast<const uint8_t*>(header.data()) + KR2_SALT_OFFSET,
                               KR2_SALT_SIZE, logN, 8, 1, derived, sizeof derived));
    // The commitment is the derived bytes after the first KR2_KEY_SIZE.
    header.replace(KR2_COMMITMENT_OFFSET, KR2_COMMITMENT_SIZE,
                   std::string(reinterpret_cast<const char*>(derived) + KR2_KEY_SIZE, KR2_COMMITMENT_SIZE));
    // The check value from kr_crc32 covers every header byte before the check field and is written
    // low byte first, so a changed salt, nonce prefix or commitment fails the header check.
    const unsigned long check =
        kr_crc32(reinterpret_cast<const unsigned char*>(header.data()), KR2_HEADER_CHECK_OFFSET);
    for (int i = 0; i < KR2_HEADER_CHECK_SIZE; ++i)
        header[KR2_HEADER_CHECK_OFFSET + i] = static_cast<char>(check >> (8 * i));
    crypto::Aead aead(derived);
    // Nonce: the first 7 bytes of the nonce prefix, a 4-byte counter with its high byte first,
    // then a kind byte; counter 2 gives 00 00 00 02. The bytes are sealed in place and the tag is
    // appended.
    const auto seal = [&](uint32_t counter, uint8_t kind, const std::string& aad, std::string bytes) {
        uint8_t nonce[crypto::NonceSize], tag[crypto::TagSize];
        std::copy(header.begin() + KR2_NONCE_PREFIX_OFFSET, header.begin() + KR2_NONCE_PREFIX_OFFSET + 7, nonce);
        for (int i = 0; i < 4; ++i)
            nonce[7 + i] = static_cast<uint8_t>(counter >> (24 - 8 * i));
        nonce[11] = kind;
        auto* data = reinterpret_cast<uint8_t*>(bytes.data());
        aead.Seal(nonce, reinterpret_cast<const uint8_t*>(aad.data()), aad.size(), data, bytes.size(), data, tag);
        return bytes + std::string(reinterpret_cast<const char*>(tag), sizeof tag);
    };
    // The name block uses counter 0 and the whole clear header as associated data, so any header
    // change also breaks its tag.
    std::string container = StubImage() + header + seal(0, KR2_NONCE_NAME_BLOCK, header, plain);
    std::vector<std::string> chunks;
    for (size_t at = 0; at < plan.data.size(); at += KR2_CHUNK_SIZE)
        chunks.push_back(plan.data.substr(at, KR2_CHUNK_SIZE));
    // An empty file still gets one empty chunk, sealed as the last; emptyLastChunk adds an empty
    // chunk after the data.
    if (chunks.empty() || plan.emptyLastChunk) chunks.emplace_back();
    for (size_t i = 0; i < chunks.size(); ++i)
        container += seal(static_cast<uint32_t>(i), i + 1 == chunks.size() ? KR2_NONCE_LAST_CHUNK : KR2_NONCE_CHUNK, "",
                          chunks[i]);
    const size_t stubSize = StubImage().size();
    // Trailer: the stub image's size in two bytes, low byte first.
    return container + std::string{static_cast<char>(stubSize & 0xFF), static_cast<char>(stubSize >> 8)};
}

// Seals through the engine's own writer, as a user would, with options.executable set and the
// given cost.
void MakeSealed(const fs::path& containerPath, const std::string& storedName, const std::string& data,
                const std::string& password, int logN) {
    test::TempFolder work("stub-sealed-source");
    test::WriteFile(work / storedName, data);
    SealOptions options;
    options.logN = logN;
    options.executable = true;
    const EngineResult result = EncryptSealed(work / storedName, containerPath.string(), password, options, true);
    ASSERT_EQ(result.status, EngineStatus::Ok) << storedName;
}

// A negative offset counts back from the end, so -2 is the trailer's first byte; the bytes
// overwrite in place, and the size stays as long as the patch fits.
void Patch(const fs::path& path, int64_t offset, const std::string& bytes) {
    std::string file = test::ReadFile(path.string());
    const size_t at = offset < 0 ? file.size() - static_cast<size_t>(-offset) : static_cast<size_t>(offset);
    file.replace(at, bytes.size(), bytes);
    test::WriteFile(path.string(), file);
}

// Rewrites a format 1 container's stored name under the password. The new name must have the old
// one's length, which sits in the byte at stub size + 17: nnnnnnnnn and ..\F1.BIN both have 9.
void ReplaceStoredName(const fs::path& path, const std::string& password, const std::string& name) {
    const std::string file = test::ReadFile(path.string());
    // The stub size from the trailer; << binds tighter than |, so the last byte is the high one.
    const size_t stubSize = static_cast<uint8_t>(file[file.size() - 2]) | static_cast<uint8_t>(file[file.size() - 1])
                                                                              << 8;
    ASSERT_EQ(static_cast<uint8_t>(file[stubSize + 17]), name.size());
    std::string enciphered = name;
    // Enciphered with the password and written from stub size + 18, just past the length byte.
    EncipherBlock(password, reinterpret_cast<uint8_t*>(enciphered.data()), static_cast<int32_t>(enciphered.size()));
    Patch(path, static_cast<int64_t>(stubSize + 18), enciphered);
}

}  // namespace kagiroku::stubtest
