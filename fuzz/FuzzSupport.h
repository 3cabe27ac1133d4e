// What every fuzz harness shares: its scratch folder, reading the input in fields, and invariant checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/format/Result.h"

namespace kagiroku {
namespace fuzz {

// Stops the run with a message when an invariant of the code under test does
// not hold; the fuzzer then keeps the input as a crash.
[[noreturn]] void InvariantBroken(const char* condition, const char* file, int line);
#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : ::kagiroku::fuzz::InvariantBroken(#condition, __FILE__, __LINE__))

// A folder of this process's own (in /dev/shm when it can), removed at exit.
// The path ends with "/".
const std::string& ScratchFolder();
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder);
// Removes every entry of the folder except `keep`.
void ClearFolder(const std::string& folder, const std::string& keep = std::string());
void WriteWholeFile(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);
// The size of a file, or -1 when there is none.
int64_t FileSizeOf(const std::string& path);

// Whether a format-1 reader may refuse a file so: every refusal it has, and
// no writer's or format 2's.
bool IsFormatOneRefusal(EngineStatus status);

// The format-2 harness reads with the key of this password, salt and cost, and
// fuzz_make_seeds seals its seeds with them.
constexpr const char* SealedFuzzPassword = "kagiroku fuzz";
constexpr uint8_t SealedFuzzSalt[16] = {'f', 'u', 'z', 'z', '-', 's', 'a', 'l', 't', '-', 'k', 'a', 'g', 'i', 'r', 'o'};
constexpr int SealedFuzzLogN = 10;

// The input read front to back; a field that runs past the end is cut short.
class InputReader {
public:
    InputReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // The next byte, 0 at the end.
    uint8_t Byte();
    // A byte giving a length, then that many bytes.
    std::string Counted();
    // Everything that is left.
    std::string Rest();

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz
}  // namespace kagiroku
