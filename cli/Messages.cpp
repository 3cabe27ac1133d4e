// The command line's catalogue: outcomes, file failures and the LHA
// library's results in English.
#include "cli/Messages.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <system_error>

#include "engine/core/CryptoError.h"
#include "engine/core/Progress.h"

namespace kagiroku {
namespace cli {

namespace {

// Gives " at byte N" for a known offset and an empty string for a negative one, so callers pass -1
// when no place is known and the phrase drops out of the sentence. Offset 0 is a real position:
// At(0) gives " at byte 0", At(-1) gives "".
std::string At(int64_t offset) { return offset >= 0 ? " at byte " + std::to_string(offset) : std::string(); }

// Gives the verb that ExplainIo puts before the file name. A failed seek is worded as reading, and
// a rename reads "renaming onto" followed by the file.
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
    // Reached for Unknown and for any value the switch has no case for. Those values break out of
    // the switch or miss it entirely.
    return "working on";
}

// Gives the second line of advice for an I/O code. The empty string for unlisted codes becomes an
// empty hint in the Failure. A read past the end and a negative seek share one hint, since both
// mean the file is shorter than its header claims.
std::string IoHint(int32_t code) {
    switch (code) {
    case IoFileNotFound: return "check the name and the folder";
    case IoAccessDenied: return "check the file's and the folder's permissions";
    case IoReadBeyondEnd:
    case IoNegativeSeek: return "the file is shorter than its header says: cut short, or no container";
    case IoDiskFull: return "free some space and try again; nothing was left behind";
    case IoFileTooLarge: return "the limit on a file's size (ulimit -f) or the file system's stopped it";
    case IoNameTooLong: return "give a shorter name, or a folder nearer the root";
    case IoFileExists: return "a file of that name appeared meanwhile; it was kept";
    case IoNamesTaken:
        return "every fresh temporary name tried in that folder was taken by someone else as it was made";
    default: return "";
    }
}

// Picks the wording from the part of the header that failed. Every part without its own case,
// including the check value, gets the check-value wording. Only the name-block case says the
// password is right.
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
    // The chunk's offset as text, used only by the "inside the chunk" branch.
    const std::string at = std::to_string(outcome.offset);
    std::string text = "the container is cut short: its data ends at byte " + std::to_string(outcome.dataEnd);
    // The branches are tried in order, so a verified end past the chunk start wins whatever
    // dataEnd is. With offset 4096, dataEnd 5000 and verifiedEnd 4096: the first test fails (4096
    // > 4096 is false), the second fails (5000 <= 4096 is false), and the text says "inside the
    // chunk at byte 4096".
    if (outcome.verifiedEnd > outcome.offset)
        text += ", after a whole chunk that verified but is not the last";
    else if (outcome.dataEnd <= outcome.offset)
        text += ", where a chunk should start";
    else
        text += ", inside the chunk at byte " + at;
    // Verified progress is added only when it is known (not negative) and does not pass the chunk
    // start. Past that point the first branch has already said a whole chunk verified. Continuing
    // the example, this adds "; verified up to byte 4096".
    if (outcome.verifiedEnd >= 0 && outcome.verifiedEnd <= outcome.offset)
        text += "; verified up to byte " + std::to_string(outcome.verifiedEnd);
    return text;
}

// At drops the place when the offset is negative, leaving "the container was changed or damaged"
// alone.
std::string DamagedText(const Outcome& outcome) {
    std::string text = "the container was changed or damaged" + At(outcome.offset);
    // The final piece may have been cut rather than changed: where the data
    // ends lets the reader judge.
    if (outcome.dataEnd >= 0) text += " (its data ends at byte " + std::to_string(outcome.dataEnd) + ")";
    return text;
}

// An executable container's end, judged by its stub's own size.
std::string ExecutableEndText(const Outcome& outcome) {
    // Used by every case: the byte where the data ends, where the bytes were appended, or where
    // the change was found.
    const std::string at = std::to_string(outcome.offset);
    // The end kind chooses the wording. For Appended, a count of 1 takes "byte" and any other
    // count takes "bytes", for example "3 bytes appended at byte 9000". Any kind not listed is
    // reported as a change to the stub size at the end.
    switch (outcome.endKind) {
    case EndKind::CutShort: return "cut short: the data ends at byte " + at;
    case EndKind::Appended:
        return std::to_string(outcome.appended) + (outcome.appended == 1 ? " byte" : " bytes") + " appended at byte " +
               at;
    case EndKind::StartChanged: return "changed at byte " + at + " (the container's first bytes, behind the program)";
    default: return "changed at byte " + at + " (the stub size at its end)";
    }
}

// What became of the output of a run that found damage.
std::string DamageHint(const Outcome& outcome) {
    // On a stream, bytes already sent cannot be taken back, so the count of verified bytes is
    // reported. A stream run with size 0 gets the "nothing was written" wording, and every run to
    // a file gets "nothing was restored".
    if (outcome.toStream && outcome.size > 0)
        return std::to_string(outcome.size) +
               " verified bytes were written to standard output before the failure; the rest was not";
    if (outcome.toStream) return "nothing was written to standard output";
    return "nothing was restored";
}

// The file a message is about, quoted; standard input and output are named as they are.
std::string Named(const std::string& subject) {
    // Only the three fixed phrases are compared, by value. Any other subject, a path, goes through
    // Quoted.
    return subject == StandardInput() || subject == StandardOutput() || subject == DrawingRandom() ? subject
                                                                                                   : Quoted(subject);
}

// The status defaults to ExitFailure. Usage, damage, password and interruption failures pass their
// own exit status. The fields go into the Failure in the order message, hint, status.
Failure Make(const std::string& message, const std::string& hint, int status = ExitFailure) {
    return Failure{message, hint, status};
}

}  // namespace

// Gives one sentence for each reason a name is refused. Explain uses it for a stored name found in
// a container, and NameRefused uses it for a name about to be stored. None and any unlisted fault
// fall to the plain "unsafe" wording.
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
    case NameFault::Device:
        return "the name is a Windows device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, COM¹-³, LPT¹-³, CONIN$, CONOUT$)";
    case NameFault::Reserved: return "the name holds a character Windows refuses in names (< > \" | ? *)";
    default: return "the name is unsafe";
    }
}

// Fixed text stating what a format-1 check covers: the password and the length, never the data.
const char* const Format1CheckNote =
    "format 1 authenticates nothing: the password and the file's length were checked, not the data";

// Gives the short reason that follows the colon in an I/O message. A code without a case still
// shows as "system error N", so an unmapped number is never lost. It is shared by ExplainIo,
// CannotOpen, StandardOutputFailed and CannotReadPasswordFile.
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
    case IoFileTooLarge: return "larger than this system allows here (ulimit -f?)";
    case IoNameTooLong: return "name too long";
    case IoFormatLimit: return "too large for the container's format";
    case IoFileExists: return "a file of that name exists";
    case IoFileNotOpen: return "the file is not open";
    default: break;
    }
    return "system error " + std::to_string(code);
}

// The path carried by the failure takes priority, and the caller's subject is used only when that
// path is empty. For example, a Write failure on a.bin with IoDiskFull gives "writing" plus the
// quoted name, ": the disk is full", and the hint to free some space.
Failure ExplainIo(const IoFailure& failure, const std::string& subject) {
    const std::string file = Named(failure.file.empty() ? subject : failure.file);
    return Make(OperationWord(failure.operation) + " " + file + ": " + IoReason(failure.code), IoHint(failure.code));
}

// Turns an outcome's status into a message led by the named subject, a hint and an exit status.
// Success and Failed both leave the switch and end at the generic "failed" line, so callers pass
// only outcomes that went wrong. Damage statuses exit with ExitDamaged, a wrong password with
// ExitWrongPassword, and most others keep ExitFailure.
Failure Explain(const Outcome& outcome, const std::string& subject) {
    const std::string file = Named(subject);
    // Added to the statuses where the run stops before any output is written. The damage statuses
    // leave this to DamageHint, because a stream may already hold some bytes.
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
    case Status::ExecutableEnd:
        return Make(file + ": " + ExecutableEndText(outcome) + nothing,
                    "the self-decrypting program was cut or extended on the way; copy it again", ExitDamaged);
    case Status::EndDamaged:
        return Make(file + ": the end of the container is damaged (cut or appended); the password is right" + nothing,
                    "copy the container again", ExitDamaged);
    case Status::LengthMismatch:
        return Make(file + ": the file's length does not fit its header" + nothing,
                    "the container is cut short or damaged; copy it again", ExitDamaged);
    case Status::UnsafeStoredName:
        // With no specific fault recorded, the stored name is not shown. Instead the message gives
        // the generic missing-or-unsafe wording and advises distrust.
        if (outcome.nameFault != NameFault::None)
            return Make(
                file + ": unsafe stored name " + Quoted(outcome.storedName) + ": " + NameFaultText(outcome.nameFault),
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
    // Delegates to the public OutputExists so this wording matches the check made before a run.
    case Status::OutputExists: return OutputExists(outcome.output);
    case Status::OutputIsInput:
        // Only a clash with the password file or the container gets a message naming that input,
        // led by the output path. Any other kind falls through to the subject-led generic line
        // below.
        switch (outcome.concerns) {
        case InputKind::PasswordFile:
        case InputKind::Container:
            return Make(Quoted(outcome.output) + ": the restored file would replace " +
                            (outcome.concerns == InputKind::PasswordFile ? "the password file" : "the container") +
                            ", one of the run's own inputs" + nothing,
                        "choose another name or folder with -o");
        default: break;
        }
        return Make(file + ": the output would replace one of the run's own inputs", "choose another name with -o");
    case Status::EmptySource:
        return Make(file + ": the source is empty" + nothing, "format 1 cannot hold an empty file; use format 2");
    case Status::NoStubImage:
        return Make("this kagiroku has no self-decrypting stub image built in", "encrypt without --exe");
    case Status::FileTooLarge:
        // A size limit of zero in the format's traits is taken as the format having none, so the
        // message does not blame format 1 or suggest format 2.
        if (TraitsOf(outcome.format).sizeLimit == 0) return Make(file + ": too large for a container" + nothing, "");
        return Make(file + ": too large for format 1" + nothing,
                    "format 1 holds files below 2 GiB; format 2 (the default) has no such limit");
    case Status::OutOfMemory:
        return Make(file + ": the key derivation's working memory could not be had",
                    "close other programs, or use a smaller --kdf-cost when encrypting");
    // Compression reuses the LHA hint with extracting false, so it speaks of making an archive,
    // not of extracting members.
    case Status::CompressFailed: return Make(file + ": compression failed", LhaFailureHint(outcome.lha, false));
    case Status::Unsupported:
        return Make(file + ": format 1 cannot go through a pipe",
                    "give files, not standard input or output, or use format 2 (the default)");
    case Status::PasswordUncheckable:
        return Make(file + ": this password cannot be checked without decrypting",
                    "decrypt the container to find out whether it opens");
    case Status::Cancelled: return Make("interrupted; nothing was written", "", ExitInterrupted);
    // The subject is passed on as the fallback name when the I/O failure carries no path of its
    // own.
    case Status::IoFailure: return ExplainIo(outcome.io, subject);
    case Status::Failed: break;
    }
    return Make(file + ": failed", "");
}

// Builds the same failure as Explain. Then, for the four statuses whose hint comes from
// DamageHint, it clears that hint, because those hints describe output a check never makes.
Failure ExplainCheck(const Outcome& outcome, const std::string& subject) {
    Failure failure = Explain(outcome, subject);
    // A check writes nothing, so what a run would say of its output does not apply.
    switch (outcome.status) {
    case Status::HeaderDamaged:
    case Status::Damaged:
    case Status::CutShort:
    case Status::TrailingData: failure.hint.clear(); break;
    default: break;
    }
    return failure;
}

// Only the message is used: the hint is dropped, and the newline ends the prompt line.
std::string RetryPrompt(const Failure& failure) { return failure.message + "; try again\n"; }

// The extracting flag chooses between the extract and make wording for a full disk and an
// unwritable folder. Outcomes without a case end at the generic line carrying the library's
// numeric result.
std::string LhaFailureHint(const LhaCommandResult& result, bool extracting) {
    switch (result.outcome) {
    case LhaOutcome::Unavailable: return "the LHA library cannot be loaded";
    case LhaOutcome::DiskFull:
        return extracting ? "the disk is full; members extracted before it are whole, the rest were not written"
                          : "the disk is full; no archive was made";
    case LhaOutcome::CannotWrite:
        return extracting ? "the files could not be written in the archive's folder (is it read-only?)"
                          : "the archive could not be written beside the output (is the folder read-only?)";
    case LhaOutcome::KeptExisting: return "files that exist are kept; add --force to replace them";
    case LhaOutcome::SkippedUnsafe:
        return "members with unsafe names, or named like the archive itself, were skipped; the others were extracted";
    case LhaOutcome::Damaged: return "the archive is damaged, or no LHA archive";
    // Collects only the notes whose own code maps to NoRoom. With notes a (NoRoom), b (another
    // outcome) and c (NoRoom), the list is the quoted a and c joined by ", ". With no match it
    // says "some members".
    case LhaOutcome::NoRoom: {
        std::string names;
        for (const LhaMemberNote& note : result.notes)
            if (LhaOutcomeOf(note.code) == LhaOutcome::NoRoom) names += (names.empty() ? "" : ", ") + Quoted(note.name);
        return "larger than the disk's free space, not begun: " + (names.empty() ? "some members" : names) +
               "; the other members were extracted";
    }
    case LhaOutcome::NamesTaken:
        return "every fresh temporary name tried was taken by someone else as it was made; nothing was written";
    default: break;
    }
    // 16 bytes hold "0x", the hex digits of an unsigned value and the terminator. %04X pads to at
    // least four digits, so a code of 5 prints as "0x0005".
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(result.code));
    // The numeric result is appended only when positive. Zero or a negative code leaves the bare
    // sentence.
    return std::string("the LHA library could not ") + (extracting ? "extract the archive" : "make the archive") +
           (result.code > 0 ? std::string(" (result ") + code + ")" : std::string());
}

// ---- Usage -------------------------------------------------------------------

std::string StandardInput() { return "standard input"; }

// Named compares against this same phrase, so messages about standard output leave it unquoted.
std::string StandardOutput() { return "standard output"; }

// Gives a hint with both ways of feeding standard input, a redirect or a pipe.
Failure StandardInputIsClosed() {
    return Make("standard input is closed", "give the data on standard input (< FILE, or a pipe)");
}

// Carries no hint.
Failure StandardOutputIsClosed() { return Make("cannot write to standard output: it is closed", ""); }

// Gives the reason from IoReason and no hint, since the file is the stream itself.
Failure StandardOutputFailed(int32_t code) { return Make("writing standard output: " + IoReason(code), ""); }

// An empty command points to the top-level help. HelpHint("encrypt") gives "see 'kagiroku encrypt
// --help'".
std::string HelpHint(const std::string& command) {
    return command.empty() ? "see 'kagiroku --help'" : "see 'kagiroku " + command + " --help'";
}

// An empty suggestion gives the help pointer alone. Otherwise the suggestion comes first, as in
// "did you mean --force? see 'kagiroku encrypt --help'".
std::string SuggestionHint(const std::string& suggestion, const std::string& command) {
    if (suggestion.empty()) return HelpHint(command);
    return "did you mean " + suggestion + "? " + HelpHint(command);
}

// This and the other usage failures below exit with ExitUsage, not ExitFailure.
Failure NoCommand() { return Make("no command given", HelpHint(""), ExitUsage); }

// The suggestion is checked against the top-level help only, since no command was recognised.
Failure UnknownCommand(const std::string& word, const std::string& suggestion) {
    return Make("unknown command " + Quoted(word), SuggestionHint(suggestion, ""), ExitUsage);
}

// An empty command leaves out the "for COMMAND" part, so the same builder serves options given
// with no command.
Failure UnknownOption(const std::string& shown, const std::string& command, const std::string& suggestion) {
    return Make("unknown option " + Quoted(shown) + (command.empty() ? "" : " for " + command),
                SuggestionHint(suggestion, command), ExitUsage);
}

// The owners text names the commands that do take the option. Here the option is shown as typed,
// not quoted.
Failure OptionOfOthers(const std::string& shown, const std::string& command, const std::string& owners) {
    return Make("unknown option " + shown + " for " + command,
                shown + " is an option of " + owners + "; " + HelpHint(command), ExitUsage);
}

// Explains that the option is valid somewhere, and shows where it goes: after a command word.
Failure OptionBeforeCommand(const std::string& shown) {
    return Make(
        "unknown option " + Quoted(shown),
        shown + " is an option of a command and goes after it: kagiroku COMMAND " + shown + " ...; " + HelpHint(""),
        ExitUsage);
}

// Gives the same help pointer as the other option errors, so the user sees the option's syntax.
Failure OptionNeedsValue(const std::string& shown, const std::string& command) {
    return Make("option " + shown + " needs a value", HelpHint(command), ExitUsage);
}

Failure OptionTakesNoValue(const std::string& shown, const std::string& command) {
    return Make("option " + shown + " takes no value", HelpHint(command), ExitUsage);
}

// The argument is quoted, so spaces or empty words stay visible.
Failure UnexpectedArgument(const std::string& argument, const std::string& command) {
    return Make("unexpected argument " + Quoted(argument), HelpHint(command), ExitUsage);
}

// The operand is a description such as a file role, placed after "missing".
Failure MissingOperand(const std::string& operand, const std::string& command) {
    return Make("missing " + operand, HelpHint(command), ExitUsage);
}

// Only one file is taken per run. The hint also heads off a password typed as an argument, listing
// the three ways a password is accepted.
Failure TooManyArguments(const std::string& argument) {
    return Make("too many arguments: " + Quoted(argument),
                "one file at a time; a password is never an argument (use --password-file FILE, standard input, "
                "or the prompt)",
                ExitUsage);
}

// Raised when -o has no file name to take.
Failure OutputNeedsName(const std::string& command) {
    return Make("option -o needs a file name", HelpHint(command), ExitUsage);
}

Failure InvalidNumber(const std::string& option, const std::string& value, int low, int high,
                      const std::string& command) {
    // The low and high bounds are printed as the accepted range. For example,
    // InvalidNumber("--kdf-cost", "x", 10, 20, "encrypt") names both ends.
    return Make("invalid " + option + " " + Quoted(value) + ": a number from " + std::to_string(low) + " to " +
                    std::to_string(high),
                HelpHint(command), ExitUsage);
}

// ---- Sources and outputs --------------------------------------------------------

Failure NoSuchFile(const std::string& path, const std::string& withAmpersand) {
    // "notes.&xt" typed unquoted reaches us as "notes.": the shell ran the
    // command in the background at the "&".
    if (!withAmpersand.empty())
        return Make(Quoted(path) + ": no such file",
                    "but " + Quoted(withAmpersand) +
                        " exists: an unquoted & ends the command in the shell; put the name in quotes");
    // With no ampersand candidate, the failure carries no hint.
    return Make(Quoted(path) + ": no such file", "");
}

// The hint builds a tar pipeline. Its final "-" makes encrypt read standard input, which is why
// the command also carries --name: StdinNeedsName requires a stored name for standard input.
Failure SourceIsFolder(const std::string& path, const std::string& tarName, const std::string& tarOutput) {
    return Make(Quoted(path) + ": is a folder",
                "kagiroku protects one file; make one of the folder with tar: tar -cf - " + Quoted(path) +
                    " | kagiroku encrypt --name " + Quoted(tarName) + " -o " + Quoted(tarOutput) + " -");
}

// Covers sources such as devices, sockets or pipes given by path, with no hint.
Failure NotRegularFile(const std::string& path) { return Make(Quoted(path) + ": not a regular file", ""); }

// Carries no hint, unlike SourceIsFolder, which suggests tar.
Failure IsFolder(const std::string& path) { return Make(Quoted(path) + ": is a folder", ""); }

// The hint says which format can write into a character device.
Failure OutputIsDevice(const std::string& path) {
    return Make(Quoted(path) + ": is a device, not a file",
                "format 2 writes into a character device such as /dev/null");
}

// Also reached from Explain through Status::OutputExists, so both paths read alike.
Failure OutputExists(const std::string& path) {
    return Make(Quoted(path) + ": file exists", "add --force to replace it, or give another name with -o PATH");
}

// The hint offers either creating the folder or choosing another with -o.
Failure NoSuchFolder(const std::string& folder) {
    return Make(Quoted(folder) + ": no such folder", "make the folder first, or give another one with -o");
}

// The decrypting flag chooses the -o wording. A restore names PATH, and an encryption names OUT.
Failure FolderNotWritable(const std::string& folder, bool decrypting) {
    return Make(Quoted(folder) + ": the folder is not writable",
                decrypting ? "restore elsewhere with -o PATH (a file or a folder)"
                           : "write the container elsewhere with -o OUT (a file or a folder)");
}

// Gives the same reason and hint as ExplainIo, but the verb is always "opening" and the path is
// quoted directly.
Failure CannotOpen(const std::string& path, int32_t code) {
    return Make("opening " + Quoted(path) + ": " + IoReason(code), IoHint(code));
}

// Raised when standard output leads to one of the run's inputs. The input is quoted by name.
Failure StreamIsInput(const std::string& input) {
    return Make("standard output is " + Quoted(input) + ", one of the run's own inputs; nothing was written",
                "send the output to another file");
}

// The container flag is set for encrypted output. Either way, --force is offered to write to the
// terminal anyway.
Failure OutputIsTerminal(bool container) {
    return Make(container ? "standard output is a terminal: a container is not text to show there"
                          : "standard output is a terminal: the restored file may be binary, or hold control "
                            "codes",
                "redirect it to a file or a pipe (> FILE, | COMMAND), or add --force to write it there anyway");
}

// The example name comes from the caller, so it can fit the command at hand.
Failure OutputNeedsExtension(const std::string& output, const std::string& example) {
    return Make(Quoted(output) + ": the output name needs a file name and an extension",
                "for example " + Quoted(example));
}

// This and ExeNameWithoutExe keep one rule from both sides: --exe requires the .exe ending, and
// the .exe ending without --exe is refused. Both are usage errors.
Failure ExeOutputNeedsExe(const std::string& output) {
    return Make(Quoted(output) + ": with --exe the output name must end in .exe", "", ExitUsage);
}

// A plain container named .exe would later be read as a self-decrypting program, so the name is
// refused before anything is written.
Failure ExeNameWithoutExe(const std::string& output) {
    return Make(Quoted(output) + ": a container named .exe is read as a self-decrypting program",
                "add --exe, or choose another extension", ExitUsage);
}

// The output may not take the extension kept for temporary files.
Failure TempExtension(const std::string& output) {
    return Make(Quoted(output) + ": .~@@ is the extension of the temp files", "choose another extension");
}

// The what argument names the clashing input in words, for example the password file.
Failure OutputIsInput(const std::string& output, const std::string& what) {
    return Make(Quoted(output) + ": the output would replace " + what + ", one of the run's own inputs",
                "choose another name with -o");
}

// Keeps --delete-source from removing a file this run also reads.
Failure DeleteSourceIsInput(const std::string& source, const std::string& what) {
    return Make(Quoted(source) + ": --delete-source would delete " + what + ", one of the run's own inputs",
                "encrypt without --delete-source");
}

// Used when the output path is the source path itself.
Failure OutputIsSource(const std::string& output) {
    return Make(Quoted(output) + ": the output is the source itself", "choose another name with -o");
}

// Builds the subject of a name message. It is the --name value when the name was given, otherwise
// the quoted source path. For example, with given set and name a.txt, it is "--name" plus the
// quoted a.txt.
std::string NameSubject(const std::string& source, const std::string& name, bool given) {
    return given ? "--name " + Quoted(name) : Quoted(source);
}

// Gives the Shift-JIS limit of format 1 and two ways out.
Failure NameNotShiftJis(const std::string& what) {
    return Make(what + ": the name holds characters that a format-1 container cannot keep",
                "format 1 keeps names in Shift-JIS (CP932); use format 2 (the default), or rename the file");
}

// Exits with ExitUsage because the bad name came from the command line. NameNotUtf8 keeps
// ExitFailure for a name taken from the file.
Failure GivenNameNotUtf8() {
    return Make("--name: the name is not valid UTF-8", "give the name to store in UTF-8", ExitUsage);
}

// A name taken from the file itself can be replaced with --name, or by renaming the file.
Failure NameNotUtf8(const std::string& what) {
    return Make(what + ": the name is not valid UTF-8", "give the name to store with --name, or rename the file");
}

// The given flag picks the hint. A name from --name can only be replaced with another --name, and
// a file's own name can also be renamed.
Failure NameRefused(const std::string& what, NameFault fault, bool given) {
    return Make(what + ": " + NameFaultText(fault) + "; a stored name must be the same file on every system",
                given ? "give another name with --name" : "give the name to store with --name, or rename the file");
}

// ---- Encrypting ------------------------------------------------------------------

Failure KdfCostTooHighForExe(int cost, int maxCost) {
    // The maxCost value is printed twice, as the exponent and as the suggested --kdf-cost value.
    return Make("--kdf-cost " + std::to_string(cost) + ": a self-decrypting program asks at most 2^" +
                    std::to_string(maxCost) + " (512 MiB) of Windows",
                "a 32-bit Windows may not find 1 GiB in one piece; use --kdf-cost " + std::to_string(maxCost) +
                    " or less, or leave out -x",
                ExitUsage);
}

std::string KdfCostCheap(int cost, long perSecond, int defaultCost, double defaultSeconds) {
    // The default's rate: guesses a second, or seconds a guess when it allows less than one.
    char rate[48];
    // With defaultSeconds 0.25, this prints "about 4.0 guesses a second". With 2.5 it prints "one
    // guess every 2.5 s". Exactly 1 still takes the first form, and zero or negative takes the
    // second.
    if (defaultSeconds > 0 && defaultSeconds <= 1)
        std::snprintf(rate, sizeof rate, "about %.1f guesses a second", 1 / defaultSeconds);
    else
        std::snprintf(rate, sizeof rate, "one guess every %.1f s", defaultSeconds);
    // The perSecond count comes from the caller, placed beside the default cost and its rate for
    // comparison.
    return "--kdf-cost " + std::to_string(cost) + " is cheap to attack: about " + std::to_string(perSecond) +
           " password guesses a second on one core of this computer (the default, " + std::to_string(defaultCost) +
           ", allows " + rate + ")";
}

// Returned as text, not as a Failure, so it carries no exit status.
std::string Format1Warning() {
    return "format 1 only obscures the file: it is opened without the password in seconds, and nothing in it is "
           "authenticated (--quiet hides this warning)";
}

// The hint gives the two places the library is looked for, in order.
Failure LhaUnavailable() {
    return Make("the LHA library cannot be loaded",
                "kagiroku looks for libunlha32.so beside itself, then in ../lib/kagiroku (see FILES in kagiroku(1))");
}

// Deleting a symbolic link would remove the link and leave the encrypted data in place, so it is
// refused.
Failure DeleteSourceLink(const std::string& source) {
    return Make(Quoted(source) + ": --delete-source on a symbolic link would delete the link and keep the file",
                "give the file itself");
}

// Other hard links would keep the data reachable after the delete, so the hint suggests removing
// them first.
Failure DeleteSourceHardLinks(const std::string& source) {
    return Make(
        Quoted(source) + ": --delete-source on a file with other hard links would keep its data under the other names",
        "remove the other links first, or encrypt without --delete-source");
}

// Deleting needs write access to the folder, not to the file, so the folder is named.
Failure DeleteSourceFolderNotWritable(const std::string& source, const std::string& folder) {
    return Make(
        Quoted(source) + ": --delete-source cannot delete it: its folder " + Quoted(folder) + " is not writable",
        "encrypt without --delete-source, or make the folder writable");
}

// The 4 GiB bound is the LHA archive's, so the hint is to drop compression.
Failure CompressTooLarge(const std::string& source) {
    return Make(Quoted(source) + ": too large to compress: an LHA archive holds files below 4 GiB",
                "encrypt without -z (--compress)");
}

// Exits with ExitUsage because the choice of format and input was the user's.
Failure Format1NoStdin() {
    return Make("format 1 cannot read standard input", "use format 2 (the default)", ExitUsage);
}

// The asked flag separates an explicit request for standard output (a usage error) from a case
// where it came about otherwise (ExitFailure).
Failure Format1NoStdout(bool asked) {
    return Make("format 1 cannot be written to standard output", "use format 2 (the default)",
                asked ? ExitUsage : ExitFailure);
}

// Format 1 takes its stored name from the source, so --name is refused with format 1.
Failure Format1NoName() { return Make("format 1 stores the source's own name; --name needs format 2", "", ExitUsage); }

// Standard input has no file name to store, so --name is required.
Failure StdinNeedsName() {
    return Make("reading standard input needs --name NAME, the name to store", HelpHint("encrypt"), ExitUsage);
}

// The command picks the output placeholder. Encrypt writes a container (OUT), and the others
// restore a file (PATH).
Failure StdinNeedsOutput(const std::string& command) {
    return Make(command == "encrypt" ? "reading standard input needs -o OUT or -o -"
                                     : "reading standard input needs -o PATH or -o -",
                HelpHint(command), ExitUsage);
}

// These three options work on a source file, so they are refused when the source is standard
// input.
Failure StdinNeedsSourceFile() {
    return Make("-z, -x and --delete-source need a source file, not standard input", "", ExitUsage);
}

// The output-side counterpart of StdinNeedsSourceFile.
Failure StdoutNeedsOutputFile() {
    return Make("-z, -x and --delete-source need an output file, not standard output", "", ExitUsage);
}

// The size is the count of bytes written, printed in decimal.
std::string Wrote(const std::string& output, int64_t size) {
    return "wrote " + Quoted(output) + " (" + std::to_string(size) + " bytes)";
}

// A plain note, with no exit status.
std::string Deleted(const std::string& source) { return "deleted " + Quoted(source); }

// Returned as text, not as a Failure. The source stays and no failure status is attached.
std::string SourceReplacedKept(const std::string& source) {
    return Quoted(source) + " was kept: its name now leads to another file than the one encrypted";
}

// Also a note. The source is kept because it changed during the run.
std::string SourceChangedKept(const std::string& source) {
    return Quoted(source) +
           " was kept: it was written to while it was encrypted, so the container may not hold all of it";
}

// Carries no hint, since the reason is not known here.
Failure SourceNotDeleted(const std::string& source) {
    return Make(Quoted(source) + ": could not delete the source", "");
}

// Labels for the stages of a run. A value outside the four cases gives an empty label.
std::string StageLabel(RunStage stage) {
    switch (stage) {
    case RunStage::Enciphering: return "enciphering";
    case RunStage::Compressing: return "compressing";
    case RunStage::Extracting: return "extracting";
    case RunStage::Restoring: return "restoring";
    }
    return "";
}

// Label for a check, which has no stage of its own.
std::string CheckingLabel() { return "checking"; }

// With toStdout set, "nothing was written" is left out, since bytes may already have gone to the
// stream. ExplainError passes true for a cancellation.
Failure InterruptedRun(bool toStdout) {
    return Make(toStdout ? "interrupted" : "interrupted; nothing was written", "", ExitInterrupted);
}

Failure OutOfMemory() { return Make("out of memory", ""); }

// Rethrows the stored exception so it can be sorted by type. A Failure passes through untouched.
// The other types become a Failure here, so main has one type to report. catch (...) must stay
// last, or it would take every exception.
Failure ExplainError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure;
    } catch (const Cancelled&) {
        // Uses the stream wording, which does not claim that nothing was written.
        return InterruptedRun(true);
    } catch (const IoError& failure) {
        // The IoError's code, path and operation are repacked into an IoFailure. The subject is
        // empty, so the error's own path names the file.
        return ExplainIo({failure.Code(), failure.Path(), failure.Operation()}, std::string());
    } catch (const CryptoError&) {
        // The message says what was being written was removed, and the hint points at the system's
        // OpenSSL and its random source.
        return Make("the system's cryptography (OpenSSL) refused the run; what it was writing was removed",
                    "this should not happen: check the system's OpenSSL and its random source");
    } catch (const std::bad_alloc&) {
        // Allocation failure maps to the plain "out of memory" failure.
        return OutOfMemory();
    } catch (const std::system_error& failure) {
        // A thread or a lock the system could not give.
        return SystemRefused(failure.code().value());
    } catch (...) {
        return Make("an unexpected internal error ended the run; what it was writing was removed",
                    "please report it, with the command that was run");
    }
}

// Named after the entry point the library lacks. The result is text, not a Failure.
std::string LhaEntryMissing(const std::string& entry) {
    return "the LHA library has no entry point " + entry + " (UnLha32.DLL not Loaded.)";
}

// Exits with ExitFailure. The hint names the process and memory limits.
Failure SystemRefused(int code) {
    return Make("the system would not start a thread: system error " + std::to_string(code),
                "a limit on processes or memory is too low (ulimit -u, ulimit -v); nothing was left behind");
}

// ---- Decrypting, checking, info ------------------------------------------------------

Failure ExtractNeedsFile() {
    // --extract works on files, so streams on either side are a usage error.
    return Make("--extract needs a container file and a restored file, not standard input or output", "", ExitUsage);
}

// The stored name is known only after reading, and restoring into a folder needs the container as
// a file. So -o with a folder and standard input are refused together.
Failure FolderNeedsContainerFile(const std::string& folder) {
    return Make(
        "-o " + Quoted(folder) + ": restoring into a folder under the stored name needs the container as a file",
        "give a file name with -o PATH, or the container itself instead of standard input", ExitUsage);
}

// An empty file gets its own hint instead of the generic not-a-container one.
Failure EmptyNotContainer(const std::string& container) {
    return Make(Quoted(container) + ": not a container", "the file is empty");
}

// The hint says the file is too short to be a container of either format.
Failure ShortNotContainer(const std::string& container) {
    return Make(Quoted(container) + ": not a container", "the file is too short to be a container of either format");
}

// Mirrors Wrote, for the restored file.
std::string Restored(const std::string& output, int64_t size) {
    return "restored " + Quoted(output) + " (" + std::to_string(size) + " bytes)";
}

// An empty list gives "extracted nothing from" the archive. Otherwise the quoted names are joined
// by ", ", so members a and b give "extracted from" the archive, then a and b.
std::string ExtractedNote(const std::string& archive, const std::vector<std::string>& members) {
    if (members.empty()) return "extracted nothing from " + Quoted(archive);
    std::string names;
    for (const std::string& member : members)
        names += (names.empty() ? "" : ", ") + Quoted(member);
    return "extracted from " + Quoted(archive) + ": " + names;
}

std::string NotLzh(const std::string& file) { return Quoted(file) + " is no .lzh archive; nothing to extract"; }

// The run's inputs are listed in the hint, quoted and comma-joined the same way, so the user sees
// which names blocked members even with --force.
Failure ExtractionSkipped(const std::string& archive, const std::vector<std::string>& inputs) {
    std::string names;
    for (const std::string& input : inputs)
        names += (names.empty() ? "" : ", ") + Quoted(input);
    return Make(Quoted(archive) + ": extraction failed",
                "members with unsafe names, or that would replace the archive or an input of this run (" + names +
                    "), were skipped, with --force too; the others were extracted");
}

// Reuses the LHA hint with extracting true.
Failure ExtractionFailed(const std::string& archive, const LhaCommandResult& result) {
    return Make(Quoted(archive) + ": extraction failed", LhaFailureHint(result, true));
}

// Exits with ExitInterrupted. The hint says members extracted earlier are whole.
Failure ExtractionInterrupted(const std::string& archive) {
    return Make("interrupted while extracting; " + Quoted(archive) + " is kept, whole",
                "members extracted before are whole; what was written of the one at hand was removed", ExitInterrupted);
}

// The stored name comes from the container, so it goes through Printable, not Quoted. Each field
// ends its own line.
std::string CheckResult(const std::string& storedName, int64_t size) {
    return "name: " + Printable(storedName) + "\nsize: " + std::to_string(size) + "\n";
}

namespace {
// The shared second line of both info headers.
std::string Variant(bool executable) {
    return std::string("variant: ") + (executable ? "executable container" : "plain container") + "\n";
}
}  // namespace

// Gives the format line and the variant line only, without the KDF and size lines that InfoFormat2
// adds.
std::string InfoFormat2Header(bool executable) { return "format: 2 (scrypt, AES-256-GCM)\n" + Variant(executable); }

// Prints N as a power of two, 2^kdfCost. A negative storedSize leaves out the size line, and the
// name is never printed before the password is given.
std::string InfoFormat2(bool executable, int kdfCost, int kdfR, int kdfP, int64_t storedSize) {
    std::string text = InfoFormat2Header(executable);
    text += "kdf: scrypt N=2^" + std::to_string(kdfCost) + " r=" + std::to_string(kdfR) + " p=" + std::to_string(kdfP) +
            "\n";
    text += "name: hidden until the password is given\n";
    if (storedSize >= 0) text += "size: " + std::to_string(storedSize) + "\n";
    return text;
}

// Format 1 has no KDF or size lines, only the format line and the variant line.
std::string InfoFormat1(bool executable) {
    return "format: 1 (not secure: obscures only, nothing authenticated)\n" + Variant(executable);
}

// Built by string-literal joining at compile time, so KAGIROKU_VERSION must expand to a string
// literal.
std::string VersionLine() { return "kagiroku " KAGIROKU_VERSION "\n"; }

// ---- Passwords -------------------------------------------------------------------------

std::string PasswordPrompt() { return "password: "; }

// Used for the second entry when a password is confirmed.
std::string PasswordAgainPrompt() { return "password again: "; }

// A password file owned by another user is refused, with a hint to use one of your own.
Failure PasswordFileOfOther(const std::string& path) {
    return Make("the password file " + Quoted(path) + " belongs to another user", "use a password file of your own");
}

// The mode is printed as four octal digits. A mode of 420 in decimal prints as "0644". Eight bytes
// are enough for four digits and the terminator.
std::string PasswordFileOpen(const std::string& path, unsigned mode) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", mode);
    return "the password file " + Quoted(path) + " can be read or written by other users (mode " + octal +
           "); make it private: chmod 600 " + Quoted(path);
}

// The reason comes from IoReason, with no hint.
Failure CannotReadPasswordFile(const std::string& path, int32_t code) {
    return Make("cannot read the password file " + Quoted(path) + ": " + IoReason(code), "");
}

// The hint repeats that the password is the file's first line.
Failure PasswordFileIsFolder(const std::string& path) {
    return Make("the password file " + Quoted(path) + " is a folder", "give the file whose first line is the password");
}

// Raised when the first line is too long to be a password.
Failure PasswordFileLineTooLong(const std::string& path) {
    return Make("the first line of " + Quoted(path) + " is too long for a password", "");
}

// Raised when the password file is empty.
Failure PasswordFileEmpty(const std::string& path) {
    return Make("the password file " + Quoted(path) + " is empty", "its first line is the password");
}

// A note, not a failure: a leading byte-order mark was left out of the password.
std::string PasswordFileMarkDropped(const std::string& path) {
    return "the byte-order mark at the start of the password file " + Quoted(path) + " is not part of the password";
}

// A note that the container opened only when the mark was kept as part of the password.
std::string PasswordFileMarkKept(const std::string& path) {
    return "the container opened with the byte-order mark at the start of the password file " + Quoted(path) +
           " as part of the password, as earlier versions read it";
}

// The withHint flag decides whether the three ways of giving a password are listed, or the hint is
// left empty.
Failure NoPassword(bool withHint) {
    return Make(
        "no password given",
        withHint ? "type it on a terminal, give --password-file FILE, or pipe one line into standard input" : "");
}

// The standard-input counterpart of PasswordFileLineTooLong.
Failure StdinPasswordTooLong() { return Make("the password line on standard input is too long", ""); }

Failure PasswordsDiffer() { return Make("passwords didn't match", ""); }

Failure PasswordNotUtf8() { return Make("the password is not valid UTF-8 text", ""); }

// Gives the same hint as the Status::PasswordNotStorable case in Explain, but is raised before any
// container is touched.
Failure PasswordNotShiftJis() {
    return Make("the password holds characters that a format-1 container cannot keep",
                "format 1 keeps passwords in Shift-JIS (CP932); use format 2 (the default)");
}

// The bound comes from the caller and is printed in bytes, not characters.
Failure PasswordTooLong(int maxBytes) {
    return Make("the password is longer than " + std::to_string(maxBytes) + " bytes", "");
}

// The lower bound, also in bytes.
Failure PasswordTooShort(int minBytes) {
    return Make("the password is shorter than " + std::to_string(minBytes) + " bytes", "");
}

// ---- genpass ---------------------------------------------------------------------------

Failure InvalidLength(const std::string& value, int low, int high) {
    // This and InvalidWordCount give genpass's accepted range, low to high, and point at its help.
    return Make(
        "invalid length " + Quoted(value) + ": a number from " + std::to_string(low) + " to " + std::to_string(high),
        HelpHint("genpass"), ExitUsage);
}

Failure InvalidWordCount(const std::string& value, int low, int high) {
    return Make("invalid number of words " + Quoted(value) + ": a number from " + std::to_string(low) + " to " +
                    std::to_string(high),
                HelpHint("genpass"), ExitUsage);
}

// Word passphrases and character options cannot be mixed, so this is a usage error.
Failure WordsWithCharacterOptions() {
    return Make("--words makes a passphrase of words; -n, --symbols, --digits and --upper are for characters",
                HelpHint("genpass"), ExitUsage);
}

// The hint names where the list is installed and offers genpass without --words.
Failure WordListMissing(const std::string& path) {
    return Make("the word list " + Quoted(path) + " cannot be read",
                "it is installed with kagiroku as share/kagiroku/words.txt; reinstall, or use genpass without --words");
}

// The count is the number of words actually read from the list.
Failure WordListTooShort(const std::string& path, std::size_t words) {
    return Make("the word list " + Quoted(path) + " holds only " + std::to_string(words) + " words",
                "reinstall kagiroku, or use genpass without --words");
}

// Named leaves this phrase unquoted, so a failure while drawing random numbers reads as a
// sentence.
std::string DrawingRandom() { return "drawing random numbers"; }

// Placeholder text for a folder.
std::string FolderPlaceholder() { return "folder"; }

namespace {
// Floors the value, so 63.9 bits shows as "63 bits". It never rounds up.
std::string Bits(double bits) { return std::to_string(static_cast<long>(std::floor(bits))) + " bits"; }
}  // namespace

// For example, CharacterBits(95.2, 16, 62) gives "95 bits: 16 characters, each one of 62".
std::string CharacterBits(double bits, int length, int alphabet) {
    return Bits(bits) + ": " + std::to_string(length) + " characters, each one of " + std::to_string(alphabet);
}

// Used where the character rules give no single alphabet size to print.
std::string RuleBits(double bits, int length) {
    return Bits(bits) + ": " + std::to_string(length) + " characters under the chosen character rules";
}

// For example, PassphraseBits(77.5, 6, 7776) gives "77 bits: 6 words, each one of 7776".
std::string PassphraseBits(double bits, int words, std::size_t listSize) {
    return Bits(bits) + ": " + std::to_string(words) + " words, each one of " + std::to_string(listSize);
}

}  // namespace cli
}  // namespace kagiroku
