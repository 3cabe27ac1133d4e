// The "u" command: add files to an archive, or replace members of the same name with newer files.
#pragma once
#include <string>
#include <vector>

namespace kagiroku {

struct UpdateRequest {
  std::string archive;
  std::string folder;               // base folder of relative file names; "" is the current folder
  std::vector<std::string> files;
};

// Writes the new archive to a temporary file beside it and renames it into place, so a failure
// leaves an existing archive as it was. Returns 0 or the failure's code.
int UpdateArchive(const UpdateRequest& request);

}  // namespace kagiroku
