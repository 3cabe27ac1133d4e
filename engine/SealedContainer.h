// Format 2, the sealed container: scrypt and AES-256-GCM in authenticated
// chunks (docs/FORMAT.md). Writing, probing and restoring, over files and
// over byte streams.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Container.h"
#include "engine/ContainerLayout.h"
#include "engine/ByteStream.h"

namespace kagiroku {

// What the clear header says; nothing of it needs the password.
struct SealedHeaderInfo {
    int version = 0;
    int flags = 0;
    int logN = 0, r = 0, p = 0;
    bool executable = false;
    int64_t plainSize = -1;  // computed from the file's size; -1 for a stream
};

// How a damaged container is damaged (the result's code is DamagedError).
enum class Damage { None, Corrupted, Truncated, TrailingData };

struct SealedResult {
    int32_t code = 0;        // 0, or a negative code of Container.h
    int64_t size = 0;        // plaintext bytes restored or sealed; container bytes written
    int64_t damagedAt = -1;  // DamagedError: the byte offset in the container
    Damage damage = Damage::None;
    std::string name;        // the stored name (platform text) once it has been read
    std::string outputPath;  // the file written, when one was
};

struct SealOptions {
    int logN = KR2_LOGN_DEFAULT;
    bool executable = false;  // the stub image in front, StubSize behind
    std::string storedName;   // "" : the source's file name
};

// True when the file starts as a format-2 container (plain) or carries one
// behind a stub (executable). Reads at most the first and last bytes; files
// too short to hold a container are none. Failures to open raise IoError.
bool IsSealedContainer(const std::string& path, bool& executable);
// The clear header of a format-2 container: 0, NotContainer, or the header's
// own refusals (NewerFormatError, ParameterError, DamagedError).
int32_t ReadSealedHeader(const std::string& path, SealedHeaderInfo& info);

// Enciphers sourcePath into a format-2 container at outputPath, by way of a
// temporary file beside it that takes the final name only when complete.
// replace: whether a file already under outputPath may be replaced. Before
// anything is written: PasswordError (empty or above 255 bytes),
// TextEncodingError, FileNameError (a name no reader would restore),
// ParameterError, SameFileError. result.size is the container's size.
SealedResult EncryptSealed(const std::string& sourcePath, const std::string& outputPath, const std::string& password,
                           const SealOptions& options, bool replace, const ProgressCallback& progress = {});

// Derives the key and opens the name block: result.name and, for a file,
// result.size (the plaintext size). Writes nothing.
SealedResult ProbeSealed(const std::string& path, const std::string& password);

// Restores the file. targetPath "" : beside the container under the stored
// name. The bytes go to a temporary file beside the target that takes its
// name only after the last chunk has verified; on any failure it is removed
// and nothing else changes. replace as for EncryptSealed; without it a taken
// name gives TargetExistsError before anything is written.
SealedResult DecryptSealed(const std::string& path, const std::string& password, const std::string& targetPath,
                           bool replace, const ProgressCallback& progress = {});

// Restores the file's container into out (a pipe), chunk by chunk as each
// verifies; result.size is the bytes passed on.
SealedResult DecryptSealedTo(const std::string& path, const std::string& password, ByteSink& out,
                             const ProgressCallback& progress = {});

// The stream forms, for pipes. SealStream writes a plain container (no stub);
// OpenStream passes each chunk's plaintext on only after its tag verified, so
// a failure can come after some bytes went out.
SealedResult SealStream(ByteSource& plain, ByteSink& out, const std::string& password, const std::string& storedName,
                        int logN, const ProgressCallback& progress = {});
SealedResult OpenStream(ByteSource& sealed, ByteSink& out, const std::string& password,
                        const ProgressCallback& progress = {});

}  // namespace kagiroku
