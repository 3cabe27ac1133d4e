// Folders, snapshots and small file systems for the fault tests, and the table of faults they print.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/IoError.h"

namespace kagiroku {
namespace faults {

// A fresh folder (trailing "/") removed with everything in it.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

void PutFile(const std::string& path, const std::string& bytes);
std::string GetFile(const std::string& path);
bool Exists(const std::string& path);
void MakeFolder(const std::string& path);
std::string Pattern(std::size_t size, uint32_t seed);

// Every file under a folder (relative path -> contents).
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::string& folder);
// Files of `before` that are gone or differ in `after`.
int LostOrChanged(const Snapshot& before, const Snapshot& after);
// Names in `after` that `before` did not have.
std::set<std::string> Added(const Snapshot& before, const Snapshot& after);

// Unrelated files a run must leave alone: some look like what the program
// writes (a temp file, an archive, a container), one lies in a subfolder.
void PlaceBystanders(const std::string& folder);

// A small tmpfs mounted in a mount namespace of this process's own (as root,
// or through a user namespace); gone when the process ends.
class SmallDisk {
public:
    // Mounts size bytes at folder (created if needed). Ok() tells whether it could.
    SmallDisk(const std::string& folder, std::size_t size);
    ~SmallDisk();
    bool Ok() const { return ok_; }
    const std::string& Why() const { return why_; }
    bool RemountReadOnly();

private:
    std::string folder_;
    bool ok_ = false;
    std::string why_;
};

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

// A result code in hexadecimal, as the LHA library's codes are written.
std::string ToHex(int code);

// One row of the table of faults, printed for the record (ctest -V shows it).
void ReportFault(const std::string& fault, int writePoints, const std::string& outcome, int lostOrChanged);

}  // namespace faults
}  // namespace kagiroku
