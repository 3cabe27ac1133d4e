// The platform's cryptography behind Crypto.h (OpenSSL natively, CNG under
// Wine) against published vectors, and our scrypt mixing step against
// OpenSSL's whole scrypt.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "engine/core/Random.h"
#include "engine/core/SecretMemory.h"
#include "engine/crypto/Crypto.h"
#include "engine/crypto/ScryptMix.h"

#ifndef _WIN32
#include <openssl/evp.h>
#endif

namespace kagiroku {
namespace {

using test::Bytes;

Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Never nullptr, even for an empty vector (as the engine passes its buffers).
std::uint8_t* Data(Bytes& b) {
    static std::uint8_t none[1];
    return b.empty() ? none : b.data();
}
const std::uint8_t* Data(const Bytes& b) { return Data(const_cast<Bytes&>(b)); }

// ---- scrypt ----------------------------------------------------------------

struct ScryptVector {
    const char* password;
    const char* salt;
    int logN, r, p;
    const char* key;
};

// RFC 7914, section 12 (the fourth follows on its own).
const ScryptVector Rfc7914[] = {
    {"", "", 4, 1, 1,
     "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"
     "fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d3628cf35e20c38d18906"},
    {"password", "NaCl", 10, 8, 16,
     "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"
     "2eaf30d92e22a3886ff109279d9830dac727afb94a83ee6d8360cbdfa2cc0640"},
    {"pleaseletmein", "SodiumChloride", 14, 8, 1,
     "7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2"
     "d5432955613f0fcf62d49705242a9af9e61e85dc0d651e40dfcf017b45575887"},
};

// Locking moves the bytes into room of the size asked for (the old buffer is
// wiped), or locks them where they are; filling the room never moves them.
TEST(WipedBytes, LockKeepsTheBytesAndTheirRoom) {
    WipedBytes secret(std::string(40, 's'));
    secret.Lock(1000);
    EXPECT_EQ(secret.bytes, std::string(40, 's'));
    ASSERT_GE(secret.bytes.capacity(), 1000u);
    const char* room = secret.bytes.data();
    secret.bytes.append(900, 't');
    secret.bytes.assign(999, 'u');
    EXPECT_EQ(secret.bytes.data(), room);

    WipedBytes inPlace(std::string(64, 'p'));
    const char* where = inPlace.bytes.data();
    inPlace.Lock();
    EXPECT_EQ(inPlace.bytes.data(), where);
    EXPECT_EQ(inPlace.bytes, std::string(64, 'p'));
}

TEST(Crypto, ScryptGivesTheRfcVectors) {
    for (const ScryptVector& v : Rfc7914) {
        SCOPED_TRACE(v.password);
        const std::string salt = v.salt;
        Bytes key(64);
        ASSERT_TRUE(crypto::Scrypt(v.password, reinterpret_cast<const std::uint8_t*>(salt.data()), salt.size(), v.logN,
                                   v.r, v.p, key.data(), key.size()));
        EXPECT_EQ(ToHex(key), v.key);
    }
}

// The RFC's fourth vector is scrypt at the format's ceiling (N = 2^20, 1 GiB):
// a container from any writer must open on every platform, the 32-bit
// Windows program included.
TEST(Crypto, ScryptAtTheFormatsCeilingGivesTheRfcVector) {
    const std::string salt = "SodiumChloride";
    Bytes key(64);
    ASSERT_TRUE(crypto::Scrypt("pleaseletmein", reinterpret_cast<const std::uint8_t*>(salt.data()), salt.size(), 20, 8,
                               1, key.data(), key.size()));
    EXPECT_EQ(ToHex(key),
              "2101cb9b6a511aaeaddbbe09cf70f881ec568d574a2ffd4dabe5ee9820adaa47"
              "8e56fd8f4ba5d09ffa1c6d927c40f4c337304049e8a952fbcbf45c6fa77a41a4");
}

// ---- AES-256-GCM -----------------------------------------------------------

struct GcmVector {
    const char* key;
    const char* nonce;
    const char* aad;
    const char* plain;
    const char* sealed;
    const char* tag;
};

// The AES-256 cases of the published GCM test vectors (cases 13 and 16): an
// empty message, and a message ending in a partial block with AAD.
const GcmVector Gcm[] = {
    {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "", "",
     "530f8afbc74536b9a963b4f1c4cb738b"},
    {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
     "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
};

TEST(Crypto, AesGcmGivesTheKnownAnswersInPlaceAndBetweenBuffers) {
    for (const GcmVector& v : Gcm) {
        SCOPED_TRACE(v.tag);
        crypto::Aead aead(FromHex(v.key).data());
        const Bytes nonce = FromHex(v.nonce), aad = FromHex(v.aad), plain = FromHex(v.plain);
        Bytes sealed(plain.size()), tag(crypto::TagSize);
        aead.Seal(nonce.data(), Data(aad), aad.size(), Data(plain), plain.size(), Data(sealed), tag.data());
        EXPECT_EQ(ToHex(sealed), v.sealed);
        EXPECT_EQ(ToHex(tag), v.tag);

        Bytes opened(sealed.size());
        ASSERT_TRUE(
            aead.Open(nonce.data(), Data(aad), aad.size(), Data(sealed), sealed.size(), tag.data(), Data(opened)));
        EXPECT_EQ(opened, plain);

        // The same key again, in place both ways.
        Bytes buffer = plain;
        aead.Seal(nonce.data(), Data(aad), aad.size(), Data(buffer), buffer.size(), Data(buffer), tag.data());
        EXPECT_EQ(ToHex(buffer), v.sealed);
        ASSERT_TRUE(
            aead.Open(nonce.data(), Data(aad), aad.size(), Data(buffer), buffer.size(), tag.data(), Data(buffer)));
        EXPECT_EQ(buffer, plain);
    }
}

TEST(Crypto, AesGcmRefusesAnyFlippedBit) {
    const GcmVector& v = Gcm[1];
    crypto::Aead aead(FromHex(v.key).data());
    struct Message {
        Bytes nonce, aad, sealed, tag;
    };
    const Message good{FromHex(v.nonce), FromHex(v.aad), FromHex(v.sealed), FromHex(v.tag)};
    struct Flip {
        Bytes Message::*part;
        std::size_t at;
        std::uint8_t mask;
    };
    const Flip flips[] = {{&Message::nonce, 0, 0x01}, {&Message::nonce, 11, 0x80}, {&Message::aad, 0, 0x01},
                          {&Message::aad, 19, 0x80},  {&Message::sealed, 0, 0x01}, {&Message::sealed, 59, 0x80},
                          {&Message::tag, 0, 0x01},   {&Message::tag, 15, 0x80}};
    for (const Flip& f : flips) {
        SCOPED_TRACE(&f - flips);
        Message m = good;
        (m.*f.part).at(f.at) ^= f.mask;
        Bytes out(m.sealed.size());
        EXPECT_FALSE(aead.Open(m.nonce.data(), m.aad.data(), m.aad.size(), m.sealed.data(), m.sealed.size(),
                               m.tag.data(), out.data()));
    }
    const Bytes &nonce = good.nonce, &aad = good.aad, &sealed = good.sealed, &tag = good.tag;
    // A shorter AAD or message is a different message too.
    Bytes out(sealed.size());
    EXPECT_FALSE(
        aead.Open(nonce.data(), aad.data(), aad.size() - 1, sealed.data(), sealed.size(), tag.data(), out.data()));
    EXPECT_FALSE(
        aead.Open(nonce.data(), aad.data(), aad.size(), sealed.data(), sealed.size() - 1, tag.data(), out.data()));
    // And the untouched message still opens after all the refusals.
    EXPECT_TRUE(aead.Open(nonce.data(), aad.data(), aad.size(), sealed.data(), sealed.size(), tag.data(), out.data()));
    EXPECT_EQ(ToHex(out), v.plain);
}

TEST(Crypto, RandomBytesFillTheWholeBufferAnew) {
    Bytes a(4096, 0), b(4096, 0);
    RandomBytes(a.data(), a.size());
    RandomBytes(b.data(), b.size());
    EXPECT_NE(a, b);
    // 4096 random bytes hold every value; a buffer filled only in part does not.
    for (std::size_t i = 0; i < a.size(); i += 512) {
        const Bytes slice(a.begin() + static_cast<long>(i), a.begin() + static_cast<long>(i + 512));
        EXPECT_NE(slice, Bytes(512, 0)) << i;
    }
}

#ifndef _WIN32
// Our ROMix between OpenSSL's PBKDF2 steps is OpenSSL's scrypt, over odd r,
// several p, the smallest N and a block that is not word-aligned.
TEST(ScryptMix, BetweenPbkdf2StepsEqualsOpenSslScrypt) {
    const ScryptVector cases[] = {
        {"", "", 1, 1, 1, nullptr},
        {"password", "NaCl", 4, 3, 2, nullptr},
        {"pw", "salt", 6, 1, 5, nullptr},
        {"kagiroku", "0123456789abcdef", 10, 8, 1, nullptr},
        {"\xE9\x8D\xB5", "roku", 3, 16, 3, nullptr},
    };
    for (const ScryptVector& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " " + std::to_string(c.logN) + " " + std::to_string(c.r) + " " +
                     std::to_string(c.p));
        const std::string password = c.password, salt = c.salt;
        const auto* s = reinterpret_cast<const unsigned char*>(salt.data());
        const std::size_t block = 128 * static_cast<std::size_t>(c.r);
        const unsigned long n = 1ul << c.logN;
        Bytes expected(48), key(48);
        ASSERT_EQ(EVP_PBE_scrypt(password.data(), password.size(), s, salt.size(), n, c.r, c.p, 0, expected.data(),
                                 expected.size()),
                  1);

        Bytes blocks(1 + block * c.p);  // one byte in front: B needs no alignment
        std::vector<std::uint32_t> v(KR_SCRYPT_V_SIZE(c.r, n) / 4), xy(KR_SCRYPT_XY_SIZE(c.r) / 4);
        ASSERT_EQ(
            PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), s, static_cast<int>(salt.size()), 1,
                              EVP_sha256(), static_cast<int>(block * c.p), blocks.data() + 1),
            1);
        for (int i = 0; i < c.p; ++i)
            kr_scrypt_romix(blocks.data() + 1 + i * block, c.r, n, v.data(), xy.data());
        ASSERT_EQ(
            PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), blocks.data() + 1,
                              static_cast<int>(block * c.p), 1, EVP_sha256(), static_cast<int>(key.size()), key.data()),
            1);
        EXPECT_EQ(ToHex(key), ToHex(expected));
    }
}
#endif

}  // namespace
}  // namespace kagiroku
