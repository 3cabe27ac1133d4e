// Run steps: the file work of one encryption or decryption, with plain
// arguments, shared by the window's run command and the command line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "archiver/Archiver.h"
#include "engine/ContainerLayout.h"
#include "engine/SealedContainer.h"

namespace kagiroku {

// The steps of a run that report how far they are: compressing the source and
// enciphering the body temp file and writing it into the container
// (encryption), restoring the stored file and extracting it (decryption).
enum class RunStage { Enciphering, Writing, Restoring, Compressing, Extracting };

// Called from a run's long steps with the stage, the bytes done so far and the
// stage's total; never changes a result, but may stop the run by throwing
// (Cancelled): what the step was writing is removed first. May be empty.
using RunProgress = std::function<void(RunStage stage, int64_t done, int64_t total)>;

// Encryption, in this order:
//  1. compress first: make a new, uniquely named folder beside the source
//     ("~kagiroku-" + 8 hex digits), and run the LHA command
//     "u <folder>/<source name>.lzh <source>" into it. The archive is thus
//     stored under the source's name with ".lzh", and no file that existed
//     before the run is touched, whatever the source's own extension.
//     A failed command ends the run (CompressFailed), nothing else is done.
//  2. EncryptBody(file to encrypt, body temp, password); body temp = output
//     with its extension changed to ".~@@".
//  3. executable: ExtractResourceToFile(stub temp, "DAT1").
//  4. WriteContainer(stub temp or "", body temp, output, file to encrypt,
//     password).
//  5. Only when the container was written: delete the body temp and the stub
//     temp, and (delete source) the user's source file.
// Any step that gives 0 or less ends the run as Failed and leaves the body
// temp, the stub temp and a partial container on disk.
// The compress folder and the archive in it are removed on every way out
// (success, failure and IoError): they hold only what this run made.
// IoError from a step propagates unchanged.
//
// Format 2 replaces steps 2 to 4 with EncryptSealed (engine/SealedContainer.h):
// one pass into a temporary file beside the output, renamed onto it only when
// complete, and removed on every failure.
struct EncryptOptions {
    bool makeExecutable = false;
    bool compressFirst = false;
    bool deleteSource = false;
    int format = 1;                    // 1: the original container; 2: sealed
    int kdfCost = KR2_LOGN_DEFAULT;    // format 2: scrypt's N = 2^kdfCost
    bool replaceExisting = true;       // format 2: an existing output may be replaced
};

enum class EncryptStatus { CompressFailed, Failed, Succeeded };

struct EncryptResult {
    EncryptStatus status = EncryptStatus::Failed;
    int64_t size = 0;            // the container's size on success, or a negative code
    bool sourceDeleted = false;  // delete source asked and the file is gone
    LhaCommandResult compress;   // compress first: what became of the "u" command
};

// stubTemp: the stub temp file's full name, normally
// StubTempPath(ProgramPath()) (engine/Container.h, engine/FileNames.h); used
// only for an executable container. owner: window handle for the LHA library
// (null without a window). A negative size in a Failed result is the engine's
// code (TextEncodingError, SameFileError); 0 means an empty source or stub.
// The source is never deleted when it is the output file itself.
EncryptResult RunEncryption(const std::string& source, const std::string& output,
                          const std::string& password, const EncryptOptions& options,
                          const std::string& stubTemp, void* owner,
                          const RunProgress& progress = {});

// Decryption: DecryptContainer(container, password) restores the stored file
// beside the container (replacing a file of that name, as the container
// format's reader does). With extract and a restored name whose extension is
// ".lzh" in any letter case, the LHA command "e <restored> <its full folder + separator>"
// follows; the library never replaces an existing file silently: with a
// window handle it asks the user, without one it keeps the file and fails.
// replaceExisting adds the switch "-o" (replace without asking).
//
// A format-2 container (recognised by its content) is restored by
// DecryptSealed: into a temporary file, renamed into place after the last
// chunk verified; without replaceExisting an existing file of the stored name
// stays and IoError(IoFileExists) is raised.
struct DecryptOptions {
    bool extract = false;
    bool replaceExisting = false;
};

enum class ExtractStatus { NotRun, Extracted, Failed };

struct DecryptResult {
    int64_t code = 0;       // restored size (>= 0) or a container result code (< 0)
    int format = 1;         // the container's format
    int64_t damagedAt = -1; // format 2, DamagedError: the offset of the damage
    Damage damage = Damage::None;  // ... and its kind
    std::string restored;   // full name of the restored file; empty when code < 0
    ExtractStatus extract = ExtractStatus::NotRun;
    LhaCommandResult extraction;  // what became of the "e" command, when it ran
};

DecryptResult RunDecryption(const std::string& container, const std::string& password,
                          const DecryptOptions& options, void* owner,
                          const RunProgress& progress = {});

// True when the name's extension, lower-cased, is ".lzh".
bool IsLzhName(const std::string& name);

// The password's length as the container counts it (bytes of its CP932 form;
// on Windows simply its length).
int PasswordByteLength(const std::string& password);

}  // namespace kagiroku
