// The reference container builder and stand-in inputs of the container tests.
#include "ContainerFixture.h"

namespace kagiroku {
namespace test {

namespace {

// Enciphers a copy with the scalar reference kernel, not the vector kernels, and appends it to
// out.
void AppendEnciphered(Bytes& out, const std::string& key, Bytes block) {
    EncipherBlockScalar(key, block.data(), static_cast<int32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
}

}  // namespace

// Each piece is enciphered on its own, so body blocks of at most BlockSize each restart the
// cipher; e.g. a 25000-byte body becomes blocks of 10240, 10240 and 4520.
Bytes ReferenceContainer(const std::string& name, const std::string& key, const Bytes& body, const Bytes& stub) {
    Bytes out = stub;
    const std::string magic = "KagiRoku";
    out.insert(out.end(), magic.begin(), magic.end());
    out.push_back(0x0A);
    AppendEnciphered(out, key, ToBytes(magic));
    out.push_back(static_cast<std::uint8_t>(name.size()));
    AppendEnciphered(out, key, ToBytes(name));
    for (std::size_t at = 0; at < body.size(); at += BlockSize) {
        const std::size_t n = std::min<std::size_t>(BlockSize, body.size() - at);
        AppendEnciphered(out, key,
                         Bytes(body.begin() + static_cast<long>(at), body.begin() + static_cast<long>(at + n)));
    }
    out.push_back(static_cast<std::uint8_t>(key.size()));
    if (!stub.empty()) {
        // The stub size is stored in two bytes, low byte first; only containers with a stub end
        // with it.
        out.push_back(static_cast<std::uint8_t>(stub.size() & 0xFF));
        out.push_back(static_cast<std::uint8_t>(stub.size() >> 8));
    }
    return out;
}

Bytes StandInStub(std::size_t size) {
    Bytes stub = PatternBytes(size, 6848);
    // A fixed pattern seed keeps the stub the same in every run; only its first two bytes are set
    // to "MZ".
    stub[0] = 'M';
    stub[1] = 'Z';
    return stub;
}

std::string AsciiPassword(std::size_t n) {
    std::string password;
    for (std::size_t i = 0; i < n; ++i)
        password += static_cast<char>('!' + (i * 7) % 90);
    return password;
}

}  // namespace test
}  // namespace kagiroku
