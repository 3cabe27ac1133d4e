// The test vectors of docs/FORMAT.md: our writers build each container from
// its inputs byte for byte, and our readers open it again.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "TestFiles.h"
#include "engine/files/BinaryFile.h"
#include "engine/format1/Container.h"
#include "engine/crypto/Crypto.h"
#include "engine/testing/SealedTesting.h"
#include "engine/format/Crc32.h"
#include "engine/text/TextCodec.h"
#include "tests/support/StringStreams.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku {
namespace {

using test::Bytes;
using test::StringSink;
using test::StringSource;
using Vector = std::map<std::string, std::string>;

// Reads two hex digits per byte with base-16 stoi. A final odd digit is dropped, and a pair that
// does not begin with a hex digit throws, failing the test.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Lowercase digits, high nibble first, so byte 0x1F becomes "1f". Used to turn expanded inputs
// into the same hex form the document's other vectors hold.
std::string ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// A vector's plaintext given as a pattern ("plaintext-pattern: N": byte i is
// i mod 251) and its container given as a file beside the document
// ("container-file: PATH"), made into the hex the other vectors hold.
void Expand(Vector& v) {
    // Byte i is i % 251. For a pattern of 300 that gives 0 to 250, then 0 to 48.
    if (v.count("plaintext-pattern")) {
        std::string plain(std::stoul(v.at("plaintext-pattern")), '\0');
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<char>(i % 251);
        v["plaintext"] = ToHex(plain);
    }
    if (v.count("container-file")) {
        // The container file is named relative to the document's folder: everything up to the last
        // '/' is kept. With no '/', rfind gives npos, npos + 1 is 0, and the path is used as
        // written.
        const std::string doc = KAGIROKU_FORMAT_DOC;
        v["container"] = ToHex(test::ReadFile(doc.substr(0, doc.rfind('/') + 1) + v.at("container-file")));
    }
}

// Every ```vector block: "key: value" lines, and the container's hex lines last.
std::vector<Vector> ReadVectors() {
    // If the document cannot be opened the EXPECT records it, the loop reads nothing, and each
    // test's seen check then fails too.
    std::ifstream in(KAGIROKU_FORMAT_DOC, std::ios::binary);
    EXPECT_TRUE(in) << KAGIROKU_FORMAT_DOC;
    std::vector<Vector> vectors;
    std::string line;
    // The pointer is reset right after every emplace_back, so a reallocation never leaves it
    // pointing at an old element.
    Vector* current = nullptr;
    // Once a "container:" line is read, every following line up to the closing fence is appended
    // to the container's hex.
    bool container = false;
    while (std::getline(in, line)) {
        if (line == "```vector") {
            vectors.emplace_back();
            current = &vectors.back();
            container = false;
        } else if (current && line == "```") {
            // The closing fence ends the block; lines outside any block are ignored.
            current = nullptr;
        } else if (current && container) {
            (*current)["container"] += line;
        } else if (current) {
            // The key runs up to the first colon and one leading space of the value is dropped. A
            // line with no colon gives npos, so key and value both become the whole line.
            const std::size_t colon = line.find(':');
            std::string value = line.substr(colon + 1);
            if (!value.empty() && value[0] == ' ') value.erase(0, 1);
            container = line.substr(0, colon) == "container";
            (*current)[line.substr(0, colon)] = value;
        }
    }
    // Expansion runs after parsing, so each vector holds plain hex whichever form the document
    // used.
    for (Vector& v : vectors)
        Expand(v);
    return vectors;
}

// The document's UTF-8 text as the platform's text (CP932 on Windows).
std::string Text(const std::string& utf8) {
    // A password or name the platform's encoding cannot hold fails the test here; the caller still
    // gets whatever FromUtf8Text left in text.
    std::string text;
    EXPECT_TRUE(FromUtf8Text(utf8, text)) << utf8;
    return text;
}

TEST(FormatVectors, FormatTwoContainersAreBuiltAndOpenedByteForByte) {
    // Counts the vectors of this format, so a document with none fails instead of passing without
    // checking anything.
    int seen = 0;
    for (const Vector& v : ReadVectors()) {
        if (v.at("format") != "2") continue;
        SCOPED_TRACE(v.at("name"));
        ++seen;
        const std::string container = FromHex(v.at("container"));
        StringSource plain(FromHex(v.at("plaintext")));
        StringSink sealed;
        const std::string salt = FromHex(v.at("salt")), prefix = FromHex(v.at("nonce-prefix"));
        // The salt and nonce prefix come from the vector instead of at random, so sealing gives
        // the same bytes each run and can be compared with the container.
        const EngineResult r =
            SealStreamWith(plain, sealed, Text(v.at("password")), Text(v.at("name")), std::stoi(v.at("logN")),
                           reinterpret_cast<const std::uint8_t*>(salt.data()),
                           reinterpret_cast<const std::uint8_t*>(prefix.data()), FromHex(v.at("stub")));
        ASSERT_EQ(r.status, EngineStatus::Ok);
        EXPECT_EQ(test::Hex(sealed.bytes), test::Hex(container));
        if (v.count("key")) {
            // scrypt's output split into key and commitment, and the header's check value.
            std::uint8_t derived[KR2_DERIVED_SIZE];
            // The derivation uses the document's UTF-8 password bytes, not Text(). The first
            // KR2_KEY_SIZE bytes are the key and the rest the commitment.
            ASSERT_TRUE(crypto::Scrypt(v.at("password"), reinterpret_cast<const std::uint8_t*>(salt.data()),
                                       salt.size(), std::stoi(v.at("logN")), KR2_SCRYPT_R, KR2_SCRYPT_P, derived,
                                       sizeof derived));
            const std::string bytes(reinterpret_cast<const char*>(derived), sizeof derived);
            EXPECT_EQ(test::Hex(bytes.substr(0, KR2_KEY_SIZE)), test::Hex(FromHex(v.at("key"))));
            EXPECT_EQ(test::Hex(bytes.substr(KR2_KEY_SIZE)), test::Hex(FromHex(v.at("commitment"))));
            // The clear header starts right after the stub. Its check is CRC-32 over the bytes
            // before KR2_HEADER_CHECK_OFFSET, stored little-endian: a four-byte check of
            // 0x11223344 would be stored 44 33 22 11.
            const std::string header = container.substr(FromHex(v.at("stub")).size(), KR2_CLEAR_HEADER_SIZE);
            const unsigned long check =
                kr_crc32(reinterpret_cast<const unsigned char*>(header.data()), KR2_HEADER_CHECK_OFFSET);
            std::string le;
            for (int i = 0; i < KR2_HEADER_CHECK_SIZE; ++i)
                le.push_back(static_cast<char>(check >> (8 * i)));
            EXPECT_EQ(test::Hex(le), test::Hex(FromHex(v.at("header-check"))));
            // Compares everything from the check offset to the header's end, so the check must be
            // the header's last bytes.
            EXPECT_EQ(header.substr(KR2_HEADER_CHECK_OFFSET), le);
        }

        // Back through the file reader, which finds the stub by content.
        test::TempFolder dir;
        test::WriteFileBytes(dir / "box.bin", test::ToBytes(container));
        // The reader gets the whole file, stub included, and must find where the container starts
        // by itself.
        const EngineResult opened = DecryptSealed(dir / "box.bin", Text(v.at("password")), dir / "out", false);
        ASSERT_EQ(opened.status, EngineStatus::Ok);
        EXPECT_EQ(test::ReadFileBytes(dir / "out"), test::ToBytes(FromHex(v.at("plaintext"))));
        EXPECT_EQ(ProbeSealed(dir / "box.bin", Text(v.at("password"))).name, Text(v.at("name")));
    }
    EXPECT_GT(seen, 0) << "no vectors found";
}

// Format 1 is built in two steps: EncryptBody writes the encrypted body, then WriteContainer wraps
// it with no stub (an empty stub path) and the source's name.
TEST(FormatVectors, FormatOneContainersAreBuiltAndOpenedByteForByte) {
    int seen = 0;
    for (const Vector& v : ReadVectors()) {
        if (v.at("format") != "1") continue;
        ++seen;
        test::TempFolder dir;
        // The source carries the vector's name because a format 1 container records the source's
        // name and restores to it.
        const std::string source = dir / Text(v.at("name"));
        test::WriteFileBytes(source, test::ToBytes(FromHex(v.at("plaintext"))));
        ASSERT_GT(EncryptBody(source, dir / "body", Text(v.at("password"))).size, 0);
        ASSERT_GT(WriteContainer("", dir / "body", dir / "box.k", source, Text(v.at("password"))).size, 0);
        EXPECT_EQ(test::ReadFileBytes(dir / "box.k"), test::ToBytes(FromHex(v.at("container"))));
        // Removing the source means the file read back afterwards can only have come from
        // DecryptContainer.
        std::remove(source.c_str());
        ASSERT_GT(DecryptContainer(dir / "box.k", Text(v.at("password"))).size, 0);
        EXPECT_EQ(test::ReadFileBytes(source), test::ToBytes(FromHex(v.at("plaintext"))));
    }
    EXPECT_GT(seen, 0) << "no vectors found";
}

}  // namespace
}  // namespace kagiroku
