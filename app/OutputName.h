// Output-name rule: the container name suggested for a source file.
#pragma once

#include <string>

namespace kagiroku {

// With makeExecutable the extension becomes ".exe"; otherwise an extension of
// 3 bytes or more (dot included) gets "&" for its first byte after the dot,
// and a shorter or missing one becomes ".&". Empty when the source has no
// file-name part. Examples: a.txt -> a.&xt / a.exe, README -> README.&,
// x.tar.gz -> x.tar.&z.
std::string MakeOutputName(const std::string& source, bool makeExecutable);

}  // namespace kagiroku
