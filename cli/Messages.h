// The command line's words: every message it prints about a container run,
// in plain English whatever the locale, with the exit status that goes with
// it. The window's texts never reach the terminal.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "app/Containers.h"
#include "cli/Terminal.h"

namespace kagiroku {
namespace cli {

// The failure an outcome that is no success ends the command with. subject
// is the file the run is about (the container, or the output when
// encrypting); it is named when the outcome names no file of its own.
Failure Explain(const Outcome& outcome, const std::string& subject);
// The same for a check, which writes nothing: no word about what was restored.
Failure ExplainCheck(const Outcome& outcome, const std::string& subject);

// A file operation's failure: "reading notes.txt: permission denied".
Failure ExplainIo(const IoFailure& failure, const std::string& subject);

// Why the LHA library's "u" (compressing) or "e" (extracting) failed, for the hint line.
std::string LhaFailureHint(const LhaCommandResult& result, bool extracting);

// The system's reason for a file failure's code.
std::string IoReason(int32_t code);

// Why the stored-name rule refuses a name.
std::string NameFaultText(NameFault fault);
// What a format-1 check can and cannot say.
extern const char* const Format1CheckNote;

// ---- The command line's words: usage --------------------------------------
// command "" is the program itself (kagiroku --help).

// The names a message gives the standard streams when they stand for a file.
std::string StandardInput();
std::string StandardOutput();
// A standard stream that was closed when the program started, where it is
// needed; a standard output that failed.
Failure StandardInputIsClosed();
Failure StandardOutputIsClosed();
Failure StandardOutputFailed(int32_t code);
std::string HelpHint(const std::string& command);
// "did you mean X?" when suggestion is not empty, and where the help is.
std::string SuggestionHint(const std::string& suggestion, const std::string& command);
Failure NoCommand();
Failure UnknownCommand(const std::string& word, const std::string& suggestion);
Failure UnknownOption(const std::string& shown, const std::string& command, const std::string& suggestion);
// An option that other commands have (owners: their names, "encrypt, decrypt").
Failure OptionOfOthers(const std::string& shown, const std::string& command, const std::string& owners);
// A command's option given before the command.
Failure OptionBeforeCommand(const std::string& shown);
Failure OptionNeedsValue(const std::string& shown, const std::string& command);
Failure OptionTakesNoValue(const std::string& shown, const std::string& command);
Failure UnexpectedArgument(const std::string& argument, const std::string& command);
Failure MissingOperand(const std::string& operand, const std::string& command);
Failure TooManyArguments(const std::string& argument);
Failure OutputNeedsName(const std::string& command);
Failure InvalidNumber(const std::string& option, const std::string& value, int low, int high,
                      const std::string& command);

// ---- Sources and outputs ----------------------------------------------------

// withAmpersand: a file whose name is path's followed by "&..." (the name
// cut where the shell took "&"), or "".
Failure NoSuchFile(const std::string& path, const std::string& withAmpersand = std::string());
// A folder given as the file to encrypt: how tar makes one file of it.
Failure SourceIsFolder(const std::string& path, const std::string& tarName, const std::string& tarOutput);
Failure NotRegularFile(const std::string& path);
Failure IsFolder(const std::string& path);
Failure OutputIsDevice(const std::string& path);
Failure OutputExists(const std::string& path);
Failure NoSuchFolder(const std::string& folder);
Failure FolderNotWritable(const std::string& folder, bool decrypting);
Failure CannotOpen(const std::string& path, int32_t code);
// -o - (or a device) that is a terminal, without --force.
Failure OutputIsTerminal(bool container);
// Standard output (or the device -o names) is one of the run's inputs: what
// is written would go into the file being read.
Failure StreamIsInput(const std::string& input);
Failure OutputNeedsExtension(const std::string& output, const std::string& example);
Failure ExeOutputNeedsExe(const std::string& output);
Failure ExeNameWithoutExe(const std::string& output);
Failure TempExtension(const std::string& output);
Failure OutputIsSource(const std::string& output);
// A file the run would write or delete is one of its inputs (what: "the
// password file"): refused whatever --force says.
Failure OutputIsInput(const std::string& output, const std::string& what);
Failure DeleteSourceIsInput(const std::string& source, const std::string& what);
// The name to store, as a message names it: SOURCE, or "--name NAME" when given.
std::string NameSubject(const std::string& source, const std::string& name, bool given);
// what is NameSubject's.
Failure NameNotShiftJis(const std::string& what);
Failure GivenNameNotUtf8();
Failure NameNotUtf8(const std::string& what);
Failure NameRefused(const std::string& what, NameFault fault, bool given);

// ---- Encrypting ---------------------------------------------------------------

Failure KdfCostTooHighForExe(int cost, int maxCost);
std::string KdfCostCheap(int cost, long perSecond, int defaultCost, double defaultSeconds);
std::string Format1Warning();
Failure LhaUnavailable();
Failure DeleteSourceLink(const std::string& source);
Failure DeleteSourceHardLinks(const std::string& source);
// --delete-source where the source's folder takes no change (read-only).
Failure DeleteSourceFolderNotWritable(const std::string& source, const std::string& folder);
// -z on a file larger than an LHA archive holds.
Failure CompressTooLarge(const std::string& source);
Failure Format1NoStdin();
// asked: --format 1 was given (a usage error), rather than found in the container.
Failure Format1NoStdout(bool asked);
Failure Format1NoName();
Failure StdinNeedsName();
Failure StdinNeedsOutput(const std::string& command);
Failure StdinNeedsSourceFile();
Failure StdoutNeedsOutputFile();
std::string Wrote(const std::string& output, int64_t size);
std::string Deleted(const std::string& source);
std::string SourceReplacedKept(const std::string& source);
std::string SourceChangedKept(const std::string& source);
Failure SourceNotDeleted(const std::string& source);
// The word the progress bar shows for a stage.
std::string StageLabel(RunStage stage);
std::string CheckingLabel();
Failure InterruptedRun(bool toStdout);
Failure OutOfMemory();
// What an error that reached the top of a command says, by its type: our own
// Failure as it is, a stop, a file failure, the system's cryptography
// refusing, memory, a thread the system would not give; any other as an
// internal error.
Failure ExplainError(const std::exception_ptr& error);
// The LHA library lacks an entry point the program called.
std::string LhaEntryMissing(const std::string& entry);
// The system would not give a thread or a lock (a limit on processes or memory).
Failure SystemRefused(int code);

// ---- Decrypting, checking, info -------------------------------------------------

Failure ExtractNeedsFile();
Failure FolderNeedsContainerFile(const std::string& folder);
Failure EmptyNotContainer(const std::string& container);
Failure ShortNotContainer(const std::string& container);
std::string Restored(const std::string& output, int64_t size);
// members: the files extracted, as named in the folder they went to.
std::string ExtractedNote(const std::string& archive, const std::vector<std::string>& members);
std::string NotLzh(const std::string& file);
Failure ExtractionSkipped(const std::string& archive, const std::vector<std::string>& inputs);
Failure ExtractionFailed(const std::string& archive, const LhaCommandResult& result);
Failure ExtractionInterrupted(const std::string& archive);
// Results on standard output.
std::string CheckResult(const std::string& storedName, int64_t size);
std::string InfoFormat2(bool executable, int kdfCost, int kdfR, int kdfP, int64_t storedSize);
std::string InfoFormat2Header(bool executable);
std::string InfoFormat1(bool executable);
std::string VersionLine();

// ---- Passwords --------------------------------------------------------------------

std::string PasswordPrompt();
std::string PasswordAgainPrompt();
Failure PasswordFileOfOther(const std::string& path);
std::string PasswordFileOpen(const std::string& path, unsigned mode);
Failure CannotReadPasswordFile(const std::string& path, int32_t code);
Failure PasswordFileIsFolder(const std::string& path);
Failure PasswordFileLineTooLong(const std::string& path);
// A password file without a byte before its first line ending.
Failure PasswordFileEmpty(const std::string& path);
// A password file that starts with a UTF-8 byte-order mark (as Windows
// editors write one): the mark was dropped; or a container opened only with
// the mark kept as part of the password (made from such a file before
// marks were dropped).
std::string PasswordFileMarkDropped(const std::string& path);
std::string PasswordFileMarkKept(const std::string& path);
// Shown above the prompt that asks again for a password the rules refused.
std::string RetryPrompt(const Failure& failure);
Failure NoPassword(bool withHint);
Failure StdinPasswordTooLong();
Failure PasswordsDiffer();
Failure PasswordNotUtf8();
Failure PasswordNotShiftJis();
Failure PasswordTooLong(int maxBytes);
Failure PasswordTooShort(int minBytes);

// ---- genpass ------------------------------------------------------------------------

Failure InvalidLength(const std::string& value, int low, int high);
Failure InvalidWordCount(const std::string& value, int low, int high);
Failure WordsWithCharacterOptions();
Failure WordListMissing(const std::string& path);
Failure WordListTooShort(const std::string& path, std::size_t words);
std::string DrawingRandom();
// The name a folder's tar file gets in a hint when the folder's own gives none (".").
std::string FolderPlaceholder();
std::string CharacterBits(double bits, int length, int alphabet);
std::string RuleBits(double bits, int length);
std::string PassphraseBits(double bits, int words, std::size_t listSize);

}  // namespace cli
}  // namespace kagiroku
