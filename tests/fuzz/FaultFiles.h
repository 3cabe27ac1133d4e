// Snapshot comparisons, bystander files and small file systems for the fault
// tests, and the table of faults they print.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "tests/support/IoCode.h"
#include "tests/support/TestSupport.h"

namespace kagiroku {
namespace faults {

// Files of `before` that are gone or differ in `after`.
int LostOrChanged(const test::Snapshot& before, const test::Snapshot& after);
// Names in `after` that `before` did not have.
std::set<std::string> Added(const test::Snapshot& before, const test::Snapshot& after);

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

// A result code in hexadecimal, as the LHA library's codes are written.
std::string ToHex(int code);

// One row of the table of faults, printed for the record (ctest -V shows it).
void ReportFault(const std::string& fault, int writePoints, const std::string& outcome, int lostOrChanged);

}  // namespace faults
}  // namespace kagiroku
