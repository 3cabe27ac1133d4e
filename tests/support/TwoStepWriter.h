// The format-1 container written in two steps, as the original program wrote
// it: the source enciphered into a body temp file, then the container
// assembled from [stub file] header, that body and the trailer. Only tests and
// the fuzzers' seed maker use it: it is the oracle that the program's one-pass
// writer (EncryptContainer) must match byte for byte, and it writes the golden
// containers and the fixtures of the readers' tests.
#pragma once

#include <cstdint>
#include <string>

#include "engine/files/Resource.h"
#include "engine/format1/Container.h"

namespace kagiroku {

// The body temp file: the output path with its extension changed to ".~@@".
std::string BodyTempPath(const std::string& outputPath);
// The stub temp file "_#_.~@@" in the directory of programPath.
std::string StubTempPath(const std::string& programPath);

// Paths and passwords are the program's text (UTF-8 on every platform); the
// container always keeps CP932. Every file failure raises IoError.

// Enciphers the source into the body temp file; result.size is its size.
// EmptySource (no file created); PasswordNotStorable, PasswordLength (above
// 255 bytes) or OutputIsInput (the body temp file is the source) before
// anything is created.
EngineResult EncryptBody(const std::string& sourcePath, const std::string& bodyTempPath, const std::string& password,
                         const ProgressCallback& progress = {});
// Writes the named program resource to targetPath; its size, or 0 when the
// resource is missing (Windows: RCDATA of this module; Linux: the linked-in image).
int32_t ExtractResourceToFile(const std::string& targetPath, const std::string& resourceName);
// Assembles the container: [stub] header body trailer. stubPath may be empty.
// result.size is its size; NoStubImage for an empty stub file (an empty
// output is left). Before anything is written: PasswordNotStorable,
// NameNotStorable; NameRefused for a name no reader would restore (a name
// holding "\", ":" or control bytes); OutputIsInput when the output is the
// body or stub temp file; PasswordLength for a password above 255 bytes;
// NoStubImage for a stub of 64 KiB or more; FileTooLarge when the container
// would reach 2 GiB.
EngineResult WriteContainer(const std::string& stubPath, const std::string& bodyTempPath, const std::string& outputPath,
                            const std::string& sourcePath, const std::string& password,
                            const ProgressCallback& progress = {});

}  // namespace kagiroku
