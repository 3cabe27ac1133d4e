// The platform's cryptography behind Crypto.h (OpenSSL natively, CNG under
// Wine) against published vectors, and every form of our scrypt mixing step
// against those vectors and OpenSSL's whole scrypt.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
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

// ---- scrypt's mixing step, form by form --------------------------------------

const char* const FormNames[KR_SCRYPT_FORMS] = {"portable", "SSE2", "AVX2", "AVX-512VL"};

std::vector<int> FormsThatRun() {
    std::vector<int> forms;
    for (int form = 0; form < KR_SCRYPT_FORMS; ++form)
        if (kr_scrypt_form_runs(form)) forms.push_back(form);
    return forms;
}

// Random cases: costs, r and p small enough for every build, the block put
// one byte off alignment (B needs none). A new seed every run, shown on failure.
struct RandomCase {
    std::string password, salt;
    int logN, r, p;
};

std::vector<RandomCase> RandomCases(std::mt19937& random, int count) {
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<RandomCase> cases;
    for (int i = 0; i < count; ++i) {
        RandomCase c;
        c.password.resize(static_cast<std::size_t>(below(40)));
        for (char& ch : c.password)
            ch = static_cast<char>(below(256));
        c.salt.resize(static_cast<std::size_t>(below(33)));
        for (char& ch : c.salt)
            ch = static_cast<char>(below(256));
        c.logN = 1 + below(11);
        c.r = 1 + below(9);
        c.p = 1 + below(3);
        cases.push_back(c);
    }
    return cases;
}

// The mixing step of one form on p blocks, the first one byte off alignment;
// V and XY as the smallest alignment the interface allows.
Bytes Mixed(int form, Bytes blocks, int r, int logN) {
    const std::size_t block = 128 * static_cast<std::size_t>(r);
    const std::size_t p = blocks.size() / block;
    blocks.insert(blocks.begin(), 0);
    std::vector<std::uint32_t> v(KR_SCRYPT_V_SIZE(r, 1ul << logN) / 4 + 1), xy(KR_SCRYPT_XY_SIZE(r) / 4 + 1);
    for (std::size_t i = 0; i < p; ++i)
        kr_scrypt_romix_form(form, blocks.data() + 1 + i * block, static_cast<unsigned>(r), 1ul << logN, v.data() + 1,
                             xy.data() + 1);
    blocks.erase(blocks.begin());
    return blocks;
}

unsigned NewSeed() { return std::random_device{}(); }

#ifndef _WIN32
// Every form that runs here, and the portable one, between OpenSSL's PBKDF2
// steps: RFC 7914's vectors, and OpenSSL's own scrypt for random passwords,
// salts and costs.
Bytes ScryptWithForm(int form, const std::string& password, const std::string& salt, int logN, int r, int p,
                     std::size_t keySize) {
    const std::size_t block = 128 * static_cast<std::size_t>(r);
    Bytes blocks(block * static_cast<std::size_t>(p)), key(keySize);
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), 1,
                                EVP_sha256(), static_cast<int>(blocks.size()), blocks.data()),
              1);
    blocks = Mixed(form, blocks, r, logN);
    EXPECT_EQ(
        PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), blocks.data(),
                          static_cast<int>(blocks.size()), 1, EVP_sha256(), static_cast<int>(key.size()), key.data()),
        1);
    return key;
}

TEST(ScryptMix, EveryFormGivesTheRfcVectors) {
    for (int form : FormsThatRun()) {
        SCOPED_TRACE(FormNames[form]);
        for (const ScryptVector& v : Rfc7914) {
            SCOPED_TRACE(v.password);
            EXPECT_EQ(ToHex(ScryptWithForm(form, v.password, v.salt, v.logN, v.r, v.p, 64)), v.key);
        }
    }
}

TEST(ScryptMix, EveryFormEqualsOpenSslScryptForRandomInputs) {
    const unsigned seed = NewSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (const RandomCase& c : RandomCases(random, 12)) {
        SCOPED_TRACE("N=2^" + std::to_string(c.logN) + " r=" + std::to_string(c.r) + " p=" + std::to_string(c.p));
        Bytes expected(48);
        ASSERT_EQ(
            EVP_PBE_scrypt(c.password.data(), c.password.size(), reinterpret_cast<const unsigned char*>(c.salt.data()),
                           c.salt.size(), 1ul << c.logN, static_cast<std::uint64_t>(c.r),
                           static_cast<std::uint64_t>(c.p), 0, expected.data(), expected.size()),
            1);
        for (int form : FormsThatRun()) {
            SCOPED_TRACE(FormNames[form]);
            EXPECT_EQ(ToHex(ScryptWithForm(form, c.password, c.salt, c.logN, c.r, c.p, expected.size())),
                      ToHex(expected));
        }
    }
}
#else
// Without OpenSSL at hand, every form that runs here mixes random blocks as
// the portable one does (which Scrypt's RFC vectors check through CNG).
TEST(ScryptMix, EveryFormMixesAsThePortableOne) {
    const unsigned seed = NewSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (const RandomCase& c : RandomCases(random, 12)) {
        SCOPED_TRACE("N=2^" + std::to_string(c.logN) + " r=" + std::to_string(c.r) + " p=" + std::to_string(c.p));
        Bytes blocks(128 * static_cast<std::size_t>(c.r * c.p));
        for (std::uint8_t& b : blocks)
            b = static_cast<std::uint8_t>(random());
        const Bytes expected = Mixed(KR_SCRYPT_PORTABLE, blocks, c.r, c.logN);
        for (int form : FormsThatRun()) {
            SCOPED_TRACE(FormNames[form]);
            EXPECT_EQ(Mixed(form, blocks, c.r, c.logN), expected);
        }
    }
}
#endif

// The portable form always runs; the others only where the processor says so.
TEST(ScryptMix, FormsRunAsTheProcessorAllows) {
    EXPECT_TRUE(kr_scrypt_form_runs(KR_SCRYPT_PORTABLE));
    EXPECT_FALSE(kr_scrypt_form_runs(-1));
    EXPECT_FALSE(kr_scrypt_form_runs(KR_SCRYPT_FORMS));
#if defined(__x86_64__)
    EXPECT_TRUE(kr_scrypt_form_runs(KR_SCRYPT_SSE2));  // every x86-64 has it
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    EXPECT_EQ(kr_scrypt_form_runs(KR_SCRYPT_AVX2) != 0, __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(kr_scrypt_form_runs(KR_SCRYPT_AVX512VL) != 0,
              __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"));
#endif
}

}  // namespace
}  // namespace kagiroku
