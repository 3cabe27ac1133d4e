// The key derivation at a given cost (default: the sealed container's
// default logN): the platform's Scrypt, and natively our ROMix between
// OpenSSL's PBKDF2 steps, each checked against the other before it is timed.
//
//   engine_kdf_bench [logN] [runs]     prints the fastest of `runs` in ms, then
//                                      the derived bytes, key and commitment
//                                      (for kdf.sh to compare)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/format/ContainerLayout.h"
#include "engine/crypto/Crypto.h"
#include "engine/crypto/ScryptMix.h"

#ifndef _WIN32
#include <openssl/evp.h>
#endif

namespace {

using namespace kagiroku;

const std::string Password = "correct horse battery staple";
const std::uint8_t Salt[KR2_SALT_SIZE] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr int R = KR2_SCRYPT_R, P = KR2_SCRYPT_P;

using Derive = std::function<bool(int logN, std::uint8_t key[KR2_DERIVED_SIZE])>;

bool PlatformScrypt(int logN, std::uint8_t key[KR2_DERIVED_SIZE]) {
    return crypto::Scrypt(Password, Salt, sizeof Salt, logN, R, P, key, KR2_DERIVED_SIZE);
}

#ifndef _WIN32
bool MixWithOpenSslPbkdf2(int logN, std::uint8_t key[KR2_DERIVED_SIZE]) {
    const std::size_t block = 128 * static_cast<std::size_t>(R);
    const unsigned long n = 1ul << logN;
    std::vector<std::uint8_t> blocks(block * P);
    std::vector<std::uint32_t> v(KR_SCRYPT_V_SIZE(R, n) / 4), xy(KR_SCRYPT_XY_SIZE(R) / 4);
    if (PKCS5_PBKDF2_HMAC(Password.data(), static_cast<int>(Password.size()), Salt, sizeof Salt, 1, EVP_sha256(),
                          static_cast<int>(blocks.size()), blocks.data()) != 1)
        return false;
    for (int i = 0; i < P; ++i)
        kr_scrypt_romix(blocks.data() + i * block, R, n, v.data(), xy.data());
    return PKCS5_PBKDF2_HMAC(Password.data(), static_cast<int>(Password.size()), blocks.data(),
                             static_cast<int>(blocks.size()), 1, EVP_sha256(), KR2_DERIVED_SIZE, key) == 1;
}
#endif

double FastestMs(const Derive& derive, int logN, int runs, std::uint8_t key[KR2_DERIVED_SIZE]) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!derive(logN, key)) return -1;
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int logN = argc > 1 ? std::atoi(argv[1]) : KR2_LOGN_DEFAULT;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    struct Entry {
        const char* name;
        Derive derive;
    };
    const std::vector<Entry> entries = {
#ifdef _WIN32
        {"Scrypt (CNG PBKDF2 + ScryptMix)", PlatformScrypt},
#else
        {"Scrypt (OpenSSL EVP_PBE_scrypt)", PlatformScrypt},
        {"ScryptMix + OpenSSL PBKDF2", MixWithOpenSslPbkdf2},
#endif
    };
    std::printf("scrypt N=2^%d r=%d p=%d (%lu MiB), fastest of %d\n", logN, R, P,
                static_cast<unsigned long>(KR_SCRYPT_V_SIZE(R, 1ul << logN) >> 20), runs);
    std::uint8_t first[KR2_DERIVED_SIZE] = {};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t key[KR2_DERIVED_SIZE];
        const double ms = FastestMs(entries[i].derive, logN, runs, key);
        if (ms < 0) {
            std::printf("%-34s out of memory\n", entries[i].name);
            return 1;
        }
        if (i == 0) std::memcpy(first, key, sizeof key);
        if (std::memcmp(first, key, sizeof key) != 0) {
            std::printf("%-34s derives a different key\n", entries[i].name);
            return 1;
        }
        std::printf("%-34s %8.0f ms\n", entries[i].name, ms);
    }
    std::printf("key ");
    for (std::uint8_t b : first)
        std::printf("%02x", b);
    std::printf("\n");
    return 0;
}
