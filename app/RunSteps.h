// Run steps: the file work of one encryption or decryption, with plain
// arguments, beneath the container service (Containers.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Containers.h"
#include "archiver/Archiver.h"
#include "engine/format/ContainerLayout.h"
#include "engine/format/Result.h"

namespace kagiroku {

// Encryption, in this order:
//  1. compress first: the archive is made in the output's folder, where the
//     run must write anyway, never beside a source that may be read-only,
//     and holds the source under its own name. With our LHA library it is a
//     new file that never has a name (Linux; elsewhere a fresh one, deleted
//     by handle), written by handle from the source opened at the start
//     ("u -h<archive> -i<source> ..."). A library that takes names only
//     writes "<source name>.lzh" into a new owner-only folder of the run's
//     ("~kagiroku-" + 8 random hex digits), made and emptied through the
//     output folder's handle and its own. No file that existed before the
//     run is touched, whatever the source's own extension. A failed command
//     ends the run (CompressFailed), nothing else is done.
//  2. write the container in one pass (EncryptContainer for format 1,
//     EncryptSealed for format 2): stub image from memory, header, body,
//     trailer, into a temporary file beside the output that is renamed onto
//     it only when complete and removed on every failure.
//  3. Only when the container was written: the user's source file goes
//     (delete source), after the container is on disk, and only when it is
//     still the very file that was read, unchanged: the same file (device and
//     inode, volume and file index, taken through a descriptor held open from
//     before the first read), with the same size and last-write time from
//     then until the deletion. Otherwise it stays, and sourceKept says why;
//     the run has still succeeded.
// The archive (and a private folder) goes on every way out (success, failure
// and IoError): it holds only what this run made. The engine reads the
// source and the archive through their handles, never their names again.
// Every refusal is an outcome (FromEngine); IoError and Cancelled (thrown by
// progress) propagate unchanged.
struct EncryptOptions {
    bool makeExecutable = false;
    bool compressFirst = false;
    bool deleteSource = false;
    int format = SealedFormat;       // OriginalFormat or SealedFormat
    int kdfCost = KR2_LOGN_DEFAULT;  // format 2: scrypt's N = 2^kdfCost
    bool replaceExisting = true;     // an existing output may be replaced
    std::string storedName;          // format 2: the name to store; "" : the source's own
};

// owner: window handle for the LHA library (null without a window). The
// outcome's status is Success, CompressFailed (lha: what the library said)
// or the engine's refusal; on success sourceDeleted and sourceKept tell what
// became of the source, which is never deleted when it is the output itself.
Outcome RunEncryption(const std::string& source, const std::string& output, const std::string& password,
                      const EncryptOptions& options, void* owner, const RunProgress& progress = {});

// Decryption: the stored file is restored beside the container (both
// formats, recognised by content) into a temporary file, renamed into place
// after the last byte (format 2: after the last chunk verified). A file of
// the stored name is replaced only with replaceExisting; otherwise the run
// ends with OutputExists and output naming that file, before anything is
// written. With extract and a restored name whose extension is ".lzh" in
// any letter case, the LHA command "e <restored> <its full folder + separator>"
// follows (ExtractRestored, Containers.h); the library never replaces an existing member silently: with a
// window handle it asks the user, without one it keeps the file and fails.
// replaceExtracted adds the switch "-o" (replace without asking). A member
// never replaces one of the run's inputs, with "-o" too: the restored archive
// (the library keeps it), the container and otherInputs (each passed as
// "-k<file>"); such a member is skipped (LhaOutcome::SkippedUnsafe). A
// Cancelled from progress while extracting ends the extraction only: the
// restored file stays, and the outcome's extract is ExtractStatus::Cancelled.
struct DecryptOptions {
    bool extract = false;
    bool replaceExisting = false;
    bool replaceExtracted = false;
    int knownFormat = 0;                   // the container's format when the caller knows it; 0: recognise it here
    std::string target;                    // restore to this path; "" under the stored name
    std::string folder;                    // ... in this folder; "" beside the container
    std::vector<std::string> otherInputs;  // files the run read besides the container (a password file)
};

// A run's progress as the engine's callback for one stage; empty when progress is.
ProgressCallback ForStage(const RunProgress& progress, RunStage stage);

// The outcome carries the container's format and the run's inputs (the
// container and otherInputs), which no extracted member may replace.
Outcome RunDecryption(const std::string& container, const std::string& password, const DecryptOptions& options,
                      void* owner, const RunProgress& progress = {});

// The one place where an engine result becomes an outcome: its status, where
// damage lies, the stored name's fault, the stored name and the file written.
void FromEngine(const EngineResult& result, Outcome& outcome);

}  // namespace kagiroku
