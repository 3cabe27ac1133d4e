// Format 2, the sealed container: scrypt and AES-256-GCM in authenticated
// chunks (docs/FORMAT.md). Writing, probing and restoring, over files and
// over byte streams.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ByteStream.h"
#include "engine/core/Progress.h"
#include "engine/format/ContainerLayout.h"
#include "engine/format/ContainerStatus.h"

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

// The part of the clear header found damaged (the result's code is
// HeaderDamagedError). The header check value covers every field but itself,
// so a change it finds names no one field: Checksum.
enum class HeaderField { None, CutShort, Version, Checksum, NameBlockSize, NameBlock };

struct SealedResult {
    int32_t code = 0;        // 0, or a negative code of ContainerStatus.h
    int64_t size = 0;        // plaintext bytes restored or sealed; container bytes written
    int64_t damagedAt = -1;  // DamagedError: the offset in the file of the chunk that failed
                             // (TrailingData: of the first byte after the last chunk)
    Damage damage = Damage::None;
    std::string name;        // the stored name (platform text) once it has been read
    std::string outputPath;  // the file written, when one was
    // DamagedError: the offset in the file where the container's data ended,
    // -1 when the reader stopped before the end; and the offset up to which
    // every chunk verified, -1 when it was refused before any key (cut short
    // before the first chunk's tag). size is then the plaintext bytes passed
    // on (0 for a restored file, which is removed).
    int64_t dataEnd = -1;
    int64_t verifiedEnd = -1;
    HeaderField headerField = HeaderField::None;  // HeaderDamagedError: where
    int nameStatus = 0;                           // FileNameError: the KrNameStatus of the stored name, when read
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
// The clear header of a format-2 container, and every check that needs no
// key: 0, NotContainer, or the refusals before the key (NewerFormatError,
// ParameterError, HeaderDamagedError, DamagedError); detail, when given,
// receives the whole result (the damaged field, the offsets).
int32_t ReadSealedHeader(const std::string& path, SealedHeaderInfo& info, SealedResult* detail = nullptr);

// Enciphers sourcePath into a format-2 container at outputPath, by way of a
// temporary file beside it that takes the final name only when complete.
// replace: whether a file already under outputPath may be replaced. Before
// anything is written: PasswordError (empty or above 255 bytes),
// TextEncodingError, FileNameError (a name the stored-name rule refuses:
// result.nameStatus), ParameterError (also an executable container above
// KR2_LOGN_EXE_MAX), SameFileError. result.size is the container's size.
SealedResult EncryptSealed(const std::string& sourcePath, const std::string& outputPath, const std::string& password,
                           const SealOptions& options, bool replace, const ProgressCallback& progress = {});

// Restores the file. targetPath "" : under the stored name in folder, or
// beside the container when folder is "" too. The bytes go to a temporary
// file beside the target that takes its name only after the last chunk has
// verified; on any failure it is removed and nothing else changes. replace
// as for EncryptSealed; without it a taken name gives TargetExistsError
// before anything is written.
SealedResult DecryptSealed(const std::string& path, const std::string& password, const std::string& targetPath,
                           bool replace, const ProgressCallback& progress = {}, const std::string& folder = {});

// Restores the file's container into out (a pipe), chunk by chunk as each
// verifies; result.size is the bytes passed on. Here, as for DecryptSealed
// with a targetPath and for OpenStream, the stored name is not written: one
// the stored-name rule refuses is given in result.name (raw UTF-8) with
// result.nameStatus, and is no failure.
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
