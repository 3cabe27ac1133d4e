// Control identifiers of the main window, shared with the UI test driver.
#pragma once

namespace kagiroku {

// Every control of TForm1 carries one of these as its window identifier, so
// that a driver can find it among the window's descendants.
enum ControlId : int {
    IdPages = 100,
    IdEncryptTab = 101,
    IdDecryptTab = 102,
    IdSettingsTab = 103,
    // encrypt tab
    IdSourceLabel = 110,
    IdSourceBox = 111,
    IdBrowseSourceButton = 112,
    IdOutputLabel = 113,
    IdOutputBox = 114,
    IdBrowseOutputButton = 115,
    IdEncryptPasswordLabel = 116,
    IdGenerateButton = 117,
    IdEncryptOptionsGroup = 118,
    IdExecutableBox = 119,
    IdCompressBox = 120,
    IdDeleteSourceBox = 121,
    // decrypt tab
    IdContainerLabel = 130,
    IdContainerBox = 131,
    IdBrowseContainerButton = 132,
    IdRestoreNoteLabel = 133,
    IdDecryptPasswordLabel = 134,
    IdDecryptOptionsGroup = 135,
    IdExtractBox = 136,
    IdCheckButton = 137,
    // settings tab
    IdEnvironmentGroup = 140,
    IdHideHintsBox = 141,
    IdHidePasswordBox = 142,
    IdGeneratorGroup = 143,
    IdSymbolsBox = 144,
    IdDigitsBox = 145,
    IdUpperBox = 146,
    IdLengthLabel = 147,
    IdLengthEdit = 148,
    IdAboutPanel = 149,
    IdTitleLabel = 150,
    IdVersionLabel = 151,
    IdFormatGroup = 152,
    IdNewFormatBox = 153,
    IdLanguageLabel = 154,
    IdLanguageBox = 155,
    // the Explorer box (ExplorerGroup) and its two ticks: SendToBox (the Send
    // To menu, Tag CheckTag::SendTo) and ContextMenuBox (the right-click menu,
    // Tag CheckTag::ContextMenu); their clicks reach OptionBoxClicked
    IdExplorerGroup = 156,
    IdSendToBox = 157,
    IdContextMenuBox = 158,
    // the strength of the generator's setting, in the generator box
    IdStrengthLabel = 159,
    // on the form, over the tab area
    IdPasswordEdit = 160,
    IdRunButton = 161,
    IdConfirmLabel = 162,
    IdConfirmEdit = 163,
};

// Window class names that a driver looks for.
constexpr const char* MainWindowClass = "TForm1";
constexpr const char* HintWindowClassName = "TNewHintWindow";

}  // namespace kagiroku
