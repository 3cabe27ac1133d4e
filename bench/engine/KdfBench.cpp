// The key derivation, ours against OpenSSL's scrypt (r = 8, p = 1) at the
// costs a container uses, in one interleaved run: every round derives once
// with each, cost after cost, so that a busy machine slows both alike.
// Both derive the same key first, or the run fails.
//
//   engine_kdf_bench [runs] [logN...]    runs: 5, costs: 18 19 20
//
// Prints the best and the median wall time of each, and the CPU time (which
// the other programs on the machine disturb less), with ours / OpenSSL's.
// A Windows build (CNG's PBKDF2 around the same mixing) prints its own times
// only; kdf.sh runs it under Wine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/crypto/Crypto.h"
#include "engine/crypto/ScryptMix.h"
#include "engine/format/ContainerLayout.h"

#ifndef _WIN32
#include <openssl/evp.h>
#endif

namespace {

using namespace kagiroku;

const std::string Password = "correct horse battery staple";
const std::uint8_t Salt[KR2_SALT_SIZE] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr int R = KR2_SCRYPT_R, P = KR2_SCRYPT_P;

bool Ours(int logN, std::uint8_t key[KR2_DERIVED_SIZE]) {
    return crypto::Scrypt(Password, Salt, sizeof Salt, logN, R, P, key, KR2_DERIVED_SIZE);
}

#ifndef _WIN32
bool OpenSsl(int logN, std::uint8_t key[KR2_DERIVED_SIZE]) {
    const std::uint64_t n = std::uint64_t{1} << logN;
    return EVP_PBE_scrypt(Password.data(), Password.size(), Salt, sizeof Salt, n, R, P, 129 * R * n + (1 << 20), key,
                          KR2_DERIVED_SIZE) == 1;
}
#endif

struct Times {
    std::vector<double> wall, cpu;
};

double Best(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool Time(bool (*derive)(int, std::uint8_t*), int logN, Times& times, std::uint8_t key[KR2_DERIVED_SIZE]) {
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    if (!derive(logN, key)) return false;
    times.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    times.cpu.push_back(static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    return true;
}

const char* FormName() {
    static const char* const names[KR_SCRYPT_FORMS] = {"portable", "SSE2", "AVX2", "AVX-512VL"};
    int form = KR_SCRYPT_FORMS - 1;
    while (!kr_scrypt_form_runs(form))
        --form;
    return names[form];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<int> costs;
    for (int i = 2; i < argc; ++i)
        costs.push_back(std::atoi(argv[i]));
    if (costs.empty()) costs = {18, 19, 20};

    struct Row {
        int logN;
        Times ours, openSsl;
    };
    std::vector<Row> rows;
    for (int logN : costs)
        rows.push_back({logN, {}, {}});
    std::uint8_t key[KR2_DERIVED_SIZE], other[KR2_DERIVED_SIZE];
    for (int round = 0; round < runs; ++round) {
        for (Row& row : rows) {
            if (!Time(Ours, row.logN, row.ours, key)) {
                std::printf("N=2^%d: out of memory\n", row.logN);
                return 1;
            }
#ifndef _WIN32
            if (!Time(OpenSsl, row.logN, row.openSsl, other)) {
                std::printf("N=2^%d: OpenSSL is out of memory\n", row.logN);
                return 1;
            }
            if (std::memcmp(key, other, sizeof key) != 0) {
                std::printf("N=2^%d: ours and OpenSSL's derive different keys\n", row.logN);
                return 1;
            }
#endif
        }
    }

    std::printf("scrypt r=%d p=%d, ours in the %s form, %d interleaved rounds (best / median, seconds)\n", R, P,
                FormName(), runs);
#ifdef _WIN32
    std::printf("%-8s %17s %17s\n", "N", "ours wall", "ours cpu");
    for (const Row& row : rows)
        std::printf("2^%-6d %8.3f / %6.3f %8.3f / %6.3f\n", row.logN, Best(row.ours.wall), Median(row.ours.wall),
                    Best(row.ours.cpu), Median(row.ours.cpu));
#else
    std::printf("%-8s %17s %17s %17s %17s %22s\n", "N", "ours wall", "OpenSSL wall", "ours cpu", "OpenSSL cpu",
                "ours/OpenSSL wall cpu");
    bool met = true;
    for (const Row& row : rows) {
        const double wall = Best(row.ours.wall) / Best(row.openSsl.wall);
        const double cpu = Best(row.ours.cpu) / Best(row.openSsl.cpu);
        std::printf("2^%-6d %8.3f / %6.3f %8.3f / %6.3f %8.3f / %6.3f %8.3f / %6.3f %10.2f %6.2f\n", row.logN,
                    Best(row.ours.wall), Median(row.ours.wall), Best(row.openSsl.wall), Median(row.openSsl.wall),
                    Best(row.ours.cpu), Median(row.ours.cpu), Best(row.openSsl.cpu), Median(row.openSsl.cpu), wall,
                    cpu);
        if ((row.logN == 18 || row.logN == 19) && wall > 0.65) met = false;
    }
    std::printf("target: ours/OpenSSL (best wall) <= 0.65 at 2^18 and 2^19: %s\n", met ? "met" : "MISSED");
#endif
    return 0;
}
