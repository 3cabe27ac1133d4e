// Format 1, the original container: writing a file's encrypted body and header, and reading them back.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Progress.h"
#include "engine/format/ContainerLayout.h"
#include "engine/format/ContainerStatus.h"

namespace kagiroku {

// The cipher's block size and the size of every copy buffer.
constexpr int32_t BlockSize = KR1_BLOCK_SIZE;

// The password that puts ProbeContainer into test mode.
extern const char* const TestModePassword;  // "_nyci_"

// True when the path's extension, ASCII lower-cased, is ".exe".
bool IsExecutableContainerName(const std::string& path);

// Paths and passwords are the program's text (UTF-8 on every platform); the
// container always keeps CP932. Every file failure raises IoError.

// The container in one pass: [stub image from memory] header, the source
// enciphered as it is read, trailer, written into a temporary file beside the
// output (PendingFile) and renamed onto the output only when complete.
// Returns the container's size; 0 for an empty source, or with executable
// when this program carries no stub image (nothing is created). Before
// anything is created: TextEncodingError; FileNameError for a name no reader
// would restore (a name holding "\", ":" or control bytes); PasswordError for
// a password above 255 bytes; SizeError for a stub image of 64 KiB or more;
// IoError(IoFormatLimit) when the container would reach 2 GiB; SameFileError
// when the output is the source; TargetExistsError when the output exists and
// replace is false. A failure or a Cancelled thrown by progress removes the
// temporary file and leaves the output name as it was. storedName, when given,
// is kept instead of the source's own name (a source read through another path).
int64_t EncryptContainer(const std::string& sourcePath, const std::string& outputPath, const std::string& password,
                         bool executable, bool replace, const ProgressCallback& progress = {},
                         const std::string& storedName = {});

// Reads trailer and header and checks the password: the body size, or a
// negative code. With TestModePassword: 0 plain, 1 executable, or NotContainer.
// name receives the stored name (platform text) once it has been read.
int32_t ProbeContainer(const std::string& path, const std::string& password, std::uint8_t& formatByte,
                       std::string& name);
// Restores the stored file beside the container, or into folder under its
// stored name, or to targetPath (then the stored name need not be one a file
// here could have); outputPath receives its full path. The bytes go into a
// temporary file beside the target, renamed onto it after the last one; a
// file of that name is replaced only with replace (TargetExistsError
// otherwise, before anything is written). Returns the restored size or a
// negative code; a negative code, an IoError or a Cancelled thrown by
// progress never leaves a file created or changed.
int32_t DecryptContainer(const std::string& path, const std::string& password, std::uint8_t& formatByte,
                         std::string& outputPath, const ProgressCallback& progress = {}, bool replace = true,
                         const std::string& targetPath = {}, const std::string& folder = {});
}  // namespace kagiroku
