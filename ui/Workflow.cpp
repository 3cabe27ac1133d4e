// Workflow: the run and check commands, routing, browsing, dropping, options.
#include "ui/Workflow.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

#include "app/OutputName.h"
#include "app/PasswordGenerator.h"
#include "app/RunSteps.h"
#include "engine/Container.h"
#include "engine/Crypto.h"
#include "engine/FileNames.h"
#include "engine/IoError.h"
#include "engine/SealedContainer.h"
#include "engine/TextCodec.h"
#include "settings/SettingsStore.h"
#include "ui/ContainerKind.h"
#include "ui/History.h"
#include "ui/NewWindowTexts.h"

namespace kagiroku {

namespace {

constexpr int MinPasswordBytes = 4;
constexpr int MaxPasswordBytes = 255;

// Format 1 keeps names and passwords in Shift-JIS (CP932): the way out of a
// character outside it.
const char* const ChooseNewFormat = "\r環境設定で「新形式で暗号化」を選んで下さい";

// A label caption is "&T." + field name + full-width colon; the colon is two
// bytes in Shift-JIS (and three in UTF-8).
constexpr std::size_t AcceleratorBytes = 3;
constexpr std::size_t ColonBytes = sizeof("：") - 1;

std::string FieldName(const std::string& caption) {
    if (caption.size() <= AcceleratorBytes + ColonBytes) return std::string();
    return caption.substr(AcceleratorBytes, caption.size() - AcceleratorBytes - ColonBytes);
}

std::string FieldErrorReason(FieldError error, const std::string& passwordHint) {
    switch (error) {
    case FieldError::Missing: return "が有りません";
    case FieldError::Invalid: return "が不正です";
    case FieldError::NeedsExe: return "を .EXE にして下さい";
    case FieldError::MustNotBeExe: return "を .EXE 以外にして下さい";
    case FieldError::PasswordLength: return passwordHint;
    case FieldError::SameAsSource: return std::string("と") + "暗号化対象ファイル名" + "を別名にして下さい";
    case FieldError::NameOutsideCp932:
        return std::string("に従来形式では保存できない文字 (Shift-JIS 以外) が有ります") + ChooseNewFormat;
    case FieldError::PasswordOutsideCp932: return "従来形式のﾊﾟｽﾜｰﾄﾞには Shift-JIS 以外の文字は使えません";
    case FieldError::PasswordMismatch: return NewWindowTexts::PasswordMismatch;
    }
    return std::string();
}

std::string SuccessText(int64_t size) { return "成功です！　Size : " + std::to_string(size); }

// The status line of the progress dialog.
const char* const KeyStatus = "ﾊﾟｽﾜｰﾄﾞから鍵を作成中...";
const char* const CheckStatus = "ﾊﾟｽﾜｰﾄﾞ確認中...";
const char* const ExtractStatusText = "解凍中...";

std::string StageStatus(RunStage stage) {
    switch (stage) {
    case RunStage::Compressing: return "圧縮中...";
    case RunStage::Enciphering: return "暗号化中...";
    case RunStage::Restoring: return "復号化中...";
    case RunStage::Extracting: return ExtractStatusText;
    }
    return std::string();
}

// The run's reports as the dialog shows them. Format 2 derives its key
// (about a second) before the first enciphered byte: once compression is
// over (its last report), or from the start, the dialog says so.
RunProgress DialogProgress(ProgressReport& report, int format) {
    return [&report, format](RunStage stage, int64_t done, int64_t total) {
        if (stage == RunStage::Compressing && format == 2 && done >= total) {
            report.Report(KeyStatus, 0, 0);
            return;
        }
        report.Report(StageStatus(stage), done, total);
    };
}

// What a cancelled run says instead of its result.
const char* const CancelledText = "中止しました！";
const char* const NothingWrittenText = "\rﾌｧｲﾙは作成していません";
// A cancelled extraction keeps the restored archive and what was extracted whole.
const char* const ExtractCancelledText = "\r復号化したﾌｧｲﾙと解凍済みのﾌｧｲﾙは残っています";

// The members an extraction did not begin for want of disk space.
std::string NoRoomText(const LhaCommandResult& extraction) {
    std::string text;
    for (const LhaMemberNote& note : extraction.notes)
        if (LhaOutcomeOf(note.code) == LhaOutcome::NoRoom) text += "\r" + note.name;
    return text.empty() ? text : "\rﾃﾞｨｽｸの空きが足りないため解凍しなかったﾌｧｲﾙ:" + text;
}

// Format 1 counts in 32 bits; format 2 has no such limit.
const char* const Format1LimitText =
    "\r\r従来形式で暗号化できるのは 2 GB 未満のﾌｧｲﾙです！"
    "\r環境設定で「新形式で暗号化」を選べばｻｲｽﾞの制限はありません";

// The text of a failed decryption or check: the code's text, and for a
// damaged format-2 container where the damage is.
std::string FailureText(int32_t code, int64_t damagedAt) {
    if (code == SealedPasswordError) return "パスワードが違います!";
    if (code == HeaderDamagedError) return "ﾍｯﾀﾞが壊れています!";
    SealedResult sealed;
    sealed.code = code;
    sealed.damagedAt = damagedAt;
    return SealedErrorText(sealed);
}

bool IsPasswordFailure(int64_t code) { return code == PasswordError || code == SealedPasswordError; }

// The option boxes in the order of their bits: CheckBox1..CheckBox7 in the
// check-box flags (bit 6: encrypt in the new format), CheckBoxPW1..3 in the
// password flags.
constexpr int CheckBoxFlagTags[] = {CheckTag::MakeExecutable, CheckTag::CompressFirst, CheckTag::DeleteSource,
                                    CheckTag::ExtractResult,  CheckTag::HideHints,     CheckTag::HidePassword,
                                    CheckTag::NewFormat};
constexpr int PasswordFlagTags[] = {CheckTag::PwSymbols, CheckTag::PwDigits, CheckTag::PwUpper};
constexpr uint8_t NewFormatFlag = 0x40;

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

Workflow::Workflow(MainWindow& window, MessageBoxApi& boxes, OpenFileDialog& dialog, ProgressView& progress)
    : FWindow(window), FBoxes(boxes), FDialog(dialog), FProgress(progress), FKdfCost(KR2_LOGN_DEFAULT) {}

// --- validation -------------------------------------------------------------

bool Workflow::ValidateRun() {
    const bool encrypt = FWindow.ActiveTab() == Tab::Encrypt;
    const Field input = encrypt ? Field::Source : Field::Container;
    const std::string inputName = FWindow.Text(input);
    if (!FileExists(inputName)) {
        ReportFieldError(input, FWindow.LabelCaption(input), FieldError::Missing);
        return false;
    }
    const int format = RunFormat();
    std::string cp932;
    if (encrypt && format == 1 && !ToContainerText(ExtractFileName(inputName), cp932)) {
        ReportFieldError(input, FWindow.LabelCaption(input), FieldError::NameOutsideCp932);
        return false;
    }
    const crypto::WipedBytes password(FWindow.Text(Field::Password));
    const int length = PasswordByteLength(password.bytes, format);
    if (length < 0) {
        ReportFieldError(Field::Password, std::string(), FieldError::PasswordOutsideCp932);
        return false;
    }
    if (length < MinPasswordBytes || length > MaxPasswordBytes) {
        ReportFieldError(Field::Password, std::string(), FieldError::PasswordLength);
        return false;
    }
    // A masked password is typed twice when it makes a container.
    if (encrypt && FWindow.Checked(CheckTag::HidePassword)) {
        const crypto::WipedBytes confirmation(FWindow.Text(Field::Confirmation));
        if (confirmation.bytes != password.bytes) {
            ReportFieldError(Field::Confirmation, std::string(), FieldError::PasswordMismatch);
            return false;
        }
    }
    return encrypt ? CheckOutputName() : true;
}

// The format a run on the active tab writes or reads: the new-format box on
// the encrypt tab, the container's own on the decrypt tab (format 1 for a
// file that is no container: the run will say so).
int Workflow::RunFormat() {
    if (FWindow.ActiveTab() == Tab::Encrypt) return FWindow.Checked(CheckTag::NewFormat) ? 2 : 1;
    const ContainerKind kind = RecogniseContainer(FWindow.Text(Field::Container));
    return kind.format == 2 ? 2 : 1;
}

// The output-name half of the validation, on the encrypt tab.
bool Workflow::CheckOutputName() {
    const std::string output = FWindow.Text(Field::Output);
    const std::string caption = FWindow.LabelCaption(Field::Output);
    const std::string ext = ExtractFileExt(output);
    const bool executable = FWindow.Checked(CheckTag::MakeExecutable);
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
    const std::string source = FWindow.Text(Field::Source);
    // Links and short names are caught too: writing over the source would
    // lose it (and "delete source" would then delete the container).
    if (SameFileName(source, output) || SameFile(source, output)) {
        ReportFieldError(Field::Output, caption, FieldError::SameAsSource);
        return false;
    }
    const std::string question =
        output + "\r" + "暗号化出力ファイル名" + "が既に存在します！" + "\r" + "書き換えて宜しいですか？";
    if (AskYesNoDefaultNo(FBoxes, FWindow.Handle(), question)) return true;
    FWindow.Focus(Field::Output);
    return false;
}

bool Workflow::AskReplaceRestored(const std::string& restored) {
    int64_t size = 0;
    std::string modified;
    std::string question = restored + "\r" + "復号化ファイル" + "が既に存在します！";
    if (FileStamp(restored, size, modified)) question += "\r" + std::to_string(size) + " ﾊﾞｲﾄ  " + modified;
    question += "\r\r書き換えて宜しいですか？";
    return AskYesNoDefaultNo(FBoxes, FWindow.Handle(), question);
}

void Workflow::ReportFieldError(Field field, const std::string& labelCaption, FieldError error) {
    // The password itself is never shown: one "*" per byte stands for it
    // (bytes of the format the run writes or reads).
    std::string shown;
    if (field == Field::Confirmation) {
        // Neither password is shown.
        ShowErrorBox(FBoxes, FWindow.Handle(), FieldErrorReason(error, std::string()));
        FWindow.Focus(field);
        return;
    }
    if (field == Field::Password) {
        const crypto::WipedBytes password(FWindow.Text(field));
        const int length = PasswordByteLength(password.bytes, RunFormat());
        shown.assign(length < 0 ? password.bytes.size() : static_cast<std::size_t>(length), '*');
    } else {
        shown = FWindow.Text(field);
    }
    std::string reason = FieldErrorReason(error, FWindow.PasswordHint());
    if (error == FieldError::PasswordOutsideCp932 && FWindow.ActiveTab() == Tab::Encrypt) reason += ChooseNewFormat;
    const std::string text = shown + "\r\r" + FieldName(labelCaption) + reason + "！";
    ShowErrorBox(FBoxes, FWindow.Handle(), text);
    FWindow.Focus(field);
}

// --- run and check ------------------------------------------------------------

void Workflow::Run() {
    if (!ValidateRun()) return;
    if (FWindow.ActiveTab() == Tab::Encrypt)
        EncryptRun();
    else
        DecryptRun();
}

void Workflow::EncryptRun() {
    const std::string source = FWindow.Text(Field::Source);
    const std::string output = FWindow.Text(Field::Output);
    // Wiped when the run ends, and kept out of the page file meanwhile.
    crypto::WipedBytes password(FWindow.Text(Field::Password));
    password.Lock();
    EncryptOptions options;
    options.makeExecutable = FWindow.Checked(CheckTag::MakeExecutable);
    options.compressFirst = FWindow.Checked(CheckTag::CompressFirst);
    options.deleteSource = FWindow.Checked(CheckTag::DeleteSource);
    options.format = FWindow.Checked(CheckTag::NewFormat) ? 2 : 1;
    options.kdfCost = FKdfCost;
    const std::string firstStatus = options.compressFirst ? StageStatus(RunStage::Compressing)
                                    : options.format == 2 ? KeyStatus
                                                          : StageStatus(RunStage::Enciphering);
    EncryptResult run;
    std::string result;
    try {
        FProgress.Run(FWindow.Handle(), source, firstStatus, [&](ProgressReport& report) {
            run = RunEncryption(source, output, password.bytes, options, report.Owner(),
                                DialogProgress(report, options.format));
        });
    } catch (const Cancelled&) {
        ShowInfoBox(FBoxes, FWindow.Handle(), output + "\r\r" + CancelledText + NothingWrittenText);
        return;
    } catch (const IoError& error) {
        // Refused before anything was written.
        if (options.format != 1 || error.Code() != IoFileTooLarge) throw;
        result = std::string("失敗です！") + Format1LimitText;
    }
    if (result.empty()) {
        if (run.status == EncryptStatus::CompressFailed) return;
        if (run.status == EncryptStatus::Failed) {
            result = "失敗です！";
        } else {
            AddToHistory(FWindow, Field::Source, FWindow.Text(Field::Source), HistoryMaximum);
            AddToHistory(FWindow, Field::Output, FWindow.Text(Field::Output), HistoryMaximum);
            AddToHistory(FWindow, Field::Container, FWindow.Text(Field::Output), HistoryMaximum);
            result = SuccessText(run.size);
            if (run.sourceDeleted) result += "\r\r" + source + "\r対象ﾌｧｲﾙを削除しました！";
            if (run.sourceKept == SourceKept::Replaced)
                result += "\r\r" + source + "\r対象ﾌｧｲﾙは別のﾌｧｲﾙに置き換えられたため削除しませんでした！";
            if (run.sourceKept == SourceKept::Changed)
                result += "\r\r" + source + "\r対象ﾌｧｲﾙは暗号化中に変更されたため削除しませんでした！";
            if (run.sourceKept == SourceKept::NotDeleted)
                result += "\r\r" + source + "\r対象ﾌｧｲﾙを削除できませんでした！";
        }
    }
    const std::string head = FWindow.Text(Field::Output);
    ShowInfoBox(FBoxes, FWindow.Handle(), head + "\r\r" + "作成" + result);
}

void Workflow::DecryptRun() {
    const std::string container = FWindow.Text(Field::Container);
    crypto::WipedBytes password(FWindow.Text(Field::Password));
    password.Lock();
    const ContainerKind kind = RecogniseContainer(container);
    if (kind.outOfRange) {
        // Not even readable as a container: too short, or too large for format 1.
        ShowInfoBox(FBoxes, FWindow.Handle(), "\r\r作成" + ContainerErrorText(NotContainer));
        return;
    }
    DecryptOptions options;
    const bool extract = FWindow.Checked(CheckTag::ExtractResult);
    const std::string firstStatus = kind.format == 2 ? KeyStatus : StageStatus(RunStage::Restoring);
    DecryptResult run;
    auto restore = [&](ProgressReport& report) {
        run = RunDecryption(container, password.bytes, options, report.Owner(), DialogProgress(report, kind.format));
        if (run.code < 0 || !extract || !IsLzhName(run.restored)) return;
        // The restored file is in place: a Cancel from here on stops the
        // extraction only (an outcome in run.extract), and the file stays.
        report.Report(ExtractStatusText, 0, 0, false);
        ExtractRestored(run, false, report.Owner(), DialogProgress(report, kind.format));
    };
    try {
        FProgress.Run(FWindow.Handle(), container, firstStatus, restore);
        // A file of the stored name is replaced only when the user says so;
        // the run wrote nothing before asking.
        if (run.code == TargetExistsError && AskReplaceRestored(run.restored)) {
            options.replaceExisting = true;
            FProgress.Run(FWindow.Handle(), container, firstStatus, restore);
        }
    } catch (const Cancelled&) {
        ShowInfoBox(FBoxes, FWindow.Handle(), container + "\r\r" + CancelledText + NothingWrittenText);
        return;
    }
    std::string result;
    if (run.code < 0) {
        result = FailureText(static_cast<int32_t>(run.code), run.damagedAt);
        if (IsPasswordFailure(run.code)) FWindow.Focus(Field::Password);
    } else {
        AddToHistory(FWindow, Field::Container, FWindow.Text(Field::Container), HistoryMaximum);
        result = SuccessText(run.code);
        if (run.extract == ExtractStatus::Extracted)
            result += "\r\r" + run.restored + "\r解凍しました！";
        else if (run.extract == ExtractStatus::Failed)
            result += "\r\r" + run.restored + "\r解凍失敗です！" + NoRoomText(run.extraction);
        else if (run.extract == ExtractStatus::Cancelled)
            result += "\r\r" + run.restored + "\r解凍を中止しました！" + ExtractCancelledText;
        // Named: a member that would have replaced the container (or had an unsafe name) was skipped.
        if (run.extract == ExtractStatus::Failed && run.extraction.outcome == LhaOutcome::SkippedUnsafe)
            result += "\r安全でない名前の書庫内ﾌｧｲﾙと、" + container + " を上書きする書庫内ﾌｧｲﾙは解凍しませんでした！";
    }
    ShowInfoBox(FBoxes, FWindow.Handle(), run.restored + "\r\r" + "作成" + result);
}

void Workflow::CheckContainerPassword() {
    if (!ValidateRun()) return;
    const std::string container = FWindow.Text(Field::Container);
    const ContainerKind kind = RecogniseContainer(container);
    if (kind.format == 2) {
        CheckSealed(container);
        return;
    }
    std::string text;
    if (kind.outOfRange) {
        text = ContainerErrorText(NotContainer);
    } else {
        std::string name = container;
        uint8_t format = 0;
        const crypto::WipedBytes password(FWindow.Text(Field::Password));
        const int32_t code = ProbeContainer(container, password.bytes, format, name);
        if (code < 0) {
            text = ContainerErrorText(code);
            if (code == PasswordError) FWindow.Focus(Field::Password);
        } else {
            text = "ﾌｧｲﾙ名： " + name + "\r\rﾌｧｲﾙSize： " + std::to_string(code);
        }
    }
    ShowInfoBox(FBoxes, FWindow.Handle(), text, "復号化ﾌｧｲﾙ名");
}

// The check of a format-2 container: the key derivation takes about a
// second, so it runs under the progress view.
void Workflow::CheckSealed(const std::string& container) {
    crypto::WipedBytes password(FWindow.Text(Field::Password));
    password.Lock();
    SealedResult probe;
    std::string text;
    try {
        FProgress.Run(FWindow.Handle(), container, CheckStatus, [&](ProgressReport& report) {
            probe = ProbeSealed(container, password.bytes);
            // The probe cannot be stopped half-way; a Cancel meanwhile is
            // honoured here.
            report.Report(CheckStatus, 1, 1);
        });
        if (probe.code < 0) {
            text = FailureText(probe.code, probe.damagedAt);
            if (IsPasswordFailure(probe.code)) FWindow.Focus(Field::Password);
        } else {
            text = "ﾌｧｲﾙ名： " + probe.name + "\r\rﾌｧｲﾙSize： " + std::to_string(probe.size);
        }
    } catch (const Cancelled&) {
        text = CancelledText;
    }
    ShowInfoBox(FBoxes, FWindow.Handle(), text, "復号化ﾌｧｲﾙ名");
}

// --- file selection -------------------------------------------------------------

bool Workflow::RouteFile(const std::string& name) {
    const int32_t code = RecogniseContainer(name).code;
    if (code == NotContainer) {
        FWindow.SetActiveTab(Tab::Encrypt);
        FWindow.SetText(Field::Source, name);
        FWindow.SetText(Field::Container, std::string());
        if (!FInChange) FileNameChanged(Field::Source);
    } else if (code == 0 || code == 1) {
        FWindow.SetActiveTab(Tab::Decrypt);
        FWindow.SetText(Field::Source, std::string());
        FWindow.SetText(Field::Output, std::string());
        FWindow.SetText(Field::Container, name);
    } else {
        return false;
    }
    FWindow.UpdateForActiveTab();
    return true;
}

void Workflow::FileNameChanged(Field box) {
    const std::string text = FWindow.Text(box);
    if (!FileExists(text)) return;
    {
        FlagScope inChange(FInChange);
        RouteFile(text);
    }
    if (FWindow.ActiveTab() == Tab::Encrypt) {
        const bool executable = FWindow.Checked(CheckTag::MakeExecutable);
        FWindow.SetText(Field::Output, MakeOutputName(text, executable));
    }
    // Short as the run would count it; the container's own format is not
    // looked at here, so the decrypt tab counts as format 1 does.
    const crypto::WipedBytes password(FWindow.Text(Field::Password));
    const bool newFormat = FWindow.ActiveTab() == Tab::Encrypt && FWindow.Checked(CheckTag::NewFormat);
    int length = PasswordByteLength(password.bytes, newFormat ? 2 : 1);
    if (length < 0) length = static_cast<int>(password.bytes.size());
    if (length < MinPasswordBytes) FWindow.Focus(Field::Password);
}

void Workflow::Browse(Field box) {
    if (box != Field::Source && box != Field::Output && box != Field::Container) return;
    FDialog.SetTitle(FieldName(FWindow.LabelCaption(box)));
    FDialog.SetOptions(true, box != Field::Output);
    const std::string text = FWindow.Text(box);
    const std::string folder = text.empty() ? std::string() : ExtractFilePath(ExpandFileName(text));
    if (!folder.empty()) FDialog.SetInitialDir(folder);
    const std::string fileName = ExtractFileName(text);
    if (!fileName.empty()) FDialog.SetFileName(fileName);
    FDialog.SetFilter(box == Field::Container ? ContainerFilter : DocumentFilter);
    if (!FDialog.Execute(FWindow.Handle())) return;
    FWindow.SetText(box, FDialog.FileName());
    if (box != Field::Output) FileNameChanged(box);
}

void Workflow::DropFiles(DroppedFiles& drop) {
    DropScope release(drop);
    const int count = drop.Count();
    for (int i = 0; i < count; ++i) {
        if (RouteFile(drop.Name(i))) break;
    }
}

// --- options and password ----------------------------------------------------------

void Workflow::OptionBoxClicked(int tag) {
    switch (tag) {
    case CheckTag::MakeExecutable: FileNameChanged(Field::Source); break;
    case CheckTag::HideHints: FWindow.SetHintsShown(!FWindow.Checked(CheckTag::HideHints)); break;
    case CheckTag::HidePassword: FWindow.SetPasswordMasked(FWindow.Checked(CheckTag::HidePassword)); break;
    case CheckTag::PwSymbols:
    case CheckTag::PwDigits:
    case CheckTag::PwUpper:
        FOptions.PasswordFlags = BitsFromBoxes(FWindow, PasswordFlagTags, FOptions.PasswordFlags);
        break;
    default: break;
    }
}

void Workflow::GeneratePassword() {
    const int length = std::clamp(FWindow.PasswordLengthSetting(), 0, 255);
    const crypto::WipedBytes password(kagiroku::GeneratePassword(static_cast<uint8_t>(length), FOptions.PasswordFlags));
    FWindow.SetText(Field::Password, password.bytes);
    FWindow.SetText(Field::Confirmation, password.bytes);
}

// --- option words ------------------------------------------------------------------

void Workflow::LoadOptions() {
    std::string file;
    const bool firstStart = !ResolveSettingsFile(file);
    LoadFlags(FOptions);
    if (firstStart) FOptions.CheckBoxFlags |= NewFormatFlag | HidePasswordFlag;
}

void Workflow::ShowOptions() {
    for (std::size_t bit = 0; bit < std::size(CheckBoxFlagTags); ++bit)
        Tick(CheckBoxFlagTags[bit], (FOptions.CheckBoxFlags >> bit) & 1);
    // Each password box that changes reads all three boxes into the word; the
    // loaded word is put back so that bits of boxes not yet ticked survive.
    const uint8_t loaded = FOptions.PasswordFlags;
    for (std::size_t bit = 0; bit < std::size(PasswordFlagTags); ++bit) {
        Tick(PasswordFlagTags[bit], (loaded >> bit) & 1);
        FOptions.PasswordFlags = loaded;
    }
    FWindow.SetPasswordLengthSetting(FOptions.Value(MkpwNum));
}

void Workflow::Tick(int tag, bool checked) {
    if (FWindow.Checked(tag) == checked) return;
    FWindow.SetChecked(tag, checked);
    OptionBoxClicked(tag);
}

void Workflow::SaveOptions() {
    FOptions.CheckBoxFlags = BitsFromBoxes(FWindow, CheckBoxFlagTags, FOptions.CheckBoxFlags);
    FOptions.Table[MkpwNum].Value = static_cast<uint16_t>(FWindow.PasswordLengthSetting());
    SaveFlags(FOptions);
}

}  // namespace kagiroku
