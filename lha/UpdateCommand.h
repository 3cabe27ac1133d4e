// The "u" command: add files to an archive, or replace members of the same name with newer files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lha/Methods.h"
#include "lha/Progress.h"

namespace kagiroku {

struct UpdateRequest {
    std::string archive;
    std::string folder;  // base folder of relative file names; "" is the current folder
    std::vector<std::string> files;
    const LhaMethod* method = &kMethodLh5;          // how new members are compressed
    const LhaProgressCallback* progress = nullptr;  // told of the bytes compressed or copied
    intptr_t into = -1;  // an open file of the caller's to write a new archive into; -1: the archive's name
    intptr_t from = -1;  // an open file of the caller's to add as the one file named; -1: open the name
};

// Writes the new archive to a temporary file beside it and renames it into place, so a failure
// leaves an existing archive as it was (a cancel too: kLhaCancelled). With `into`, a new archive
// is written into that file from its current position instead, and no name is made or read. With
// `from`, the one file is read from that open file (its size and time too), from its start, and
// its name only names the member.
// Returns 0 or the failure's code.
int UpdateArchive(const UpdateRequest& request);

}  // namespace kagiroku
