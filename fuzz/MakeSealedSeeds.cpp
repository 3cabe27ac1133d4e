// The seeds of the format-2 harness: plain containers sealed by the engine's
// own writer under the harness's key (FuzzSupport.h), at the sizes around a
// chunk where the reader's paths part. Kept apart from MakeSeeds.cpp, whose LHA
// headers have byte streams of their own.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/format2/SealedContainer.h"
#include "engine/testing/SealedTesting.h"
#include "fuzz/FuzzSupport.h"

namespace kagiroku {
namespace fuzz {
namespace {

class StringSource : public ByteSource {
public:
    explicit StringSource(const std::string& bytes) : bytes_(bytes) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, bytes_.size() - at_);
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n), buffer);
        at_ += n;
        return n;
    }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};

class StringSink : public ByteSink {
public:
    void Write(const std::uint8_t* buffer, std::size_t count) override { bytes.append(buffer, buffer + count); }
    std::string bytes;
};

}  // namespace

// (seed name, container bytes)
std::vector<std::pair<std::string, std::string>> SealedSeeds() {
    const struct {
        const char* id;
        const char* name;
        std::size_t size;
    } samples[] = {
        {"empty", "empty.txt", 0},
        {"small", "memo.txt", 300},
        {"japanese", "秘密の書類.txt", 41},
        {"one-chunk", "one.bin", KR2_CHUNK_SIZE},
        {"two-chunks", "two.bin", KR2_CHUNK_SIZE + 17},
        {"executable", "run.txt", 20},
    };
    const std::uint8_t prefix[KR2_NONCE_PREFIX_SIZE] = {'n', 'o', 'n', 'c', 'e', '-', 'p'};
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const auto& s : samples) {
        std::string plain(s.size, '\0');
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<char>((i * 131 + s.size) >> 3);
        StringSource in(plain);
        StringSink out;
        // A stand-in for the stub image, with the magic inside it as the real one has.
        const std::string stub = std::string(s.id) == "executable" ? "MZ stub naming KAGIROKU" : "";
        const EngineResult r =
            SealStreamWith(in, out, SealedFuzzPassword, s.name, SealedFuzzLogN, SealedFuzzSalt, prefix, stub);
        if (r.Ok()) seeds.emplace_back(s.id, out.bytes);
    }
    return seeds;
}

}  // namespace fuzz
}  // namespace kagiroku
