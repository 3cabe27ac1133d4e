// Workflow: the run and check commands, routing, browsing, dropping, options.
#include "ui/Workflow.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "engine/Container.h"
#include "engine/FileNames.h"
#include "engine/IoError.h"
#include "engine/SealedContainer.h"
#include "engine/TextCodec.h"
#include "settings/SettingsStore.h"
#include "ui/ContainerKind.h"
#include "ui/History.h"
#include "ui/OutputName.h"
#include "ui/PasswordGenerator.h"
#include "ui/RunSteps.h"

namespace kagiroku {

namespace {

constexpr int MinPasswordBytes = 4;
constexpr int MaxPasswordBytes = 255;

// Field error kinds beyond the six of the design: format 1 keeps names and
// passwords in Shift-JIS (CP932) and cannot take a character outside it.
constexpr int NameOutsideCp932 = 7;
constexpr int PasswordOutsideCp932 = 8;
const char* const ChooseNewFormat = "\r環境設定で「新形式で暗号化」を選んで下さい";

// A label caption is "&T." + field name + full-width colon; the colon is two
// bytes in Shift-JIS (and three in UTF-8).
constexpr std::size_t AcceleratorBytes = 3;
constexpr std::size_t ColonBytes = sizeof("：") - 1;

std::string FieldName(const std::string& caption)
{
    if (caption.size() <= AcceleratorBytes + ColonBytes) return std::string();
    return caption.substr(AcceleratorBytes, caption.size() - AcceleratorBytes - ColonBytes);
}

std::string FieldErrorReason(int kind, const std::string& passwordHint)
{
    switch (kind) {
    case 1: return "が有りません";
    case 2: return "が不正です";
    case 3: return "を .EXE にして下さい";
    case 4: return "を .EXE 以外にして下さい";
    case 5: return passwordHint;
    case 6: return std::string("と") + "暗号化対象ファイル名" + "を別名にして下さい";
    case NameOutsideCp932:
        return std::string("に従来形式では保存できない文字 (Shift-JIS 以外) が有ります") + ChooseNewFormat;
    case PasswordOutsideCp932:
        return "従来形式のﾊﾟｽﾜｰﾄﾞには Shift-JIS 以外の文字は使えません";
    default: return std::string();
    }
}

std::string SuccessText(int64_t size)
{
    return "成功です！　Size : " + std::to_string(size);
}

// The status line of the progress dialog.
const char* const KeyStatus = "ﾊﾟｽﾜｰﾄﾞから鍵を作成中...";
const char* const CheckStatus = "ﾊﾟｽﾜｰﾄﾞ確認中...";
const char* const ExtractStatusText = "解凍中...";

std::string StageStatus(RunStage stage)
{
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
RunProgress DialogProgress(ProgressReport& report, int format)
{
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
// Format 1 counts in 32 bits; format 2 has no such limit.
const char* const Format1LimitText =
    "\r\r従来形式で暗号化できるのは 2 GB 未満のﾌｧｲﾙです！"
    "\r環境設定で「新形式で暗号化」を選べばｻｲｽﾞの制限はありません";

// The text of a failed decryption or check: the code's text, and for a
// damaged format-2 container where the damage is.
std::string FailureText(int32_t code, int64_t damagedAt)
{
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
uint8_t BitsFromBoxes(const MainWindow& window, const int (&tags)[N], uint8_t word)
{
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
    : FWindow(window), FBoxes(boxes), FDialog(dialog), FProgress(progress), FKdfCost(KR2_LOGN_DEFAULT)
{
}

// --- validation -------------------------------------------------------------

bool Workflow::ValidateRun()
{
    const bool encrypt = FWindow.ActiveTab() == Tab::Encrypt;
    const Field input = encrypt ? Field::ComboBox1 : Field::ComboBox3;
    const std::string inputName = FWindow.Text(input);
    if (!FileExists(inputName)) {
        ReportFieldError(input, FWindow.LabelCaption(input), 1);
        return false;
    }
    const int format = RunFormat();
    std::string cp932;
    if (encrypt && format == 1 && !ToContainerText(ExtractFileName(inputName), cp932)) {
        ReportFieldError(input, FWindow.LabelCaption(input), NameOutsideCp932);
        return false;
    }
    const int length = PasswordByteLength(FWindow.Text(Field::Edit1), format);
    if (length < 0) {
        ReportFieldError(Field::Edit1, std::string(), PasswordOutsideCp932);
        return false;
    }
    if (length < MinPasswordBytes || length > MaxPasswordBytes) {
        ReportFieldError(Field::Edit1, std::string(), 5);
        return false;
    }
    return encrypt ? CheckOutputName() : true;
}

// The format a run on the active tab writes or reads: the new-format box on
// the encrypt tab, the container's own on the decrypt tab (format 1 for a
// file that is no container: the run will say so).
int Workflow::RunFormat()
{
    if (FWindow.ActiveTab() == Tab::Encrypt) return FWindow.Checked(CheckTag::NewFormat) ? 2 : 1;
    const ContainerKind kind = RecogniseContainer(FWindow.Text(Field::ComboBox3));
    return kind.format == 2 ? 2 : 1;
}

// The output-name half of the validation, on the encrypt tab.
bool Workflow::CheckOutputName()
{
    const std::string output = FWindow.Text(Field::ComboBox2);
    const std::string caption = FWindow.LabelCaption(Field::ComboBox2);
    const std::string ext = ExtractFileExt(output);
    int kind = 0;
    if (ExtractFileName(output).empty() || ext.empty()) kind = 2;
    else if (FWindow.Checked(CheckTag::MakeExecutable) && !SameExtension(ext, ".exe")) kind = 3;
    else if (!FWindow.Checked(CheckTag::MakeExecutable) && SameExtension(ext, ".exe")) kind = 4;
    if (kind != 0) {
        ReportFieldError(Field::ComboBox2, caption, kind);
        return false;
    }
    if (!FileExists(output)) return true;
    const std::string source = FWindow.Text(Field::ComboBox1);
    // Links and short names are caught too: writing over the source would
    // lose it (and "delete source" would then delete the container).
    if (SameFileName(source, output) || SameFile(source, output)) {
        ReportFieldError(Field::ComboBox2, caption, 6);
        return false;
    }
    const std::string question = output + "\r" + "暗号化出力ファイル名" + "が既に存在します！" +
                                 "\r" + "書き換えて宜しいですか？";
    if (AskYesNo(FBoxes, FWindow.Handle(), question)) return true;
    FWindow.Focus(Field::ComboBox2);
    return false;
}

bool Workflow::AskReplaceRestored(const std::string& restored)
{
    int64_t size = 0;
    std::string modified;
    std::string question = restored + "\r" + "復号化ファイル" + "が既に存在します！";
    if (FileStamp(restored, size, modified))
        question += "\r" + std::to_string(size) + " ﾊﾞｲﾄ  " + modified;
    question += "\r\r書き換えて宜しいですか？";
    return AskYesNoDefaultNo(FBoxes, FWindow.Handle(), question);
}

void Workflow::ReportFieldError(Field field, const std::string& labelCaption, int kind)
{
    // The password itself is never shown: one "*" per byte stands for it
    // (bytes of the format the run writes or reads).
    std::string shown;
    if (field == Field::Edit1) {
        const std::string password = FWindow.Text(field);
        const int length = PasswordByteLength(password, RunFormat());
        shown.assign(length < 0 ? password.size() : static_cast<std::size_t>(length), '*');
    } else {
        shown = FWindow.Text(field);
    }
    std::string reason = FieldErrorReason(kind, FWindow.PasswordHint());
    if (kind == PasswordOutsideCp932 && FWindow.ActiveTab() == Tab::Encrypt) reason += ChooseNewFormat;
    const std::string text = shown + "\r\r" + FieldName(labelCaption) + reason + "！";
    ShowErrorBox(FBoxes, FWindow.Handle(), text);
    FWindow.Focus(field);
}

// --- run and check ------------------------------------------------------------

void Workflow::BitBtn1Click()
{
    if (!ValidateRun()) return;
    if (FWindow.ActiveTab() == Tab::Encrypt) EncryptRun();
    else DecryptRun();
}

void Workflow::EncryptRun()
{
    const std::string source = FWindow.Text(Field::ComboBox1);
    const std::string output = FWindow.Text(Field::ComboBox2);
    const std::string password = FWindow.Text(Field::Edit1);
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
            run = RunEncryption(source, output, password, options, report.Owner(),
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
            AddToHistory(FWindow, Field::ComboBox1, FWindow.Text(Field::ComboBox1), HistoryMaximum);
            AddToHistory(FWindow, Field::ComboBox2, FWindow.Text(Field::ComboBox2), HistoryMaximum);
            AddToHistory(FWindow, Field::ComboBox3, FWindow.Text(Field::ComboBox2), HistoryMaximum);
            result = SuccessText(run.size);
            if (options.deleteSource) result += "\r\r" + source + "\r対象ﾌｧｲﾙを削除しました！";
        }
    }
    const std::string head = FWindow.Text(Field::ComboBox2);
    ShowInfoBox(FBoxes, FWindow.Handle(), head + "\r\r" + "作成" + result);
}

void Workflow::DecryptRun()
{
    const std::string container = FWindow.Text(Field::ComboBox3);
    const std::string password = FWindow.Text(Field::Edit1);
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
        run = RunDecryption(container, password, options, report.Owner(), DialogProgress(report, kind.format));
        if (run.code < 0 || !extract || !IsLzhName(run.restored)) return;
        // The restored file is in place: from here on Cancel would lose it.
        report.Report(ExtractStatusText, 0, 0, false);
        ExtractRestored(run, false, report.Owner());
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
        ShowInfoBox(FBoxes, FWindow.Handle(),
                    container + "\r\r" + CancelledText + NothingWrittenText);
        return;
    }
    std::string result;
    if (run.code < 0) {
        result = FailureText(static_cast<int32_t>(run.code), run.damagedAt);
        if (IsPasswordFailure(run.code)) FWindow.Focus(Field::Edit1);
    } else {
        AddToHistory(FWindow, Field::ComboBox3, FWindow.Text(Field::ComboBox3), HistoryMaximum);
        result = SuccessText(run.code);
        if (run.extract == ExtractStatus::Extracted)
            result += "\r\r" + run.restored + "\r解凍しました！";
        else if (run.extract == ExtractStatus::Failed)
            result += "\r\r" + run.restored + "\r解凍失敗です！";
    }
    ShowInfoBox(FBoxes, FWindow.Handle(), run.restored + "\r\r" + "作成" + result);
}

void Workflow::Button5Click()
{
    if (!ValidateRun()) return;
    const std::string container = FWindow.Text(Field::ComboBox3);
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
        const int32_t code = ProbeContainer(container, FWindow.Text(Field::Edit1), format, name);
        if (code < 0) {
            text = ContainerErrorText(code);
            if (code == PasswordError) FWindow.Focus(Field::Edit1);
        } else {
            text = "ﾌｧｲﾙ名： " + name + "\r\rﾌｧｲﾙSize： " + std::to_string(code);
        }
    }
    ShowInfoBox(FBoxes, FWindow.Handle(), text, "復号化ﾌｧｲﾙ名");
}

// The check of a format-2 container: the key derivation takes about a
// second, so it runs under the progress view.
void Workflow::CheckSealed(const std::string& container)
{
    const std::string password = FWindow.Text(Field::Edit1);
    SealedResult probe;
    std::string text;
    try {
        FProgress.Run(FWindow.Handle(), container, CheckStatus, [&](ProgressReport& report) {
            probe = ProbeSealed(container, password);
            // The probe cannot be stopped half-way; a Cancel meanwhile is
            // honoured here.
            report.Report(CheckStatus, 1, 1);
        });
        if (probe.code < 0) {
            text = FailureText(probe.code, probe.damagedAt);
            if (IsPasswordFailure(probe.code)) FWindow.Focus(Field::Edit1);
        } else {
            text = "ﾌｧｲﾙ名： " + probe.name + "\r\rﾌｧｲﾙSize： " + std::to_string(probe.size);
        }
    } catch (const Cancelled&) {
        text = CancelledText;
    }
    ShowInfoBox(FBoxes, FWindow.Handle(), text, "復号化ﾌｧｲﾙ名");
}

// --- file selection -------------------------------------------------------------

bool Workflow::RouteFile(const std::string& name)
{
    const int32_t code = RecogniseContainer(name).code;
    if (code == NotContainer) {
        FWindow.SetActiveTab(Tab::Encrypt);
        FWindow.SetText(Field::ComboBox1, name);
        FWindow.SetText(Field::ComboBox3, std::string());
        if (!FInChange) ComboBoxChange(Field::ComboBox1);
    } else if (code == 0 || code == 1) {
        FWindow.SetActiveTab(Tab::Decrypt);
        FWindow.SetText(Field::ComboBox1, std::string());
        FWindow.SetText(Field::ComboBox2, std::string());
        FWindow.SetText(Field::ComboBox3, name);
    } else {
        return false;
    }
    FWindow.UpdateForActiveTab();
    return true;
}

void Workflow::ComboBoxChange(Field box)
{
    const std::string text = FWindow.Text(box);
    if (!FileExists(text)) return;
    {
        FlagScope inChange(FInChange);
        RouteFile(text);
    }
    if (FWindow.ActiveTab() == Tab::Encrypt) {
        const bool executable = FWindow.Checked(CheckTag::MakeExecutable);
        FWindow.SetText(Field::ComboBox2, MakeOutputName(text, executable));
    }
    // Short as the run would count it; the container's own format is not
    // looked at here, so the decrypt tab counts as format 1 does.
    const std::string password = FWindow.Text(Field::Edit1);
    const bool newFormat = FWindow.ActiveTab() == Tab::Encrypt && FWindow.Checked(CheckTag::NewFormat);
    int length = PasswordByteLength(password, newFormat ? 2 : 1);
    if (length < 0) length = static_cast<int>(password.size());
    if (length < MinPasswordBytes) FWindow.Focus(Field::Edit1);
}

void Workflow::ButtonClick(int tag)
{
    if (tag < 1 || tag > 3) return;
    const Field box = static_cast<Field>(tag);
    FDialog.SetTitle(FieldName(FWindow.LabelCaption(box)));
    FDialog.SetOptions(true, tag % 2 == 1);
    const std::string text = FWindow.Text(box);
    const std::string folder = text.empty() ? std::string() : ExtractFilePath(ExpandFileName(text));
    if (!folder.empty()) FDialog.SetInitialDir(folder);
    const std::string fileName = ExtractFileName(text);
    if (!fileName.empty()) FDialog.SetFileName(fileName);
    FDialog.SetFilter(tag == 3 ? ContainerFilter : DocumentFilter);
    if (!FDialog.Execute(FWindow.Handle())) return;
    FWindow.SetText(box, FDialog.FileName());
    if (tag != 2) ComboBoxChange(box);
}

void Workflow::WMDropFiles(DroppedFiles& drop)
{
    DropScope release(drop);
    const int count = drop.Count();
    for (int i = 0; i < count; ++i) {
        if (RouteFile(drop.Name(i))) break;
    }
}

// --- options and password ----------------------------------------------------------

void Workflow::CheckBoxClick(int tag)
{
    switch (tag) {
    case CheckTag::MakeExecutable:
        ComboBoxChange(Field::ComboBox1);
        break;
    case CheckTag::HideHints:
        FWindow.SetHintsShown(!FWindow.Checked(CheckTag::HideHints));
        break;
    case CheckTag::HidePassword:
        FWindow.SetPasswordMasked(FWindow.Checked(CheckTag::HidePassword));
        break;
    case CheckTag::PwSymbols:
    case CheckTag::PwDigits:
    case CheckTag::PwUpper:
        FOptions.PasswordFlags = BitsFromBoxes(FWindow, PasswordFlagTags, FOptions.PasswordFlags);
        break;
    default:
        break;
    }
}

void Workflow::Button4Click()
{
    const int length = std::clamp(FWindow.PasswordLengthSetting(), 0, 255);
    FWindow.SetText(Field::Edit1,
                    GeneratePassword(static_cast<uint8_t>(length), FOptions.PasswordFlags));
}

// --- option words ------------------------------------------------------------------

void Workflow::LoadOptions()
{
    std::string file;
    const bool firstStart = !ResolveSettingsFile(file);
    LoadFlags(FOptions);
    if (firstStart) FOptions.CheckBoxFlags |= NewFormatFlag;
}

void Workflow::ShowOptions()
{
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

void Workflow::Tick(int tag, bool checked)
{
    if (FWindow.Checked(tag) == checked) return;
    FWindow.SetChecked(tag, checked);
    CheckBoxClick(tag);
}

void Workflow::SaveOptions()
{
    FOptions.CheckBoxFlags = BitsFromBoxes(FWindow, CheckBoxFlagTags, FOptions.CheckBoxFlags);
    FOptions.Table[MkpwNum].Value = static_cast<uint16_t>(FWindow.PasswordLengthSetting());
    SaveFlags(FOptions);
}

}  // namespace kagiroku
