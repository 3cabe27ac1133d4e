// The program's resources: RCDATA on Windows, a linked-in byte array on Linux.
#pragma once

#include <string>

namespace kagiroku {

// The resource that holds the self-decrypting stub image.
extern const char* const StubResourceName;  // "DAT1"

// The named resource's bytes (Windows: RCDATA of this module; Linux: the
// linked-in image); false when missing.
bool LoadResourceBytes(const std::string& resourceName, std::string& bytes);
// The self-decrypting stub image; false when this program carries none.
inline bool LoadStubImage(std::string& image) { return LoadResourceBytes(StubResourceName, image) && !image.empty(); }

}  // namespace kagiroku
