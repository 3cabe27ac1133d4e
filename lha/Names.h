// Names on disk and names in archives: separators, joining, and the checked name a member may take.
#pragma once
#include <string>

#include "lha/MemberHeader.h"

namespace kagiroku {

// True for the separators of paths on this system ("\" and "/" on Windows, "/" elsewhere).
bool IsSystemSeparator(char c);
// A folder named on a command line ends with a separator; "\" counts everywhere.
bool EndsWithFolderMark(const std::string& path);
bool IsAbsolutePath(const std::string& path);
// The folder part of a path including its last separator, or "" when it has none.
std::string FolderPart(const std::string& path);
// The name after the last separator.
std::string NamePart(const std::string& path);
// folder + name, with one separator between them; a trailing "\" becomes "/" outside Windows.
std::string JoinPath(const std::string& folder, const std::string& name);

// A stored member name in the system's encoding (UTF-8).
std::string SystemNameOf(const std::string& stored);
// Whether two member names in the system's encoding are the same member (ASCII case ignored on Windows).
bool SameMemberName(const std::string& a, const std::string& b);

// The name under which "e" may create a member in the output folder: the stored path's last
// component, in the system's encoding. Returns 0 and sets `name`, or the failure code for a name
// that must not be used
// (kLhaUnsafeName: absolute or ".." paths, empty, ".", "..", control bytes, ":", reserved on this
// system; kLhaLongFileName: too long).
int ExtractionName(const MemberHeader& h, std::string& name);

}  // namespace kagiroku
