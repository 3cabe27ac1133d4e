// Workflow: the run and check commands, routing, browsing, dropping, options.
#include "ui/Workflow.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "app/OutputName.h"
#include "app/PasswordGenerator.h"
#include "app/Containers.h"
#include "engine/core/Progress.h"
#include "engine/core/SecretMemory.h"
#include "engine/files/FileNames.h"
#include "engine/core/IoError.h"
#include "settings/SettingsStore.h"
#include "ui/History.h"
#include "ui/Texts.h"

namespace kagiroku {

namespace {

// A label caption is its field's name with an accelerator and a colon: "&T."
// in front and a full-width colon behind in Japanese, "&" inside and ":"
// behind in English.
std::string FieldName(const std::string& caption) {
    std::string name = PlainCaption(caption);
    for (const std::string colon : {"\xEF\xBC\x9A", ":"})
        if (name.size() >= colon.size() && name.compare(name.size() - colon.size(), colon.size(), colon) == 0) {
            name.erase(name.size() - colon.size());
            break;
        }
    return name;
}

std::string FieldErrorReason(FieldError error, const std::string& passwordHint) {
    switch (error) {
    case FieldError::Missing: return Text(Msg::FieldMissing);
    case FieldError::Invalid: return Text(Msg::FieldInvalid);
    case FieldError::NeedsExe: return Text(Msg::FieldNeedsExe);
    case FieldError::MustNotBeExe: return Text(Msg::FieldMustNotBeExe);
    case FieldError::PasswordLength: return passwordHint;
    case FieldError::SameAsSource: return Text(Msg::FieldSameAsSource);
    case FieldError::NameNotStorable: return std::string(Text(Msg::FieldNameNotStorable)) + Text(Msg::ChooseNewFormat);
    case FieldError::PasswordNotStorable: return Text(Msg::PasswordNotStorable);
    case FieldError::PasswordMismatch: return Text(Msg::PasswordMismatch);
    }
    return std::string();
}

std::string SuccessText(int64_t size) { return Format(Msg::Success, {std::to_string(size)}); }

std::string StageStatus(RunStage stage) {
    switch (stage) {
    case RunStage::Compressing: return Text(Msg::StatusCompress);
    case RunStage::Enciphering: return Text(Msg::StatusEncipher);
    case RunStage::Restoring: return Text(Msg::StatusRestore);
    case RunStage::Extracting: return Text(Msg::StatusExtract);
    }
    return std::string();
}

// The run's reports as the dialog shows them. Format 2 derives its key
// (about a second) before the first enciphered byte: once compression is
// over (its last report), or from the start, the dialog says so.
RunProgress DialogProgress(ProgressReport& report, bool derivesKey) {
    return [&report, derivesKey](RunStage stage, int64_t done, int64_t total) {
        if (stage == RunStage::Compressing && derivesKey && done >= total) {
            report.Report(Text(Msg::StatusKey), 0, 0);
            return;
        }
        report.Report(StageStatus(stage), done, total);
    };
}

// The text of a failed run or check: the status's text, and for damage
// where it lies.
std::string FailureText(const Outcome& outcome) {
    switch (outcome.status) {
    case Status::WrongPassword:
        // Only an authenticated format tells a wrong password apart from a changed check value.
        return Text(TraitsOf(outcome.format).authenticated ? Msg::SealedWrongPassword : Msg::WrongPassword);
    case Status::HeaderDamaged: return Text(Msg::HeaderDamaged);
    case Status::Damaged:
    case Status::CutShort:
    case Status::TrailingData: {
        std::string text = Text(Msg::Damaged);
        if (outcome.offset >= 0) text += Format(Msg::DamagedAt, {std::to_string(outcome.offset)});
        return text;
    }
    case Status::EndDamaged: return Text(Msg::EndDamaged);
    case Status::ExecutableEnd: {
        const std::string at = std::to_string(outcome.offset);
        if (outcome.endKind == EndKind::CutShort) return Format(Msg::EndCutShort, {at});
        if (outcome.endKind == EndKind::Appended)
            return outcome.appended == 1 ? Format(Msg::EndAppendedByte, {at})
                                         : Format(Msg::EndAppended, {std::to_string(outcome.appended), at});
        return Format(Msg::EndChanged, {at});
    }
    case Status::LengthMismatch:
    case Status::NotContainerProgram: return Text(Msg::LengthError);
    case Status::NotContainer: return Text(Msg::NotContainer);
    case Status::UnsafeStoredName: return Text(Msg::StoredNameError);
    case Status::NewerVersion: return Text(Msg::NewerVersion);
    case Status::UnsupportedParameters: return Text(Msg::UnsupportedParameters);
    case Status::OutOfMemory: return Text(Msg::OutOfMemory);
    case Status::OutputExists: return Text(Msg::OutputExists);
    default: return Text(Msg::Failed);
    }
}

// The members an extraction did not begin for want of disk space.
std::string NoRoomText(const LhaCommandResult& extraction) {
    std::string names;
    for (const LhaMemberNote& note : extraction.notes)
        if (LhaOutcomeOf(note.code) == LhaOutcome::NoRoom) names += "\r" + note.name;
    return names.empty() ? names : Format(Msg::NoRoomMembers, {names});
}

bool IsPasswordFailure(Status status) { return status == Status::WrongPassword; }

// A file failure the service reported: raised again, so that the window's
// one place for them shows it as it shows every other.
void RaiseIoFailure(const Outcome& outcome) {
    if (outcome.status == Status::IoFailure) throw IoError(outcome.io.code, outcome.io.file, outcome.io.operation);
}

// The option boxes in the order of their bits: CheckBox1..CheckBox7 in the
// check-box flags (bit 6: encrypt in the new format), CheckBoxPW1..3 in the
// password flags.
constexpr int CheckBoxFlagTags[] = {CheckTag::MakeExecutable, CheckTag::CompressFirst, CheckTag::DeleteSource,
                                    CheckTag::ExtractResult,  CheckTag::HideHints,     CheckTag::HidePassword,
                                    CheckTag::NewFormat};
constexpr int PasswordFlagTags[] = {CheckTag::PwSymbols, CheckTag::PwDigits, CheckTag::PwUpper};

// The word with the bits of the boxes (bit i for tags[i]) set from their
// states; its other bits stay.
template <std::size_t N>
uint8_t BitsFromBoxes(const MainWindow& window, const int (&tags)[N], uint8_t word) {
    for (std::size_t bit = 0; bit < N; ++bit) {
        const auto mask = static_cast<uint8_t>(1u << bit);
        word = static_cast<uint8_t>(window.Checked(tags[bit]) ? word | mask : word & ~mask);
    }
    return word;
}

const char* const DocumentFilter = "*.*|*.*|*.txt|*.txt|*.doc|*.doc|*.log|*.log";
const char* const ContainerFilter = "*.*|*.*|*.exe|*.exe|*.&*|*.&*";

// Clears a flag on the way out, however that is.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// Releases a drop on the way out, however that is.
class DropScope {
public:
    explicit DropScope(DroppedFiles& drop) : drop_(drop) {}
    ~DropScope() { drop_.Finish(); }
    DropScope(const DropScope&) = delete;
    DropScope& operator=(const DropScope&) = delete;

private:
    DroppedFiles& drop_;
};

}  // namespace

Workflow::Workflow(MainWindow& window, MessageBoxApi& boxes, OpenFileDialog& dialog, ProgressView& progress,
                   ExplorerMenus& explorer)
    : window_(window),
      boxes_(boxes),
      dialog_(dialog),
      progress_(progress),
      explorer_(explorer),
      kdfCost_(DefaultKdfCost()) {}

// --- validation -------------------------------------------------------------

bool Workflow::ValidateRun() {
    const bool encrypt = window_.ActiveTab() == Tab::Encrypt;
    const Field input = encrypt ? Field::Source : Field::Container;
    const std::string inputName = window_.Text(input);
    inspected_.reset();
    if (!FileExists(inputName)) {
        ReportFieldError(input, window_.LabelCaption(input), FieldError::Missing);
        return false;
    }
    // The one look at the container this run takes; the run goes on with it.
    if (!encrypt) InspectedContainer();
    const int format = RunFormat();
    if (encrypt && !NameFits(ExtractFileName(inputName), format)) {
        ReportFieldError(input, window_.LabelCaption(input), FieldError::NameNotStorable);
        return false;
    }
    WipedBytes password(window_.Text(Field::Password));
    switch (FitPassword(password.bytes, format, true)) {
    case PasswordFit::NotStorable:
        ReportFieldError(Field::Password, std::string(), FieldError::PasswordNotStorable);
        return false;
    case PasswordFit::TooShort:
    case PasswordFit::TooLong:
        ReportFieldError(Field::Password, std::string(), FieldError::PasswordLength);
        return false;
    case PasswordFit::Fits: break;
    }
    // A masked password is typed twice when it makes a container.
    if (encrypt && window_.Checked(CheckTag::HidePassword)) {
        const WipedBytes confirmation(window_.Text(Field::Confirmation));
        if (confirmation.bytes != password.bytes) {
            ReportFieldError(Field::Confirmation, std::string(), FieldError::PasswordMismatch);
            return false;
        }
    }
    return encrypt ? CheckOutputName() : true;
}

// The format a run on the active tab writes or reads: the user's choice on
// the encrypt tab, the container's own on the decrypt tab (none for a file
// that is no container: the run will say so).
int Workflow::RunFormat() {
    if (window_.ActiveTab() == Tab::Encrypt) return ChosenFormat();
    return InspectedContainer().format;
}

// The format the new-format box chooses for a new container.
int Workflow::ChosenFormat() const { return window_.Checked(CheckTag::NewFormat) ? SealedFormat : OriginalFormat; }

const ContainerInfo& Workflow::InspectedContainer() {
    if (!inspected_) inspected_ = Inspect(window_.Text(Field::Container));
    return *inspected_;
}

void Workflow::ShowCancelled(const std::string& file) {
    ShowResultBox(boxes_, window_.Handle(), file + "\r\r" + Text(Msg::Cancelled) + Text(Msg::NothingWritten),
                  Tells::Notice);
}

// The output-name half of the validation, on the encrypt tab.
bool Workflow::CheckOutputName() {
    const std::string output = window_.Text(Field::Output);
    const std::string caption = window_.LabelCaption(Field::Output);
    const std::string ext = ExtractFileExt(output);
    const bool executable = window_.Checked(CheckTag::MakeExecutable);
    std::optional<FieldError> error;
    if (ExtractFileName(output).empty() || ext.empty())
        error = FieldError::Invalid;
    else if (executable && !SameExtension(ext, ".exe"))
        error = FieldError::NeedsExe;
    else if (!executable && SameExtension(ext, ".exe"))
        error = FieldError::MustNotBeExe;
    if (error) {
        ReportFieldError(Field::Output, caption, *error);
        return false;
    }
    if (!FileExists(output)) return true;
    const std::string source = window_.Text(Field::Source);
    // Links and short names are caught too: writing over the source would
    // lose it (and "delete source" would then delete the container).
    if (SameFileName(source, output) || SameFile(source, output)) {
        ReportFieldError(Field::Output, caption, FieldError::SameAsSource);
        return false;
    }
    const std::string question = Format(Msg::AskReplaceOutput, {output});
    if (AskYesNo(boxes_, window_.Handle(), question)) return true;
    window_.Focus(Field::Output);
    return false;
}

bool Workflow::AskReplaceRestored(const std::string& restored) {
    int64_t size = 0;
    std::string modified;
    std::string question = Format(Msg::AskReplaceRestored, {restored});
    if (FileStamp(restored, size, modified)) question += Format(Msg::RestoredStamp, {std::to_string(size), modified});
    question += Text(Msg::AskReplace);
    return AskYesNo(boxes_, window_.Handle(), question);
}

void Workflow::ReportFieldError(Field field, const std::string& labelCaption, FieldError error) {
    // The password itself is never shown: one "*" per byte stands for it
    // (bytes of the format the run writes or reads).
    std::string shown;
    if (field == Field::Confirmation) {
        // Neither password is shown.
        ShowErrorBox(boxes_, window_.Handle(), FieldErrorReason(error, std::string()));
        window_.Focus(field);
        return;
    }
    if (field == Field::Password) {
        const WipedBytes password(window_.Text(field));
        const int length = PasswordByteLength(password.bytes, RunFormat());
        shown.assign(length < 0 ? password.bytes.size() : static_cast<std::size_t>(length), '*');
    } else {
        shown = window_.Text(field);
    }
    std::string reason = FieldErrorReason(error, window_.PasswordHint());
    if (error == FieldError::PasswordNotStorable && window_.ActiveTab() == Tab::Encrypt)
        reason += Text(Msg::ChooseNewFormat);
    const std::string text = Format(Msg::FieldErrorBox, {shown, FieldName(labelCaption), reason});
    ShowErrorBox(boxes_, window_.Handle(), text);
    window_.Focus(field);
}

// --- run and check ------------------------------------------------------------

void Workflow::Run() {
    if (!ValidateRun()) return;
    if (window_.ActiveTab() == Tab::Encrypt)
        EncryptRun();
    else
        DecryptRun();
}

void Workflow::EncryptRun() {
    EncryptRequest request;
    request.source = window_.Text(Field::Source);
    request.output = window_.Text(Field::Output);
    // Wiped when the run ends, and kept out of the page file meanwhile.
    request.password.bytes = window_.Text(Field::Password);
    request.password.Lock();
    request.executable = window_.Checked(CheckTag::MakeExecutable);
    request.compress = window_.Checked(CheckTag::CompressFirst);
    request.deleteSource = window_.Checked(CheckTag::DeleteSource);
    request.format = RunFormat();
    request.kdfCost = kdfCost_;
    // The user was asked before an existing output is replaced.
    request.replace = true;
    const bool derivesKey = TraitsOf(request.format).derivesKey;
    const std::string firstStatus = request.compress ? StageStatus(RunStage::Compressing)
                                    : derivesKey     ? Text(Msg::StatusKey)
                                                     : StageStatus(RunStage::Enciphering);
    Outcome run;
    RunUnderProgress(request.source, firstStatus, run, [&](ProgressReport& report) {
        request.owner = report.Owner();
        run = Encrypt(request, DialogProgress(report, derivesKey));
    });
    RaiseIoFailure(run);
    if (run.status == Status::Cancelled) {
        ShowCancelled(request.output);
        return;
    }
    // The LHA library has told the user itself.
    if (run.status == Status::CompressFailed) return;
    std::string result;
    if (run.status == Status::FileTooLarge) {
        result = std::string(Text(Msg::Failed)) + Text(Msg::Format1Limit);
    } else if (!run.Ok()) {
        result = Text(Msg::Failed);
    } else {
        AddToHistory(window_, Field::Source, window_.Text(Field::Source), HistoryMaximum);
        AddToHistory(window_, Field::Output, window_.Text(Field::Output), HistoryMaximum);
        AddToHistory(window_, Field::Container, window_.Text(Field::Output), HistoryMaximum);
        result = SuccessText(run.size);
        if (run.sourceDeleted) result += Format(Msg::SourceDeleted, {request.source});
        if (run.sourceKept == SourceKept::Replaced) result += Format(Msg::SourceKeptReplaced, {request.source});
        if (run.sourceKept == SourceKept::Changed) result += Format(Msg::SourceKeptChanged, {request.source});
        if (run.sourceKept == SourceKept::NotDeleted) result += Format(Msg::SourceNotDeleted, {request.source});
    }
    ShowResultBox(boxes_, window_.Handle(), Format(Msg::ResultBox, {window_.Text(Field::Output), result}),
                  run.Ok() ? Tells::Success : Tells::Failure);
}

void Workflow::DecryptRun() {
    const ContainerInfo kind = InspectedContainer();
    DecryptRequest request;
    request.container = window_.Text(Field::Container);
    request.password.bytes = window_.Text(Field::Password);
    request.password.Lock();
    request.format = kind.format;
    if (kind.outOfRange) {
        // Not even readable as a container: too short, or too large for format 1.
        ShowResultBox(boxes_, window_.Handle(), Format(Msg::ResultBox, {"", Text(Msg::NotContainer)}), Tells::Failure);
        return;
    }
    const bool extract = window_.Checked(CheckTag::ExtractResult);
    const std::string firstStatus = kind.derivesKey ? Text(Msg::StatusKey) : StageStatus(RunStage::Restoring);
    Outcome run;
    auto restore = [&](ProgressReport& report) {
        request.owner = report.Owner();
        run = Decrypt(request, DialogProgress(report, kind.derivesKey));
        if (!run.Ok() || !extract || !IsLzhName(run.output)) return;
        // The restored file is in place: a Cancel from here on stops the
        // extraction only (an outcome in run.extract), and the file stays.
        report.Report(Text(Msg::StatusExtract), 0, 0, false);
        ExtractRestored(run, false, report.Owner(), DialogProgress(report, kind.derivesKey));
    };
    RunUnderProgress(request.container, firstStatus, run, restore);
    // A file of the stored name is replaced only when the user says so;
    // the run wrote nothing before asking.
    if (run.status == Status::OutputExists && AskReplaceRestored(run.output)) {
        request.replace = true;
        RunUnderProgress(request.container, firstStatus, run, restore);
    }
    RaiseIoFailure(run);
    if (run.status == Status::Cancelled) {
        ShowCancelled(request.container);
        return;
    }
    std::string result;
    if (!run.Ok()) {
        result = FailureText(run);
        if (IsPasswordFailure(run.status)) window_.Focus(Field::Password);
    } else {
        AddToHistory(window_, Field::Container, window_.Text(Field::Container), HistoryMaximum);
        result = SuccessText(run.size);
        if (run.extract == ExtractStatus::Extracted)
            result += Format(Msg::Extracted, {run.output});
        else if (run.extract == ExtractStatus::Failed)
            result += Format(Msg::ExtractFailed, {run.output}) + NoRoomText(run.lha);
        else if (run.extract == ExtractStatus::Cancelled)
            result += Format(Msg::ExtractCancelled, {run.output});
        // Named: a member that would have replaced the container (or had an unsafe name) was skipped.
        if (run.extract == ExtractStatus::Failed && run.lha.outcome == LhaOutcome::SkippedUnsafe)
            result += Format(Msg::SkippedUnsafeMembers, {request.container});
    }
    // A failure restored nothing: no file heads the box (OutputExists names the one that is taken).
    const std::string head = run.Ok() || run.status == Status::OutputExists ? run.output : std::string();
    const Tells told = run.Ok() ? Tells::Success : run.status == Status::OutputExists ? Tells::Notice : Tells::Failure;
    ShowResultBox(boxes_, window_.Handle(), Format(Msg::ResultBox, {head, result}), told);
}

void Workflow::RunUnderProgress(const std::string& fileName, const std::string& status, Outcome& outcome,
                                const std::function<void(ProgressReport&)>& work) {
    try {
        progress_.Run(window_.Handle(), fileName, status, work);
    } catch (const Cancelled&) {
        // A Cancel the work saw only after the service had returned.
        outcome.status = Status::Cancelled;
    }
}

void Workflow::CheckContainerPassword() {
    if (!ValidateRun()) return;
    CheckRequest request;
    request.container = window_.Text(Field::Container);
    request.password.bytes = window_.Text(Field::Password);
    request.password.Lock();
    const ContainerInfo kind = InspectedContainer();
    request.format = kind.format;
    std::string text;
    Tells told = Tells::Success;
    if (kind.outOfRange) {
        ShowResultBox(boxes_, window_.Handle(), Text(Msg::NotContainer), Tells::Failure, Text(Msg::CheckCaption));
        return;
    }
    Outcome checked;
    if (TraitsOf(kind.format).checkVerifiesData || kind.derivesKey) {
        // A check that reads every chunk (and first derives the key) runs
        // under the progress view, with Cancel.
        RunUnderProgress(request.container, Text(Msg::StatusCheck), checked, [&](ProgressReport& report) {
            checked = Check(request, [&report](RunStage, int64_t done, int64_t total) {
                report.Report(Text(Msg::StatusCheck), done, total);
            });
            // A Cancel while the key was derived is honoured here.
            if (checked.Ok()) report.Report(Text(Msg::StatusCheck), 1, 1);
        });
    } else {
        checked = Check(request);
    }
    RaiseIoFailure(checked);
    if (checked.status == Status::Cancelled) {
        text = Text(Msg::Cancelled);
        told = Tells::Notice;
    } else if (checked.status == Status::PasswordUncheckable) {
        // The probe's test mode: it tells the variant only.
        text = Format(Msg::CheckResult, {request.container, checked.executable ? "1" : "0"});
    } else if (!checked.Ok()) {
        text = FailureText(checked);
        told = Tells::Failure;
        if (IsPasswordFailure(checked.status)) window_.Focus(Field::Password);
    } else {
        text = Format(Msg::CheckResult, {checked.storedName, std::to_string(checked.size)});
    }
    ShowResultBox(boxes_, window_.Handle(), text, told, Text(Msg::CheckCaption));
}

// --- file selection -------------------------------------------------------------

bool Workflow::RouteFile(const std::string& name) {
    const ContainerInfo kind = Inspect(name);
    if (!kind.IsContainer() && kind.status == Status::NotContainer) {
        window_.SetActiveTab(Tab::Encrypt);
        window_.SetText(Field::Source, name);
        window_.SetText(Field::Container, std::string());
        if (!inChange_) FileNameChanged(Field::Source);
    } else if (kind.IsContainer()) {
        window_.SetActiveTab(Tab::Decrypt);
        window_.SetText(Field::Source, std::string());
        window_.SetText(Field::Output, std::string());
        window_.SetText(Field::Container, name);
    } else {
        return false;
    }
    window_.UpdateForActiveTab();
    return true;
}

void Workflow::FileNameChanged(Field box) {
    const std::string text = window_.Text(box);
    if (!FileExists(text)) return;
    {
        FlagScope inChange(inChange_);
        RouteFile(text);
    }
    if (window_.ActiveTab() == Tab::Encrypt) {
        const bool executable = window_.Checked(CheckTag::MakeExecutable);
        window_.SetText(Field::Output, MakeOutputName(text, executable));
    }
    // Short as the run would count it; the container's own format is not
    // looked at here, so the decrypt tab counts by the strictest rules.
    const WipedBytes password(window_.Text(Field::Password));
    const int format = window_.ActiveTab() == Tab::Encrypt ? ChosenFormat() : UnknownFormat;
    int length = PasswordByteLength(password.bytes, format);
    if (length < 0) length = static_cast<int>(password.bytes.size());
    if (length < TraitsOf(format).password.minBytes) window_.Focus(Field::Password);
}

void Workflow::Browse(Field box) {
    if (box != Field::Source && box != Field::Output && box != Field::Container) return;
    dialog_.SetTitle(FieldName(window_.LabelCaption(box)));
    dialog_.SetOptions(true, box != Field::Output);
    const std::string text = window_.Text(box);
    const std::string folder = text.empty() ? std::string() : ExtractFilePath(ExpandFileName(text));
    if (!folder.empty()) dialog_.SetInitialDir(folder);
    const std::string fileName = ExtractFileName(text);
    if (!fileName.empty()) dialog_.SetFileName(fileName);
    dialog_.SetFilter(box == Field::Container ? ContainerFilter : DocumentFilter);
    if (!dialog_.Execute(window_.Handle())) return;
    window_.SetText(box, dialog_.FileName());
    if (box != Field::Output) FileNameChanged(box);
}

void Workflow::DropFiles(DroppedFiles& drop) {
    DropScope release(drop);
    const int count = drop.Count();
    for (int i = 0; i < count; ++i) {
        if (RouteFile(drop.Name(i))) break;
    }
}

void Workflow::RouteCommandLineFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (!RouteFile(name)) continue;
        if (names.size() > 1)
            ShowResultBox(boxes_, window_.Handle(), Format(Msg::FilesLeft, {name, std::to_string(names.size() - 1)}),
                          Tells::Notice);
        return;
    }
}

// --- options and password ----------------------------------------------------------

void Workflow::OptionBoxClicked(int tag) {
    switch (tag) {
    case CheckTag::MakeExecutable: FileNameChanged(Field::Source); break;
    case CheckTag::HideHints: window_.SetHintsShown(!window_.Checked(CheckTag::HideHints)); break;
    case CheckTag::HidePassword: window_.SetPasswordMasked(window_.Checked(CheckTag::HidePassword)); break;
    case CheckTag::PwSymbols:
    case CheckTag::PwDigits:
    case CheckTag::PwUpper:
        options_.PasswordFlags = BitsFromBoxes(window_, PasswordFlagTags, options_.PasswordFlags);
        PasswordLengthChanged();
        break;
    case CheckTag::SendTo:
    case CheckTag::ContextMenu: ChangeExplorerEntry(tag); break;
    default: break;
    }
}

// --- Explorer's entries -------------------------------------------------------------

namespace {

constexpr std::pair<int, ExplorerEntry> ExplorerBoxes[] = {{CheckTag::SendTo, ExplorerEntry::SendTo},
                                                           {CheckTag::ContextMenu, ExplorerEntry::Verb}};

}  // namespace

void Workflow::ChangeExplorerEntry(int tag) {
    const ExplorerEntry entry = tag == CheckTag::SendTo ? ExplorerEntry::SendTo : ExplorerEntry::Verb;
    const unsigned long error =
        window_.Checked(tag) ? explorer_.Register(entry, Text(Msg::ExplorerVerb)) : explorer_.Unregister(entry);
    if (error) ShowErrorBox(boxes_, window_.Handle(), Format(Msg::ExplorerFailed, {std::to_string(error)}));
    window_.SetChecked(tag, explorer_.Registered(entry));
}

void Workflow::ShowExplorerEntries() {
    for (const auto& [tag, entry] : ExplorerBoxes)
        window_.SetChecked(tag, explorer_.Registered(entry));
}

void Workflow::RenameExplorerVerb() {
    if (explorer_.Registered(ExplorerEntry::Verb)) explorer_.Register(ExplorerEntry::Verb, Text(Msg::ExplorerVerb));
}

namespace {
// Whole bits, rounded down, so that a shown strength is never more than the password has.
int WholeBits(std::size_t length, uint8_t flags) {
    return static_cast<int>(PasswordBits(static_cast<uint8_t>(std::min<std::size_t>(length, 255)), flags));
}
}  // namespace

void Workflow::GeneratePassword() {
    const int length = std::clamp(window_.PasswordLengthSetting(), 0, 255);
    const WipedBytes password(kagiroku::GeneratePassword(static_cast<uint8_t>(length), options_.PasswordFlags));
    window_.SetText(Field::Password, password.bytes);
    window_.SetText(Field::Confirmation, password.bytes);
    // Shown once, so that a masked password can still be read and kept.
    window_.ShowGeneratedPassword(password.bytes, WholeBits(password.bytes.size(), options_.PasswordFlags));
}

void Workflow::PasswordLengthChanged() {
    const int length = std::clamp(window_.PasswordLengthSetting(), 0, 255);
    window_.SetGeneratorStrength(WholeBits(static_cast<std::size_t>(length), options_.PasswordFlags));
}

// --- option words ------------------------------------------------------------------

void Workflow::LoadOptions() {
    std::string file;
    const bool firstStart = !ResolveSettingsFile(file);
    LoadFlags(options_);
    if (firstStart) {
        options_.CheckBoxFlags |= NewFormatFlag | HidePasswordFlag;
        options_.Table[MkpwNum].Value =
            static_cast<uint16_t>(PasswordLengthFor(FirstStartBits, options_.PasswordFlags));
    }
}

void Workflow::ShowOptions() {
    for (std::size_t bit = 0; bit < std::size(CheckBoxFlagTags); ++bit)
        Tick(CheckBoxFlagTags[bit], (options_.CheckBoxFlags >> bit) & 1);
    // Each password box that changes reads all three boxes into the word; the
    // loaded word is put back so that bits of boxes not yet ticked survive.
    const uint8_t loaded = options_.PasswordFlags;
    for (std::size_t bit = 0; bit < std::size(PasswordFlagTags); ++bit) {
        Tick(PasswordFlagTags[bit], (loaded >> bit) & 1);
        options_.PasswordFlags = loaded;
    }
    window_.SetPasswordLengthSetting(options_.Value(MkpwNum));
    ShowExplorerEntries();
    PasswordLengthChanged();
}

void Workflow::Tick(int tag, bool checked) {
    if (window_.Checked(tag) == checked) return;
    window_.SetChecked(tag, checked);
    OptionBoxClicked(tag);
}

void Workflow::SaveOptions() {
    options_.CheckBoxFlags = BitsFromBoxes(window_, CheckBoxFlagTags, options_.CheckBoxFlags);
    options_.Table[MkpwNum].Value = static_cast<uint16_t>(window_.PasswordLengthSetting());
    SaveFlags(options_);
}

}  // namespace kagiroku
