// Format 1, the original container: writing a file's encrypted body and header, and reading them back.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Progress.h"
#include "engine/files/BinaryFile.h"
#include "engine/format/ContainerLayout.h"
#include "engine/format/Result.h"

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
// result.size is the container's size. Before anything is created:
// PasswordNotStorable, NameNotStorable; NameRefused for a name no reader
// would restore (a name holding "\", ":" or control bytes); PasswordLength
// for a password above 255 bytes; NoStubImage when this program carries none
// or one of 64 KiB or more; FileTooLarge when the container would reach
// 2 GiB (also found while reading a source whose size was unknown);
// OutputIsInput when the output is the source; OutputExists when the output
// exists and replace is false; EmptySource. A failure or a Cancelled thrown
// by progress removes the temporary file and leaves the output name as it was.
// storedName, when given, is kept instead of the source's own name. A source
// with an open handle is read through it (InputFile), never by its name.
EngineResult EncryptContainer(const InputFile& source, const std::string& outputPath, const std::string& password,
                              bool executable, bool replace, const ProgressCallback& progress = {},
                              const std::string& storedName = {});

// Reads trailer and header and checks the password: Ok with result.size the
// body's size and result.name the stored name (platform text), or the
// refusal (PasswordNotStorable, LengthMismatch, NotContainer, WrongPassword,
// EndDamaged, UnsafeStoredName). With TestModePassword only the magic is
// read: Ok with result.executable, or NotContainer.
EngineResult ProbeContainer(const std::string& path, const std::string& password);
// Restores the stored file beside the container, or into folder under its
// stored name, or to targetPath (then the stored name need not be one a file
// here could have); result.outputPath receives its full path. The bytes go
// into a temporary file beside the target, renamed onto it after the last
// one; a file of that name is replaced only with replace (OutputExists
// otherwise, before anything is written; OutputIsInput when it is the
// container or passwordFile, the run's other input). result.size is the
// restored size; a refusal, an IoError or a Cancelled thrown by progress
// never leaves a file created or changed.
EngineResult DecryptContainer(const std::string& path, const std::string& password,
                              const ProgressCallback& progress = {}, bool replace = true,
                              const std::string& targetPath = {}, const std::string& folder = {},
                              const std::string& passwordFile = {});
}  // namespace kagiroku
