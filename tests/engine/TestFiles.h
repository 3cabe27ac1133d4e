// Scratch folders and whole-file helpers for the engine tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/IoError.h"

namespace kagiroku {
namespace test {

using Bytes = std::vector<std::uint8_t>;

// A fresh, empty folder removed (with its files) at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder with its trailing separator.
    const std::string& Path() const { return path_; }
    // Path of a file named `name` in the folder.
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

void WriteFileBytes(const std::string& path, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& path);
bool PathExists(const std::string& path);
void RemoveFile(const std::string& path);
// Every file of a folder with its contents, to show that nothing changed.
std::map<std::string, Bytes> Snapshot(const TempDir& dir);
// Deterministic pseudo-random bytes.
Bytes PatternBytes(std::size_t size, std::uint32_t seed);
Bytes FromString(const std::string& text);
std::string Hex(const std::string& bytes);

// The IoError code that `action` raises, or 0 when it returns.
template <typename Action>
int32_t IoCodeOf(Action action) {
    try {
        action();
    } catch (const IoError& e) {
        return e.Code();
    }
    return 0;
}

}  // namespace test
}  // namespace kagiroku
