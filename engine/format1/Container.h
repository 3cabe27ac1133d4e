// The container: writing a file's encrypted body and header, and reading them back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/files/BinaryFile.h"
#include "engine/format/ContainerLayout.h"

namespace kagiroku {

// The cipher's block size and the size of every copy buffer.
constexpr int32_t BlockSize = KR1_BLOCK_SIZE;

// Negative results of ProbeContainer and DecryptContainer (and, for the last
// two, of the writers): statuses, which the container service (app/) turns
// into its outcomes; the front ends word them.
constexpr int32_t FileNameError = -1;  // stored name missing, or unsafe to restore
constexpr int32_t PasswordError = -2;
constexpr int32_t SizeError = -3;
constexpr int32_t NotContainer = -4;
// The password opens KeyCheck, but PasswordLength differs: the byte moved, as
// the container's end was cut or grew.
constexpr int32_t EndDamagedError = -7;
// A name or password that CP932 cannot hold (checked before any file is
// opened or created). A stored name that is not valid CP932 is a
// FileNameError instead.
constexpr int32_t TextEncodingError = -5;
// An output that names one of the operation's own inputs, refused before
// anything is created: DecryptContainer when the restored file would be the
// container itself, EncryptContainer when the output is the source.
constexpr int32_t SameFileError = -6;
// Format 2 (SealedContainer.h).
constexpr int32_t SealedPasswordError = -20;  // the key's commitment differs: a wrong password
constexpr int32_t DamagedError = -21;         // a chunk does not open, or the chunks end wrongly
constexpr int32_t ParameterError = -22;       // scrypt parameters outside the accepted range
constexpr int32_t NewerFormatError = -23;     // a version or flag this program does not know
constexpr int32_t MemoryError = -24;          // scrypt's working memory cannot be had
constexpr int32_t TargetExistsError = -25;    // the restored name is taken and may not be replaced
constexpr int32_t HeaderDamagedError = -26;   // the clear header or the name block is damaged

// The password that puts ProbeContainer into test mode.
extern const char* const TestModePassword;  // "_nyci_"
// The resource that holds the self-decrypting stub image.
extern const char* const StubResourceName;  // "DAT1"

// True when the path's extension, ASCII lower-cased, is ".exe".
bool IsExecutableContainerName(const std::string& path);

// Called from the copy loops with the bytes done so far and the total of the
// current step; never changes a result. May be empty.
using ProgressCallback = std::function<void(int64_t done, int64_t total)>;

// The last report of a step, made again right before its file takes its final
// name (PendingFile::Commit's beforeRename): a stop asked for while the file
// was synced still wins. Empty without a listener.
inline std::function<void()> FinalReport(const ProgressCallback& progress, int64_t done, int64_t total) {
    if (!progress) return {};
    return [&progress, done, total] { progress(done, total); };
}

// Paths and passwords are the program's text (UTF-8 on every platform); the
// container always keeps CP932. Every file failure raises IoError.

// The named resource's bytes (Windows: RCDATA of this module; Linux: the
// linked-in image); false when missing.
bool LoadResourceBytes(const std::string& resourceName, std::string& bytes);
// The self-decrypting stub image; false when this program carries none.
inline bool LoadStubImage(std::string& image) { return LoadResourceBytes(StubResourceName, image) && !image.empty(); }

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
// temporary file and leaves the output name as it was.
int64_t EncryptContainer(const std::string& sourcePath, const std::string& outputPath, const std::string& password,
                         bool executable, bool replace, const ProgressCallback& progress = {});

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
