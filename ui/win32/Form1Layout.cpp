// The layout of TForm1: every control with its place, size, caption, tag, font and form-carried hint.
#include "ui/win32/Form1.h"

#include <algorithm>

#include "app/Containers.h"
#include "ui/MainWindow.h"
#include "ui/Texts.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Version.h"

namespace kagiroku {
namespace {

// A text of the catalogue (the form's own Text reads a field).
std::string Words(Msg id) { return Text(id); }

// Blue is used for the restore note and the title, navy for the version line; both are plain
// Windows COLORREF values.
const COLORREF clBlue = RGB(0, 0, 255);
const COLORREF clNavy = RGB(0, 0, 128);

// A password fits the edit while one of the formats can take it, counted as
// that format counts it. The run checks the count of the format it uses.
std::size_t PasswordMeasure(const std::string& text) { return ShortestPasswordLength(text); }

}  // namespace

// Places, sizes and fonts are pixels at 96 dpi; the form scales them to its
// window's resolution. The row below the password holds its confirmation on
// the encrypt tab. Controls are created in keyboard order within each parent.
void TForm1::CreateControls() {
    // The page control is made at the 96-dpi client size and then aligned to the whole client
    // area, so it grows with the form. The sheets are created in the order 0 encrypt, 1 decrypt, 2
    // settings, which is the page index ActiveTab reads and SetCaptions writes.
    Pages = std::make_unique<TPageControl>(this, IdPages, TBounds{0, 0, ClientWidth96, ClientHeight96});
    Pages->Align = TAlign::alClient;
    EncryptTab = std::make_unique<TTabSheet>(Pages.get(), IdEncryptTab, Words(Msg::TabEncrypt));
    DecryptTab = std::make_unique<TTabSheet>(Pages.get(), IdDecryptTab, Words(Msg::TabDecrypt));
    SettingsTab = std::make_unique<TTabSheet>(Pages.get(), IdSettingsTab, Words(Msg::TabSettings));
    // The sheets' contents come before the shared password row, because the last two lines of this
    // method point the tabs' password labels at PasswordEdit and need those labels to exist.
    CreateEncryptTab();
    CreateDecryptTab();
    CreateSettingsTab();

    // The password edit belongs to the form, not to a sheet, so one edit serves both the encrypt
    // and decrypt tabs; PagesChange hides it on the settings tab. Its 255 limit is counted by
    // PasswordMeasure, not by bytes.
    PasswordEdit = std::make_unique<TEdit>(this, IdPasswordEdit, TBounds{9, 154, 335, 21});
    PasswordEdit->SetMaxLength(255, PasswordMeasure);
    PasswordEdit->SetFont(TFontLook{"ＭＳ ゴシック", 13});
    // The password typed again, below it, while it is masked on the encrypt tab.
    ConfirmLabel = std::make_unique<TLabel>(this, IdConfirmLabel, 9, 183, Words(Msg::CaptionConfirm));
    // The confirmation starts 4 pixels right of its label and ends at the password's right edge (9
    // + 335 = 344). For a label 40 wide, confirmLeft is 53 and the width is 291. FormResize
    // repeats this with scaled values.
    const int confirmLeft = ConfirmLabel->Left() + ConfirmLabel->Width() + 4;
    ConfirmEdit = std::make_unique<TEdit>(this, IdConfirmEdit, TBounds{confirmLeft, 180, 9 + 335 - confirmLeft, 21});
    ConfirmEdit->SetMaxLength(255, PasswordMeasure);
    ConfirmEdit->SetFont(TFontLook{"ＭＳ ゴシック", 13});
    // The confirmation is always masked; the password edit is masked only through
    // SetPasswordMasked, and the confirmation only shows while it is.
    ConfirmEdit->SetPasswordChar('*');
    // The label's accelerator moves the focus to the edit, through the form's Alt+accelerator
    // handling.
    ConfirmLabel->FocusControl = ConfirmEdit.get();
    // Its glyph and hint are not set here; PagesChange loads them per tab, and FormCreate runs it
    // once at start.
    RunButton = std::make_unique<TBitBtn>(this, IdRunButton, TBounds{23, 214, 85, 61}, Words(Msg::CaptionRun));
    RunButton->Spacing = 2;
    // They lie over the tab area and are drawn above it.
    for (TControl* c : {static_cast<TControl*>(PasswordEdit.get()), static_cast<TControl*>(ConfirmLabel.get()),
                        static_cast<TControl*>(ConfirmEdit.get()), static_cast<TControl*>(RunButton.get())})
        SetWindowPos(c->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // Both tabs' password labels lead to the one form-level edit. These lines rely on
    // CreateEncryptTab and CreateDecryptTab having already run.
    EncryptPasswordLabel->FocusControl = PasswordEdit.get();
    DecryptPasswordLabel->FocusControl = PasswordEdit.get();
}

// The combo boxes and browse buttons carry their field's number as Tag. ButtonClick and
// ComboBoxChange cast Tag straight to Field, so 1 and 2 here must equal the values of
// Field::Source and Field::Output that Box maps.
void TForm1::CreateEncryptTab() {
    TTabSheet* sheet = EncryptTab.get();
    SourceLabel = std::make_unique<TLabel>(sheet, IdSourceLabel, 5, 10, Words(Msg::CaptionSource));
    SourceBox = std::make_unique<TComboBox>(sheet, IdSourceBox, TBounds{5, 30, 335, 20});
    SourceBox->Tag = 1;
    SourceLabel->FocusControl = SourceBox.get();
    // The browse button sits on the label's row, to its right, rather than beside the combo box.
    BrowseSourceButton = std::make_unique<TButton>(sheet, IdBrowseSourceButton, TBounds{150, 3, 60, 24},
                                                   Words(Msg::CaptionBrowseSource));
    BrowseSourceButton->Tag = 1;
    OutputLabel = std::make_unique<TLabel>(sheet, IdOutputLabel, 5, 61, Words(Msg::CaptionOutput));
    OutputBox = std::make_unique<TComboBox>(sheet, IdOutputBox, TBounds{5, 79, 335, 20});
    OutputBox->Tag = 2;
    OutputLabel->FocusControl = OutputBox.get();
    BrowseOutputButton = std::make_unique<TButton>(sheet, IdBrowseOutputButton, TBounds{149, 53, 60, 24},
                                                   Words(Msg::CaptionBrowseOutput));
    BrowseOutputButton->Tag = 2;
    EncryptPasswordLabel = std::make_unique<TLabel>(sheet, IdEncryptPasswordLabel, 5, 112, Words(Msg::CaptionPassword));
    // The generate button has no Tag because it is wired directly. AppShowHint rewrites its hint
    // with the length currently set.
    GenerateButton =
        std::make_unique<TButton>(sheet, IdGenerateButton, TBounds{148, 103, 98, 25}, Words(Msg::CaptionGenerate));

    // The option boxes' Tags are the numbers that Checked, SetChecked and OptionBoxClicked use.
    // CheckBoxByTag returns the first box whose Tag matches, so the tags of all its boxes must
    // stay distinct.
    EncryptOptionsGroup = std::make_unique<TGroupBox>(sheet, IdEncryptOptionsGroup, TBounds{125, 182, 210, 76},
                                                      Words(Msg::CaptionOptions));
    ExecutableBox = std::make_unique<TCheckBox>(EncryptOptionsGroup.get(), IdExecutableBox, TBounds{5, 14, 180, 17},
                                                Words(Msg::CaptionExecutable));
    ExecutableBox->Tag = 1;
    CompressBox = std::make_unique<TCheckBox>(EncryptOptionsGroup.get(), IdCompressBox, TBounds{5, 34, 180, 17},
                                              Words(Msg::CaptionCompress));
    CompressBox->Tag = 2;
    DeleteSourceBox = std::make_unique<TCheckBox>(EncryptOptionsGroup.get(), IdDeleteSourceBox, TBounds{5, 53, 180, 17},
                                                  Words(Msg::CaptionDeleteSource));
    DeleteSourceBox->Tag = 3;
}

void TForm1::CreateDecryptTab() {
    TTabSheet* sheet = DecryptTab.get();
    ContainerLabel = std::make_unique<TLabel>(sheet, IdContainerLabel, 5, 10, Words(Msg::CaptionContainer));
    ContainerBox = std::make_unique<TComboBox>(sheet, IdContainerBox, TBounds{5, 30, 335, 20});
    // Tag 3 here is Field::Container for the combo box. It does not clash with DeleteSourceBox's
    // tag 3, because Box and CheckBoxByTag search different sets of controls.
    ContainerBox->Tag = 3;
    ContainerLabel->FocusControl = ContainerBox.get();
    BrowseContainerButton = std::make_unique<TButton>(sheet, IdBrowseContainerButton, TBounds{150, 3, 60, 24},
                                                      Words(Msg::CaptionBrowseContainer));
    BrowseContainerButton->Tag = 3;
    // The note starts with no text; SetFixedTexts gives it the catalogue text and sizes it, at
    // show time and after each change of language.
    RestoreNoteLabel = std::make_unique<TLabel>(sheet, IdRestoreNoteLabel, 7, 60, "");
    RestoreNoteLabel->FontColor = clBlue;
    DecryptPasswordLabel = std::make_unique<TLabel>(sheet, IdDecryptPasswordLabel, 5, 112, Words(Msg::CaptionPassword));

    // This group is shorter than the encrypt tab's because it holds one box.
    DecryptOptionsGroup = std::make_unique<TGroupBox>(sheet, IdDecryptOptionsGroup, TBounds{125, 182, 210, 44},
                                                      Words(Msg::CaptionOptions));
    ExtractBox = std::make_unique<TCheckBox>(DecryptOptionsGroup.get(), IdExtractBox, TBounds{6, 17, 165, 17},
                                             Words(Msg::CaptionExtract));
    ExtractBox->Tag = 4;
    CheckButton = std::make_unique<TButton>(sheet, IdCheckButton, TBounds{175, 232, 115, 25}, Words(Msg::CaptionCheck));
}

// Two columns above the about panel: on the left the environment, the
// format and the Explorer boxes; on the right the generator with the strength
// of its setting, and the window's language below it.
void TForm1::CreateSettingsTab() {
    // The left column's groups stack at y 2, 64 and 110, each below the last; the about panel
    // starts at 175, under both columns.
    TTabSheet* sheet = SettingsTab.get();
    EnvironmentGroup =
        std::make_unique<TGroupBox>(sheet, IdEnvironmentGroup, TBounds{5, 2, 165, 59}, Words(Msg::CaptionEnvironment));
    HideHintsBox = std::make_unique<TCheckBox>(EnvironmentGroup.get(), IdHideHintsBox, TBounds{8, 16, 150, 17},
                                               Words(Msg::CaptionHideHints));
    HideHintsBox->Tag = 5;
    HidePasswordBox = std::make_unique<TCheckBox>(EnvironmentGroup.get(), IdHidePasswordBox, TBounds{8, 35, 150, 17},
                                                  Words(Msg::CaptionHidePassword));
    HidePasswordBox->Tag = 6;

    FormatGroup = std::make_unique<TGroupBox>(sheet, IdFormatGroup, TBounds{5, 64, 165, 43}, Words(Msg::CaptionFormat));
    NewFormatBox = std::make_unique<TCheckBox>(FormatGroup.get(), IdNewFormatBox, TBounds{8, 17, 150, 17},
                                               Words(Msg::CaptionNewFormat));
    NewFormatBox->Tag = 7;

    // The program in Explorer: an entry in the Send To menu, and one in the
    // right-click menu of files.
    ExplorerGroup =
        std::make_unique<TGroupBox>(sheet, IdExplorerGroup, TBounds{5, 110, 165, 59}, Words(Msg::CaptionExplorer));
    SendToBox = std::make_unique<TCheckBox>(ExplorerGroup.get(), IdSendToBox, TBounds{8, 16, 150, 17},
                                            Words(Msg::CaptionSendTo));
    // The Explorer boxes take their tags from named constants rather than literal numbers.
    SendToBox->Tag = CheckTag::SendTo;
    ContextMenuBox = std::make_unique<TCheckBox>(ExplorerGroup.get(), IdContextMenuBox, TBounds{8, 35, 150, 17},
                                                 Words(Msg::CaptionContextMenu));
    ContextMenuBox->Tag = CheckTag::ContextMenu;

    GeneratorGroup =
        std::make_unique<TGroupBox>(sheet, IdGeneratorGroup, TBounds{175, 2, 165, 124}, Words(Msg::CaptionGenerator));
    SymbolsBox = std::make_unique<TCheckBox>(GeneratorGroup.get(), IdSymbolsBox, TBounds{10, 16, 145, 17},
                                             Words(Msg::CaptionSymbols));
    // The generator's boxes use tags 30 to 32, apart from the option boxes' 1 to 7.
    SymbolsBox->Tag = 30;
    DigitsBox = std::make_unique<TCheckBox>(GeneratorGroup.get(), IdDigitsBox, TBounds{10, 35, 145, 17},
                                            Words(Msg::CaptionDigits));
    DigitsBox->Tag = 31;
    UpperBox = std::make_unique<TCheckBox>(GeneratorGroup.get(), IdUpperBox, TBounds{10, 54, 145, 17},
                                           Words(Msg::CaptionUpper));
    UpperBox->Tag = 32;
    LengthLabel = std::make_unique<TLabel>(GeneratorGroup.get(), IdLengthLabel, 10, 80, Words(Msg::CaptionLength));
    LengthEdit = std::make_unique<TSpinEdit>(GeneratorGroup.get(), IdLengthEdit, TBounds{75, 76, 50, 21});
    // The range 4 to 255 matches the password edits' 255 limit, and three digits are enough for
    // 255. The starting value 8 matches DesignLength, the length shown in the generate button's
    // hint before the real length is known.
    LengthEdit->MinValue = 4;
    LengthEdit->MaxValue = 255;
    LengthEdit->SetMaxLength(3);
    LengthEdit->SetValue(8);
    // The strength label is empty until SetGeneratorStrength writes the bit count and sizes the
    // label.
    StrengthLabel = std::make_unique<TLabel>(GeneratorGroup.get(), IdStrengthLabel, 10, 103, "");

    LanguageLabel = std::make_unique<TLabel>(sheet, IdLanguageLabel, 177, 142, Words(Msg::CaptionLanguage));
    LanguageBox = std::make_unique<TComboBox>(sheet, IdLanguageBox, TBounds{245, 138, 95, 21}, true);
    // Index 0 is Japanese and index 1 is English; WireEvents and LanguageBoxChange map the item
    // index to the language on exactly this order.
    LanguageBox->Add(Words(Msg::LanguageJapanese));
    LanguageBox->Add(Words(Msg::LanguageEnglish));
    LanguageLabel->FocusControl = LanguageBox.get();

    // The bevel settings give the about panel a raised inner edge inside a one-pixel border.
    AboutPanel = std::make_unique<TPanel>(sheet, IdAboutPanel, TBounds{3, 175, 337, 82});
    AboutPanel->BevelInner = TBevelCut::bvRaised;
    AboutPanel->BevelOuter = TBevelCut::bvNone;
    AboutPanel->BevelWidth = 4;
    AboutPanel->BorderWidth = 1;
    // AutoSize runs after SetFont, so the label fits the larger font. SetCaptions leaves the title
    // and version out, so they keep these texts when the language changes.
    TitleLabel = std::make_unique<TLabel>(AboutPanel.get(), IdTitleLabel, 96, 10, Words(Msg::TitleText));
    TitleLabel->SetFont(TFontLook{"ＭＳ Ｐ明朝", 27, fsBold | fsUnderline});
    TitleLabel->FontColor = clBlue;
    TitleLabel->AutoSize();
    VersionLabel = std::make_unique<TLabel>(AboutPanel.get(), IdVersionLabel, 54, 45, ReleaseLine());
    VersionLabel->SetFont(TFontLook{"Century", 15});
    VersionLabel->FontColor = clNavy;
    VersionLabel->AutoSize();
}

// The captions in the current language, after a change of language; the
// hints follow in SetFixedTexts.
void TForm1::SetCaptions() {
    // The page captions are set by index, in the order the sheets were created.
    Pages->SetPageCaption(0, Words(Msg::TabEncrypt));
    Pages->SetPageCaption(1, Words(Msg::TabDecrypt));
    Pages->SetPageCaption(2, Words(Msg::TabSettings));
    // The table covers the controls whose text is a caption. RestoreNoteLabel and StrengthLabel
    // are left out; their texts are set by SetFixedTexts and SetGeneratorStrength.
    const std::pair<TControl*, Msg> captions[] = {
        {ConfirmLabel.get(), Msg::CaptionConfirm},
        {RunButton.get(), Msg::CaptionRun},
        {SourceLabel.get(), Msg::CaptionSource},
        {BrowseSourceButton.get(), Msg::CaptionBrowseSource},
        {OutputLabel.get(), Msg::CaptionOutput},
        {BrowseOutputButton.get(), Msg::CaptionBrowseOutput},
        {EncryptPasswordLabel.get(), Msg::CaptionPassword},
        {GenerateButton.get(), Msg::CaptionGenerate},
        {EncryptOptionsGroup.get(), Msg::CaptionOptions},
        {ExecutableBox.get(), Msg::CaptionExecutable},
        {CompressBox.get(), Msg::CaptionCompress},
        {DeleteSourceBox.get(), Msg::CaptionDeleteSource},
        {ContainerLabel.get(), Msg::CaptionContainer},
        {BrowseContainerButton.get(), Msg::CaptionBrowseContainer},
        {DecryptPasswordLabel.get(), Msg::CaptionPassword},
        {DecryptOptionsGroup.get(), Msg::CaptionOptions},
        {ExtractBox.get(), Msg::CaptionExtract},
        {CheckButton.get(), Msg::CaptionCheck},
        {EnvironmentGroup.get(), Msg::CaptionEnvironment},
        {HideHintsBox.get(), Msg::CaptionHideHints},
        {HidePasswordBox.get(), Msg::CaptionHidePassword},
        {FormatGroup.get(), Msg::CaptionFormat},
        {NewFormatBox.get(), Msg::CaptionNewFormat},
        {ExplorerGroup.get(), Msg::CaptionExplorer},
        {SendToBox.get(), Msg::CaptionSendTo},
        {ContextMenuBox.get(), Msg::CaptionContextMenu},
        {GeneratorGroup.get(), Msg::CaptionGenerator},
        {SymbolsBox.get(), Msg::CaptionSymbols},
        {DigitsBox.get(), Msg::CaptionDigits},
        {UpperBox.get(), Msg::CaptionUpper},
        {LengthLabel.get(), Msg::CaptionLength},
        {LanguageLabel.get(), Msg::CaptionLanguage},
    };
    // Captions are not sized here; ApplyLanguage calls Relayout afterwards, which sizes the labels
    // to their new texts and rebuilds the fonts.
    for (const auto& [control, id] : captions)
        control->SetCaption(Words(id));
}

}  // namespace kagiroku
