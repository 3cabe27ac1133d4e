// Fuzzes the format-2 reader: the clear header, the sealed name block and the
// chunks, over memory.
//
// Input: the container's bytes (either variant). scrypt per input would be far
// too slow, so the reader runs with the key given (OpenStreamWithKey); the key
// is the one the seeds were sealed with (fuzz_make_seeds: SealedFuzzPassword,
// SealedFuzzSalt, LogN 10), derived once per process.
// Invariants: the result is one of the reader's own codes; plaintext goes out
// only from chunks that verified, so a damaged container passes on whole chunks
// only and names a place inside the input; a success passes on exactly the
// bytes the layout holds, under a plain name; the product's OpenStream agrees
// on every refusal made before a key is needed (the clear header, a stream
// that ends before its first chunk's tag; it never accepts a LogN below 10
// either).
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/crypto/Crypto.h"
#include "engine/format2/SealedContainer.h"
#include "engine/testing/SealedTesting.h"
#include "fuzz/FuzzSupport.h"

using namespace kagiroku;
using namespace kagiroku::fuzz;

namespace {

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        // Uneven pieces, as a pipe gives them.
        std::size_t n = std::min({count, size_ - at_, std::size_t{40000}});
        std::copy(data_ + at_, data_ + at_ + n, buffer);
        at_ += n;
        return n;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

class CountingSink : public ByteSink {
public:
    void Write(const std::uint8_t*, std::size_t count) override { written += static_cast<int64_t>(count); }
    int64_t written = 0;
};

// scrypt's output for the seeds: the key and its commitment.
const std::uint8_t* FuzzKey() {
    static std::uint8_t key[KR2_DERIVED_SIZE];
    static const bool derived = crypto::Scrypt(SealedFuzzPassword, SealedFuzzSalt, KR2_SALT_SIZE, SealedFuzzLogN,
                                               KR2_SCRYPT_R, KR2_SCRYPT_P, key, sizeof key);
    FUZZ_CHECK(derived);
    return key;
}

bool IsReaderStatus(EngineStatus status) {
    switch (status) {
    case EngineStatus::Ok:
    case EngineStatus::NotContainer:
    case EngineStatus::Damaged:
    case EngineStatus::NewerVersion:
    case EngineStatus::UnsupportedParameters:
    case EngineStatus::WrongPassword:
    case EngineStatus::UnsafeStoredName:
    case EngineStatus::HeaderDamaged:
    case EngineStatus::ExecutableEnd: return true;
    default: return false;
    }
}

bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

// The container's size for a name block and a plaintext of these sizes.
int64_t LayoutSize(std::size_t nameBlock, int64_t plain) {
    const int64_t chunks = plain == 0 ? 1 : (plain + KR2_CHUNK_SIZE - 1) / KR2_CHUNK_SIZE;
    return KR2_CLEAR_HEADER_SIZE + static_cast<int64_t>(nameBlock) + plain + chunks * KR2_TAG_SIZE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource source(data, size);
    CountingSink out;
    SealedHeaderInfo info;
    int64_t lastDone = 0;
    const EngineResult result = OpenStreamWithKey(source, out, FuzzKey(), info, [&](int64_t done, int64_t total) {
        // The bytes reported may still be on their way to the sink (it is
        // written behind); what reaches it is checked once the run is over.
        FUZZ_CHECK(done >= lastDone && done == total);
        lastDone = done;
    });
    FUZZ_CHECK(IsReaderStatus(result.status));

    if (result.Ok()) {
        FUZZ_CHECK(info.version == KR2_VERSION && info.flags == 0);
        FUZZ_CHECK(info.logN >= KR2_LOGN_MIN && info.logN <= KR2_LOGN_MAX);
        FUZZ_CHECK(info.r == KR2_SCRYPT_R && info.p == KR2_SCRYPT_P);
        FUZZ_CHECK(result.nameStatus != 0 || IsPlainName(result.name));
        FUZZ_CHECK(result.size == out.written);
        // The executable variant: the stub's size in the last two bytes.
        const std::size_t stub = info.executable ? data[size - 2] | (data[size - 1] << 8) : 0;
        const std::size_t trailer = info.executable ? KR2_STUB_SIZE_SIZE : 0;
        const uint8_t* header = data + stub;
        const std::size_t nameBlock =
            header[KR2_NAME_BLOCK_SIZE_OFFSET] | (header[KR2_NAME_BLOCK_SIZE_OFFSET + 1] << 8);
        FUZZ_CHECK(static_cast<int64_t>(stub + trailer) + LayoutSize(nameBlock, result.size) ==
                   static_cast<int64_t>(size));
    } else {
        // Only whole verified chunks go out before damage is found, except
        // for an executable stream, whose last two bytes (the stub's size) are
        // checked once its last chunk has verified and gone out.
        // An executable stream's end is judged once the stream has ended,
        // after whatever its chunks passed on.
        if (result.status != EngineStatus::ExecutableEnd)
            FUZZ_CHECK(result.status == EngineStatus::Damaged
                           ? out.written % KR2_CHUNK_SIZE == 0 ||
                                 (info.executable && result.damage == DamageKind::BytesAppended)
                           : out.written == 0);
    }
    if (result.status == EngineStatus::ExecutableEnd) {
        // Only a program whose own headers give its size, and a place inside the stream.
        FUZZ_CHECK(size >= 2 && data[0] == 'M' && data[1] == 'Z');
        FUZZ_CHECK(result.damage != DamageKind::None);
        FUZZ_CHECK(result.offset >= 0 && result.offset <= static_cast<int64_t>(size));
        FUZZ_CHECK(result.appended >= 0 && result.offset + result.appended <= static_cast<int64_t>(size));
    }
    if (result.status == EngineStatus::Damaged) {
        // A file cut short before its first chunk names where that chunk
        // would start, which may lie past the end; the end itself is dataEnd.
        FUZZ_CHECK(result.offset >= 0 &&
                   (result.damage == DamageKind::CutShort || result.offset <= static_cast<int64_t>(size)));
        FUZZ_CHECK(result.dataEnd <= static_cast<int64_t>(size));
        FUZZ_CHECK(result.verifiedEnd <= static_cast<int64_t>(size));
    }

    // Refusals that need no key (the clear header; a stream that ends before
    // its first chunk's tag) come before scrypt: the product gives the same
    // for every password without running it.
    const bool beforeKey = result.status == EngineStatus::Damaged && result.verifiedEnd < 0;
    if (result.status == EngineStatus::NotContainer || result.status == EngineStatus::NewerVersion ||
        result.status == EngineStatus::UnsupportedParameters ||
        (result.status == EngineStatus::HeaderDamaged && result.headerField != HeaderField::NameBlock) || beforeKey) {
        MemorySource again(data, size);
        CountingSink none;
        FUZZ_CHECK(OpenStream(again, none, "any password").status == result.status);
        FUZZ_CHECK(none.written == 0);
    }
    return 0;
}
