// SSE2 and AVX2 forms of the rotate rule, chosen once at run time.
#include "engine/format1/CipherKernels.h"

#include <cstring>

#include "engine/core/SecretMemory.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KAGIROKU_X86 1
#endif

namespace kagiroku {

#ifdef KAGIROKU_X86
namespace {

// Within an aligned group of 8 positions the rotate count is (lane + C) mod 8,
// the same in every group, so each byte lane has a fixed count. A byte b
// rotated left by r is the low byte OR the high byte of the 16-bit product
// b * 2^r; even and odd bytes are multiplied in separate 16-bit lanes.
// Deciphering rotates left by 8 - r, after which the key is applied.

constexpr int32_t MaxVector = 32;

struct KeyStream {
    // stream[t] = key[t mod L] ^ C for t < L + MaxVector: a vector starting at
    // any phase of the key can be loaded from one place.
    std::uint8_t stream[255 + MaxVector];
    std::uint16_t evenMul[MaxVector / 2];
    std::uint16_t oddMul[MaxVector / 2];
    ~KeyStream() { Wipe(stream, sizeof stream); }
};

void PrepareKeyStream(KeyStream& ks, const std::uint8_t* key, int32_t keyLength, std::uint8_t checksum, bool decipher) {
    for (int32_t t = 0; t < keyLength; ++t)
        ks.stream[t] = key[t] ^ checksum;
    for (int32_t t = keyLength; t < keyLength + MaxVector; ++t)
        ks.stream[t] = ks.stream[t - keyLength];
    for (int32_t q = 0; q < MaxVector / 2; ++q) {
        unsigned even = (2u * q + checksum) & 7u, odd = (2u * q + 1 + checksum) & 7u;
        if (decipher) {
            even = (8 - even) & 7u;
            odd = (8 - odd) & 7u;
        }
        ks.evenMul[q] = static_cast<std::uint16_t>(1u << even);
        ks.oddMul[q] = static_cast<std::uint16_t>(1u << odd);
    }
}

__attribute__((target("sse2"))) inline __m128i RotateLanes128(__m128i v, __m128i evenMul, __m128i oddMul) {
    const __m128i low = _mm_set1_epi16(0x00FF);
    __m128i e = _mm_mullo_epi16(_mm_and_si128(v, low), evenMul);
    __m128i o = _mm_mullo_epi16(_mm_srli_epi16(v, 8), oddMul);
    e = _mm_and_si128(_mm_or_si128(e, _mm_srli_epi16(e, 8)), low);
    o = _mm_slli_epi16(_mm_or_si128(o, _mm_srli_epi16(o, 8)), 8);
    return _mm_or_si128(e, o);
}

__attribute__((target("sse2"))) int32_t RotateRuleSse2(const KeyStream& ks, int32_t keyLength, std::uint8_t* buffer,
                                                       int32_t length, bool decipher) {
    const __m128i evenMul = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ks.evenMul));
    const __m128i oddMul = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ks.oddMul));
    const int32_t step = 16 % keyLength;
    int32_t phase = 0, i = 0;
    for (; i + 16 <= length; i += 16) {
        auto* p = reinterpret_cast<__m128i*>(buffer + i);
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ks.stream + phase));
        __m128i v = _mm_loadu_si128(p);
        v = decipher ? _mm_xor_si128(RotateLanes128(v, evenMul, oddMul), k)
                     : RotateLanes128(_mm_xor_si128(v, k), evenMul, oddMul);
        _mm_storeu_si128(p, v);
        phase += step;
        if (phase >= keyLength) phase -= keyLength;
    }
    return i;
}

#ifdef __x86_64__
__attribute__((target("avx2"))) inline __m256i RotateLanes256(__m256i v, __m256i evenMul, __m256i oddMul) {
    const __m256i low = _mm256_set1_epi16(0x00FF);
    __m256i e = _mm256_mullo_epi16(_mm256_and_si256(v, low), evenMul);
    __m256i o = _mm256_mullo_epi16(_mm256_srli_epi16(v, 8), oddMul);
    e = _mm256_and_si256(_mm256_or_si256(e, _mm256_srli_epi16(e, 8)), low);
    o = _mm256_slli_epi16(_mm256_or_si256(o, _mm256_srli_epi16(o, 8)), 8);
    return _mm256_or_si256(e, o);
}

template <bool Decipher>
__attribute__((target("avx2"))) int32_t RotateRuleAvx2(const KeyStream& ks, int32_t keyLength, std::uint8_t* buffer,
                                                       int32_t length) {
    const __m256i evenMul = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ks.evenMul));
    const __m256i oddMul = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ks.oddMul));
    const int32_t step = 32 % keyLength;
    int32_t phase = 0, i = 0;
    for (; i + 32 <= length; i += 32) {
        auto* p = reinterpret_cast<__m256i*>(buffer + i);
        const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ks.stream + phase));
        __m256i v = _mm256_loadu_si256(p);
        v = Decipher ? _mm256_xor_si256(RotateLanes256(v, evenMul, oddMul), k)
                     : RotateLanes256(_mm256_xor_si256(v, k), evenMul, oddMul);
        _mm256_storeu_si256(p, v);
        phase += step;
        if (phase >= keyLength) phase -= keyLength;
    }
    return i;
}
#endif

enum class Kernel { None, Sse2, Avx2 };

Kernel DetectKernel() {
    __builtin_cpu_init();
#ifdef __x86_64__
    if (__builtin_cpu_supports("avx2")) return Kernel::Avx2;
#endif
    if (__builtin_cpu_supports("sse2")) return Kernel::Sse2;
    return Kernel::None;
}

Kernel ChosenKernel() {
    static const Kernel kernel = DetectKernel();
    return kernel;
}

}  // namespace

int32_t RotateRuleVector(const std::uint8_t* key, int32_t keyLength, std::uint8_t checksum, std::uint8_t* buffer,
                         int32_t length, bool decipher) {
    const Kernel kernel = ChosenKernel();
    if (kernel == Kernel::None || length < 16) return 0;
    KeyStream ks;
    PrepareKeyStream(ks, key, keyLength, checksum, decipher);
#ifdef __x86_64__
    if (kernel == Kernel::Avx2)
        return decipher ? RotateRuleAvx2<true>(ks, keyLength, buffer, length)
                        : RotateRuleAvx2<false>(ks, keyLength, buffer, length);
#endif
    return RotateRuleSse2(ks, keyLength, buffer, length, decipher);
}

const char* RotateRuleKernelName() {
    switch (ChosenKernel()) {
    case Kernel::Avx2: return "avx2";
    case Kernel::Sse2: return "sse2";
    default: return "none";
    }
}

#else  // no x86 vector unit: the byte-by-byte rule does all the work

int32_t RotateRuleVector(const std::uint8_t*, int32_t, std::uint8_t, std::uint8_t*, int32_t, bool) { return 0; }

const char* RotateRuleKernelName() { return "none"; }

#endif

}  // namespace kagiroku
