// The "e" command: every member (or the named ones) into one folder, stored paths dropped.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "lha/Progress.h"

namespace kagiroku {

// Asked before an existing file is replaced; true allows it.
using ReplaceQuestion = std::function<bool(const std::string& path)>;

// A member that was not extracted, and why (a code of LhaResult.h).
struct MemberNote {
    int code = 0;
    std::string name;  // as it would have been written; the stored name when that is unsafe
};

struct ExtractRequest {
    std::string archive;
    std::string folder;                             // "" is the current folder
    std::vector<std::string> names;                 // members to extract by name; empty: all
    bool overwrite = false;                         // replace existing files without asking
    std::vector<std::string> keep;                  // files never written over, as the archive itself
    ReplaceQuestion ask;                            // without it (and without overwrite) existing files are kept
    const LhaProgressCallback* progress = nullptr;  // told of the members' bytes written, of their stated sizes
    std::vector<MemberNote>* notes = nullptr;       // receives the members left out, in order
};

// Returns 0, or the first error (else the first warning) met; members that fail leave no file.
// A member whose stated size is more than the free space where it would go is not begun
// (kLhaNoRoom). The progress callback is asked about every 256 KiB written, so a cancel
// (kLhaCancelled) ends the command within one such step: what was written of the current member
// is removed; members extracted before it stay whole.
int ExtractArchive(const ExtractRequest& request);

}  // namespace kagiroku
