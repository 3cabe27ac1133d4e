// The "e" command: every member (or the named ones) into one folder, stored paths dropped.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "lha/Progress.h"

namespace kagiroku {

// Asked before an existing file is replaced; true allows it.
using ReplaceQuestion = std::function<bool(const std::string& path)>;

struct ExtractRequest {
    std::string archive;
    std::string folder;                             // "" is the current folder
    std::vector<std::string> names;                 // members to extract by name; empty: all
    bool overwrite = false;                         // replace existing files without asking
    std::vector<std::string> keep;                  // files never written over, as the archive itself
    ReplaceQuestion ask;                            // without it (and without overwrite) existing files are kept
    const LhaProgressCallback* progress = nullptr;  // told of the archive's bytes gone through
};

// Returns 0, or the first error (else the first warning) met; members that fail leave no file.
// A cancel (kLhaCancelled) ends the command at once; members extracted before it stay whole.
int ExtractArchive(const ExtractRequest& request);

}  // namespace kagiroku
