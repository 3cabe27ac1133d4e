// What every reader and writer of both container formats answers: one status,
// each value with one meaning whichever way the run goes, and where it applies.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/IoError.h"

namespace kagiroku {

enum class EngineStatus {
    Ok,
    // Refused before anything is written, from what the writer was given.
    PasswordNotStorable,  // the password is no text the format keeps (also when reading)
    PasswordLength,       // the password is empty or longer than the format keeps
    NameNotStorable,      // the name to store is no text the format keeps
    NameRefused,          // the name to store breaks the stored-name rule (nameStatus: why, when known)
    NoStubImage,          // this program carries no stub image, or one too large for its size field
    EmptySource,          // format 1 keeps no empty file
    FileTooLarge,         // the container would pass the format's size limit (format 1: 2 GiB)
    OutputExists,         // outputPath is taken and may not be replaced
    OutputIsInput,        // the output would be one of the run's inputs (input: which)
    // Found by a reader.
    NotContainer,           // no container at all
    WrongPassword,          // the password is not the container's
    LengthMismatch,         // format 1: the file's length fits neither its trailer nor its header
    EndDamaged,             // format 1: the password opens the check value, the length byte differs
    HeaderDamaged,          // format 2: the clear header or the name block (headerField: which)
    Damaged,                // format 2: the chunks (damage, offset, dataEnd, verifiedEnd)
    NewerVersion,           // a version or flag this program does not know
    UnsupportedParameters,  // scrypt parameters outside the accepted range (also when writing)
    OutOfMemory,            // scrypt's working memory cannot be had (either way)
    UnsafeStoredName,       // the stored name is missing, or no plain name here (nameStatus: why, when known)
    // A self-decrypting program read from a stream, whose end its own headers
    // judge as a file's would be: cut short, bytes appended or a changed
    // trailer (damage; offset: where; appended: how many bytes).
    ExecutableEnd,
};

// How the chunks are damaged (Damaged): the data ends early, bytes follow
// its end, or a piece does not open.
enum class DamageKind { None, CutShort, BytesAppended, Changed };

// The part of the clear header found damaged (HeaderDamaged). The header
// check value covers every field but itself, so a change it finds names no
// one field: Checksum.
enum class HeaderField { None, CutShort, Version, Checksum, NameBlockSize, NameBlock };

// Which of a run's inputs a refusal concerns.
enum class RunInput { None, Source, PasswordFile, Container, RestoredArchive };

// A failed file operation returned as a value: the system's code (IoError.h),
// the file and the operation.
struct SystemError {
    int32_t code = 0;
    std::string path;
    IoOperation operation = IoOperation::Unknown;
};

struct EngineResult {
    EngineStatus status = EngineStatus::Ok;
    // Ok: container bytes written, or plaintext bytes restored; a failure
    // into a sink: the verified plaintext bytes passed on before it.
    int64_t size = 0;
    // Damaged: the offset in the file of the piece that failed (BytesAppended:
    // of the first byte after the last chunk).
    int64_t offset = -1;
    // Damaged: where the container's data ended, -1 when the reader stopped
    // before the end; and how far every chunk verified, -1 when it was
    // refused before any key.
    int64_t dataEnd = -1;
    int64_t verifiedEnd = -1;
    int64_t appended = 0;  // ExecutableEnd, BytesAppended: how many bytes follow the trailer
    DamageKind damage = DamageKind::None;
    HeaderField headerField = HeaderField::None;
    int nameStatus = 0;  // NameRefused, UnsafeStoredName: the KrNameStatus (StoredName.h), when known
    RunInput input = RunInput::None;
    SystemError system;       // a file failure returned as a value
    bool executable = false;  // format 1's test mode: the container is the executable variant
    std::string name;         // the stored name (platform text) once it has been read
    std::string outputPath;   // the file written, when one was (OutputExists: the name that is taken)

    bool Ok() const { return status == EngineStatus::Ok; }
};

// A result that is only a status.
inline EngineResult Refused(EngineStatus status) {
    EngineResult result;
    result.status = status;
    return result;
}

}  // namespace kagiroku
