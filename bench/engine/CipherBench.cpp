// Cipher throughput: format 1's 10240-byte blocks (both directions, vector
// kernel and byte-by-byte reference) and format 2's 64 KiB chunks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/crypto/Crypto.h"
#include "engine/format1/Cipher.h"
#include "engine/format1/CipherKernels.h"
#include "engine/format1/Container.h"

namespace {

using kagiroku::BlockSize;
using Transform = void (*)(const std::string&, std::uint8_t*, int32_t);

// A printable password of the given length, with bytes from '!' upward stepping by 37 modulo 94;
// byte 1 is 0x21 + 37 = 0x46, 'F'.
std::string Password(int64_t length) {
    std::string password;
    for (int64_t i = 0; i < length; ++i)
        password += static_cast<char>(0x21 + (i * 37) % 94);
    return password;
}

// Pseudo-random bytes from a linear congruential step with a fixed seed, each taken from bits 16
// to 23 of the new state, so every call and every run yields the same block.
std::vector<std::uint8_t> Block(std::size_t size) {
    std::vector<std::uint8_t> block(size);
    std::uint32_t x = 12345;
    for (auto& b : block)
        b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    return block;
}

// The kernel in use must agree with the reference before it is timed.
bool AgreesWithReference(Transform fast, Transform reference, const std::string& password, int32_t n) {
    auto a = Block(static_cast<std::size_t>(n));
    // A copy, because both transforms work in place and must start from the same bytes.
    auto b = a;
    fast(password, a.data(), n);
    reference(password, b.data(), n);
    return a == b;
}

// Checks the transform against the reference on a separate block, skipping with an error on a
// mismatch, then times it. The block is not restored between iterations, so each pass transforms
// the previous pass's output.
void Run(benchmark::State& state, Transform transform, Transform reference, int32_t blockLength) {
    const std::string password = Password(state.range(0));
    if (!AgreesWithReference(transform, reference, password, blockLength)) {
        state.SkipWithError("kernel differs from the reference");
        return;
    }
    auto block = Block(static_cast<std::size_t>(blockLength));
    for (auto _ : state) {
        transform(password, block.data(), blockLength);
        // Keeps the compiler from treating the in-place writes to the block as dead and dropping
        // them.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * blockLength);
    // A transform that is its own reference is labelled so; otherwise the label is what
    // RotateRuleKernelName reports.
    state.SetLabel(transform == reference ? "reference" : kagiroku::RotateRuleKernelName());
}

// Rotate rule: whole blocks under passwords of 1, 8 and 255 bytes.
void BM_EncipherRotate(benchmark::State& s) {
    Run(s, kagiroku::EncipherBlock, kagiroku::EncipherBlockScalar, BlockSize);
}
void BM_DecipherRotate(benchmark::State& s) {
    Run(s, kagiroku::DecipherBlock, kagiroku::DecipherBlockScalar, BlockSize);
}
void BM_EncipherRotateReference(benchmark::State& s) {
    Run(s, kagiroku::EncipherBlockScalar, kagiroku::EncipherBlockScalar, BlockSize);
}
void BM_DecipherRotateReference(benchmark::State& s) {
    Run(s, kagiroku::DecipherBlockScalar, kagiroku::DecipherBlockScalar, BlockSize);
}
// Fold rule: a last block one byte shorter than the password.
void BM_EncipherFold(benchmark::State& s) {
    // range(0) is the password length, so Arg(9) times an 8-byte block and Arg(255) a 254-byte
    // one.
    Run(s, kagiroku::EncipherBlock, kagiroku::EncipherBlockScalar, static_cast<int32_t>(s.range(0)) - 1);
}
void BM_DecipherFold(benchmark::State& s) {
    Run(s, kagiroku::DecipherBlock, kagiroku::DecipherBlockScalar, static_cast<int32_t>(s.range(0)) - 1);
}

BENCHMARK(BM_EncipherRotate)->Arg(1)->Arg(8)->Arg(255);
BENCHMARK(BM_DecipherRotate)->Arg(1)->Arg(8)->Arg(255);
BENCHMARK(BM_EncipherRotateReference)->Arg(8);
BENCHMARK(BM_DecipherRotateReference)->Arg(8);
BENCHMARK(BM_EncipherFold)->Arg(9)->Arg(255);
BENCHMARK(BM_DecipherFold)->Arg(9)->Arg(255);

// AES-256-GCM on whole chunks, each under a nonce of its own as in a container.
void BM_AeadChunk(benchmark::State& state) {
    // The argument picks the direction: 0 seals, any other value opens.
    const bool open = state.range(0) != 0;
    const std::size_t size = 65536;
    std::uint8_t key[kagiroku::crypto::KeySize] = {1, 2, 3};
    kagiroku::crypto::Aead aead(key);
    std::uint8_t nonce[kagiroku::crypto::NonceSize] = {};
    auto plain = Block(size);
    std::vector<std::uint8_t> sealed(size), out(size);
    std::uint8_t tag[kagiroku::crypto::TagSize];
    // Sealed once before timing, so on every iteration the open path decrypts the same ciphertext
    // with the nonce and tag it was sealed with.
    aead.Seal(nonce, nullptr, 0, plain.data(), size, sealed.data(), tag);
    for (auto _ : state) {
        if (open) {
            if (!aead.Open(nonce, nullptr, 0, sealed.data(), size, tag, out.data())) {
                state.SkipWithError("a sealed chunk did not open");
                return;
            }
        } else {
            // Bumping byte 11 gives each seal a nonce that differs from the previous one.
            ++nonce[11];
            aead.Seal(nonce, nullptr, 0, plain.data(), size, out.data(), tag);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    state.SetLabel(open ? "open" : "seal");
}
BENCHMARK(BM_AeadChunk)->Arg(0)->Arg(1);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
