// Format 2, the sealed container: scrypt and AES-256-GCM in authenticated
// chunks (docs/FORMAT.md). Writing, probing and restoring, over files and
// over byte streams.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ByteStream.h"
#include "engine/core/Progress.h"
#include "engine/files/BinaryFile.h"
#include "engine/format/ContainerLayout.h"
#include "engine/format/Result.h"

namespace kagiroku {

// What the clear header says; nothing of it needs the password.
struct SealedHeaderInfo {
    int version = 0;
    int flags = 0;
    int logN = 0, r = 0, p = 0;
    bool executable = false;
    int64_t plainSize = -1;  // computed from the file's size; -1 for a stream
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
// key: Ok, NotContainer, or the refusals before the key (NewerVersion,
// UnsupportedParameters, HeaderDamaged, Damaged) with the damaged field or
// the offsets.
EngineResult ReadSealedHeader(const std::string& path, SealedHeaderInfo& info);

// Enciphers source (through its open handle when it has one, InputFile)
// into a format-2 container at outputPath, by way of a
// temporary file beside it that takes the final name only when complete.
// replace: whether a file already under outputPath may be replaced. Before
// anything is written: PasswordNotStorable, PasswordLength (empty or above
// 255 bytes), NameNotStorable, NameRefused (a name the stored-name rule
// refuses: result.nameStatus), UnsupportedParameters (also an executable
// container above KR2_LOGN_EXE_MAX), NoStubImage, OutputIsInput (the output
// is the source). result.size is the container's size.
EngineResult EncryptSealed(const InputFile& source, const std::string& outputPath, const std::string& password,
                           const SealOptions& options, bool replace, const ProgressCallback& progress = {});

// Restores the file. targetPath "" : under the stored name in folder, or
// beside the container when folder is "" too. The bytes go to a temporary
// file beside the target that takes its name only after the last chunk has
// verified; on any failure it is removed and nothing else changes. replace
// as for EncryptSealed; without it a taken name gives OutputExists before
// anything is written; OutputIsInput when the target is the container or
// passwordFile (the run's other input), replace or not.
EngineResult DecryptSealed(const std::string& path, const std::string& password, const std::string& targetPath,
                           bool replace, const ProgressCallback& progress = {}, const std::string& folder = {},
                           const std::string& passwordFile = {});

// Restores the file's container into out (a pipe), chunk by chunk as each
// verifies; result.size is the bytes passed on. Here, as for DecryptSealed
// with a targetPath and for OpenStream, the stored name is not written: one
// the stored-name rule refuses is given in result.name (raw UTF-8) with
// result.nameStatus, and is no failure.
EngineResult DecryptSealedTo(const std::string& path, const std::string& password, ByteSink& out,
                             const ProgressCallback& progress = {});

// The stream forms, for pipes. SealStream writes a plain container (no stub);
// OpenStream passes each chunk's plaintext on only after its tag verified, so
// a failure can come after some bytes went out.
EngineResult SealStream(ByteSource& plain, ByteSink& out, const std::string& password, const std::string& storedName,
                        int logN, const ProgressCallback& progress = {});
EngineResult OpenStream(ByteSource& sealed, ByteSink& out, const std::string& password,
                        const ProgressCallback& progress = {});

}  // namespace kagiroku
