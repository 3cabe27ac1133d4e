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
    default: return "";
    }
}

Failure Make(const std::string& message, const std::string& hint, int status = ExitFailure) {
    return Failure{message, hint, status};
}

}  // namespace

const char* const Format1CheckNote =
    "format 1 authenticates nothing: the password and the file's length were checked, not the data";

std::string IoReason(int32_t code) {
    switch (code) {
    case IoFileNotFound: return "no such file or folder";
    case IoInvalidName: return "invalid file name";
    case IoTooManyOpenFiles: return "too many open files";
    case IoAccessDenied: return "permission denied";
    case IoReadBeyondEnd: return "the file ends before its header says it does";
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
    case Status::WrongPasswordOrHeader:
        return Make(file + ": wrong password, or the container's header is damaged",
                    "check the password and try again; a container whose header is damaged cannot be opened",
                    ExitWrongPassword);
    case Status::Damaged:
        return Make(file + ": the container was changed or damaged" + At(outcome.offset) + nothing,
                    "the container cannot be trusted as it is; use another copy", ExitDamaged);
    case Status::CutShort:
        return Make(file + ": the container is cut short" + At(outcome.offset) + nothing,
                    "the copy is incomplete; copy the container again", ExitDamaged);
    case Status::TrailingData:
        return Make(file + ": data follows the container's end" + At(outcome.offset) + nothing,
                    "something was appended to the container; use another copy", ExitDamaged);
    case Status::LengthMismatch:
        return Make(file + ": the file's length does not fit its header" + nothing,
                    "the container is cut short or damaged; copy it again", ExitDamaged);
    case Status::UnsafeStoredName:
        return Make(file + ": the stored file name is missing or unsafe to restore" + nothing,
                    "a container made by kagiroku never holds such a name; do not trust this one", ExitDamaged);
    case Status::NewerVersion:
        return Make(file + ": made by a newer version of kagiroku", "update kagiroku to open it");
    case Status::UnsupportedParameters:
        return Make(file + ": the key derivation's parameters are outside what this kagiroku accepts",
                    "made by another program, or damaged");
    case Status::NotContainer:
        return Make(file + ": not a kagiroku container", "give a file that 'kagiroku encrypt' made");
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
    default: break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(result.code));
    return std::string("the LHA library could not ") + (extracting ? "extract the archive" : "make the archive") +
           (result.code > 0 ? std::string(" (result ") + code + ")" : std::string());
}

}  // namespace cli
}  // namespace kagiroku
