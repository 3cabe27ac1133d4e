// The command line's catalogue: outcomes, file failures and the LHA
// library's results in English.
#include "cli/Messages.h"

#include <cstdio>

namespace kagiroku {
namespace cli {

namespace {

std::string At(int64_t offset) { return offset >= 0 ? " at byte " + std::to_string(offset) : std::string(); }

std::string OperationWord(IoOperation operation) {
    switch (operation) {
    case IoOperation::Open: return "opening";
    case IoOperation::Create: return "creating";
    case IoOperation::Read: return "reading";
    case IoOperation::Write: return "writing";
    case IoOperation::Seek: return "reading";
    case IoOperation::Measure: return "measuring";
    case IoOperation::Close: return "closing";
    case IoOperation::Rename: return "renaming onto";
    case IoOperation::Remove: return "removing";
    case IoOperation::Unknown: break;
    }
    return "working on";
}

std::string IoHint(int32_t code) {
    switch (code) {
    case IoFileNotFound: return "check the name and the folder";
    case IoAccessDenied: return "check the file's and the folder's permissions";
    case IoReadBeyondEnd:
    case IoNegativeSeek: return "the file is shorter than its header says: cut short, or no container";
    case IoDiskFull: return "free some space and try again; nothing was left behind";
    case IoFileTooLarge: return "format 1 holds files below 2 GiB; format 2 (the default) has no such limit";
    case IoFileExists: return "a file of that name appeared meanwhile; it was kept";
    case IoNamesTaken:
        return "every fresh temporary name tried in that folder was taken by someone else as it was made";
    default: return "";
    }
}

std::string HeaderDamageText(HeaderPart part) {
    switch (part) {
    case HeaderPart::CutShort: return "the header is cut short";
    case HeaderPart::Version: return "the header is damaged (its version byte)";
    case HeaderPart::NameBlockSize: return "the header is damaged (its name block size)";
    case HeaderPart::NameBlock: return "the name block is damaged (the password is right)";
    default: return "the header is damaged (its check value does not match)";
    }
}

// A cut short container: where its data ends, and how far it verified.
std::string CutShortText(const Outcome& outcome) {
    const std::string at = std::to_string(outcome.offset);
    std::string text = "the container is cut short: its data ends at byte " + std::to_string(outcome.dataEnd);
    if (outcome.verifiedEnd > outcome.offset)
        text += ", after a whole chunk that verified but is not the last";
    else if (outcome.dataEnd <= outcome.offset)
        text += ", where a chunk should start";
    else
        text += ", inside the chunk at byte " + at;
    if (outcome.verifiedEnd >= 0 && outcome.verifiedEnd <= outcome.offset)
        text += "; verified up to byte " + std::to_string(outcome.verifiedEnd);
    return text;
}

std::string DamagedText(const Outcome& outcome) {
    std::string text = "the container was changed or damaged" + At(outcome.offset);
    // The final piece may have been cut rather than changed: where the data
    // ends lets the reader judge.
    if (outcome.dataEnd >= 0) text += " (its data ends at byte " + std::to_string(outcome.dataEnd) + ")";
    return text;
}

// What became of the output of a run that found damage.
std::string DamageHint(const Outcome& outcome) {
    if (outcome.toStream && outcome.size > 0)
        return std::to_string(outcome.size) +
               " verified bytes were written to standard output before the failure; the rest was not";
    if (outcome.toStream) return "nothing was written to standard output";
    return "nothing was restored";
}

Failure Make(const std::string& message, const std::string& hint, int status = ExitFailure) {
    return Failure{message, hint, status};
}

}  // namespace

std::string NameFaultText(NameFault fault) {
    switch (fault) {
    case NameFault::Empty: return "the name is empty";
    case NameFault::TooLong: return "the name is longer than a file name may be here (255 bytes)";
    case NameFault::Encoding: return "the name is not valid UTF-8";
    case NameFault::Dots: return "the name is \".\" or \"..\"";
    case NameFault::Separator: return "the name holds \"/\", \"\\\" or \":\"";
    case NameFault::Control: return "the name holds a control character";
    case NameFault::Bidi: return "the name holds a character that reorders the text around it";
    case NameFault::Bom: return "the name holds a byte order mark";
    case NameFault::Trailing: return "the name ends in a dot or a space, which Windows drops";
    case NameFault::Device: return "the name is a Windows device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$)";
    default: return "the name is unsafe";
    }
}

const char* const Format1CheckNote =
    "format 1 authenticates nothing: the password and the file's length were checked, not the data";

std::string IoReason(int32_t code) {
    switch (code) {
    case IoFileNotFound: return "no such file or folder";
    case IoInvalidName: return "invalid file name";
    case IoTooManyOpenFiles: return "too many open files";
    case IoAccessDenied: return "permission denied";
    case IoReadBeyondEnd: return "the file ends before its header says it does";
    case IoNamesTaken: return "no temporary file could be made";
    case IoNegativeSeek: return "the file is too short";
    case IoDiskFull: return "the disk is full";
    case IoFileTooLarge: return "the file is too large";
    case IoFileExists: return "a file of that name exists";
    case IoFileNotOpen: return "the file is not open";
    default: break;
    }
    return "system error " + std::to_string(code);
}

Failure ExplainIo(const IoFailure& failure, const std::string& subject) {
    const std::string& file = failure.file.empty() ? subject : failure.file;
    return Make(OperationWord(failure.operation) + " " + file + ": " + IoReason(failure.code), IoHint(failure.code));
}

Failure Explain(const Outcome& outcome, const std::string& subject) {
    const std::string& file = subject;
    const std::string nothing = "; nothing was written";
    switch (outcome.status) {
    case Status::Success: break;
    case Status::WrongPassword:
        return Make(file + ": wrong password", "check the password (its case and keyboard layout) and try again",
                    ExitWrongPassword);
    case Status::HeaderDamaged:
        return Make(file + ": " + HeaderDamageText(outcome.headerPart), DamageHint(outcome), ExitDamaged);
    case Status::Damaged: return Make(file + ": " + DamagedText(outcome), DamageHint(outcome), ExitDamaged);
    case Status::CutShort: return Make(file + ": " + CutShortText(outcome), DamageHint(outcome), ExitDamaged);
    case Status::TrailingData:
        return Make(file + ": trailing data" + At(outcome.offset) + ", after the container's last chunk",
                    DamageHint(outcome), ExitDamaged);
    case Status::LengthMismatch:
        return Make(file + ": the file's length does not fit its header" + nothing,
                    "the container is cut short or damaged; copy it again", ExitDamaged);
    case Status::UnsafeStoredName:
        if (outcome.nameFault != NameFault::None)
            return Make(
                file + ": unsafe stored name \"" + outcome.storedName + "\": " + NameFaultText(outcome.nameFault),
                "decrypt it under a name of your own with -o PATH", ExitDamaged);
        return Make(file + ": the stored file name is missing or unsafe to restore" + nothing,
                    "a container made by kagiroku never holds such a name; do not trust this one", ExitDamaged);
    case Status::NewerVersion:
        return Make(file + ": made by a newer version of kagiroku", "update kagiroku to open it");
    case Status::UnsupportedParameters:
        return Make(file + ": the key derivation's parameters are outside what this kagiroku accepts",
                    "made by another program, or damaged");
    case Status::NotContainer: return Make(file + ": not a container", "give a file that 'kagiroku encrypt' made");
    case Status::NotContainerProgram:
        return Make(file + ": not a container: an .exe whose last two bytes are no stub size",
                    "an ordinary program, or a self-decrypting container that was cut short");
    case Status::NameNotStorable:
        return Make(file + ": the name cannot be kept by this container format" + nothing,
                    "format 1 keeps names in Shift-JIS (CP932); use format 2 (the default), or rename the file");
    case Status::PasswordNotStorable:
        return Make("the password holds characters that this container format cannot keep",
                    "format 1 keeps passwords in Shift-JIS (CP932); use format 2 (the default)");
    case Status::PasswordLength: return Make("the password is empty or longer than 255 bytes", "");
    case Status::OutputExists: return Make(outcome.output + ": file exists", "add --force to replace it");
    case Status::OutputIsInput:
        return Make(file + ": the output would replace one of the run's own inputs", "choose another name with -o");
    case Status::EmptySource:
        return Make(file + ": the source is empty" + nothing, "format 1 cannot hold an empty file; use format 2");
    case Status::NoStubImage:
        return Make("this kagiroku has no self-decrypting stub image built in", "encrypt without --exe");
    case Status::FileTooLarge:
        return Make(file + ": too large for format 1" + nothing,
                    "format 1 holds files below 2 GiB; format 2 (the default) has no such limit");
    case Status::OutOfMemory:
        return Make(file + ": the key derivation's working memory could not be had",
                    "close other programs, or use a smaller --kdf-cost when encrypting");
    case Status::CompressFailed: return Make(file + ": compression failed", LhaFailureHint(outcome.lha, false));
    case Status::Unsupported:
        return Make(file + ": format 1 cannot go through a pipe", "leave out -o, or use format 2 (the default)");
    case Status::PasswordUncheckable:
        return Make(file + ": this password cannot be checked without decrypting",
                    "decrypt the container to find out whether it opens");
    case Status::Cancelled: return Make("interrupted; nothing was written", "", ExitInterrupted);
    case Status::IoFailure: return ExplainIo(outcome.io, subject);
    case Status::Failed: break;
    }
    return Make(file + ": failed", "");
}

std::string LhaFailureHint(const LhaCommandResult& result, bool extracting) {
    switch (result.outcome) {
    case LhaOutcome::Unavailable: return "the LHA library cannot be loaded";
    case LhaOutcome::DiskFull:
        return extracting ? "the disk is full; members extracted before it are whole, the rest were not written"
                          : "the disk is full; no archive was made";
    case LhaOutcome::CannotWrite:
        return extracting ? "the files could not be written in the archive's folder (is it read-only?)"
                          : "the archive could not be written beside the source (is the folder read-only?)";
    case LhaOutcome::KeptExisting: return "files that exist are kept; add --force to replace them";
    case LhaOutcome::SkippedUnsafe:
        return "members with unsafe names, or named like the archive itself, were skipped; the others were extracted";
    case LhaOutcome::Damaged: return "the archive is damaged, or no LHA archive";
    case LhaOutcome::NoRoom: {
        std::string names;
        for (const LhaMemberNote& note : result.notes)
            if (LhaOutcomeOf(note.code) == LhaOutcome::NoRoom) names += (names.empty() ? "" : ", ") + note.name;
        return "larger than the disk's free space, not begun: " + (names.empty() ? "some members" : names) +
               "; the other members were extracted";
    }
    case LhaOutcome::NamesTaken:
        return "every fresh temporary name tried was taken by someone else as it was made; nothing was written";
    default: break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(result.code));
    return std::string("the LHA library could not ") + (extracting ? "extract the archive" : "make the archive") +
           (result.code > 0 ? std::string(" (result ") + code + ")" : std::string());
}

}  // namespace cli
}  // namespace kagiroku
