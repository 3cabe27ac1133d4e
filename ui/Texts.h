// The window's texts, one catalogue per language, each a table keyed by
// message id. "{0}", "{1}"... in a text stand for the values Format puts in;
// "\r" breaks a line in a message box or hint. Each language is one table
// (TextsJapanese.cpp, TextsEnglish.cpp) with the same ids; no window text
// lives outside them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>

namespace kagiroku {

enum class Msg {
    BoxCaptionError,
    BoxCaptionConfirm,
    FieldErrorBox,
    FieldMissing,
    FieldInvalid,
    FieldNeedsExe,
    FieldMustNotBeExe,
    FieldSameAsSource,
    FieldNameNotStorable,
    PasswordNotStorable,
    ChooseNewFormat,
    AskReplaceOutput,
    AskReplaceRestored,
    RestoredStamp,
    AskReplace,
    StatusKey,
    StatusCheck,
    StatusCompress,
    StatusEncipher,
    StatusRestore,
    StatusExtract,
    ResultBox,
    Success,
    Failed,
    Format1Limit,
    SourceDeleted,
    SourceKeptReplaced,
    SourceKeptChanged,
    SourceNotDeleted,
    Extracted,
    ExtractFailed,
    NoRoomMembers,
    ExtractCancelled,
    SkippedUnsafeMembers,
    Cancelled,
    NothingWritten,
    CheckResult,
    CheckCaption,
    NotContainer,
    LengthError,
    EndDamaged,
    EndCutShort,
    EndAppended,
    EndAppendedByte,
    EndChanged,
    WrongPassword,
    StoredNameError,
    SealedWrongPassword,
    HeaderDamaged,
    Damaged,
    DamagedAt,
    UnsupportedParameters,
    NewerVersion,
    OutOfMemory,
    OutputExists,
    FileNotFound,
    FileInvalidName,
    FileTooManyOpenFiles,
    FileAccessDenied,
    FileReadBeyondEnd,
    FileDiskFull,
    FileNamesTaken,
    FileOther,
    // the main window: tab names, captions (accelerator first) and hints
    TabEncrypt,
    TabDecrypt,
    TabSettings,
    CaptionSource,
    CaptionBrowseSource,
    CaptionOutput,
    CaptionBrowseOutput,
    CaptionPassword,
    CaptionGenerate,
    CaptionOptions,
    CaptionExecutable,
    CaptionCompress,
    CaptionDeleteSource,
    CaptionContainer,
    CaptionBrowseContainer,
    CaptionExtract,
    CaptionCheck,
    CaptionConfirm,
    CaptionRun,
    CaptionEnvironment,
    CaptionHideHints,
    CaptionHidePassword,
    CaptionFormat,
    CaptionNewFormat,
    CaptionExplorer,
    CaptionSendTo,
    CaptionContextMenu,
    CaptionGenerator,
    CaptionSymbols,
    CaptionDigits,
    CaptionUpper,
    CaptionLength,
    CaptionStrength,
    CaptionLanguage,
    LanguageJapanese,
    LanguageEnglish,
    TitleText,
    RestoreNote,
    HintExecutable,
    HintDeleteSource,
    HintCompress,
    HintExtract,
    HintNoArchiver,
    HintBrowseSource,
    HintBrowseOutput,
    HintBrowseContainer,
    HintGenerate,
    HintCheck,
    HintRunEncrypt,
    HintRunDecrypt,
    HintSource,
    HintOutput,
    HintContainer,
    HintPassword,
    HintConfirm,
    HintHideHints,
    HintHidePassword,
    HintNewFormat,
    HintSymbols,
    HintDigits,
    HintUpper,
    HintLength,
    HintLanguage,
    HintEnd,
    PasswordMismatch,
    // the generated-password dialog (its strength line is CaptionStrength)
    PasswordDialogTitle,
    PasswordDialogNote,
    OkButton,
    // the progress dialog
    CancelButton,
    Cancelling,
    // Explorer's entries: the verb on the right-click menu, and what /register and /unregister tell
    ExplorerVerb,
    ExplorerRegistered,
    ExplorerUnregistered,
    ExplorerFailed,
    // many files at once (from Send To): the one taken, how many were left
    FilesLeft,
    // the Explorer box's hints
    HintSendTo,
    HintContextMenu,
    // a guard of the LHA binding: the entry point the library lacks
    LhaEntryMissing,
    // errors that end a command of the window: the system's cryptography, a
    // thread the system would not give, anything unforeseen
    CryptoFailed,
    SystemRefused,
    InternalError,
    Count  // not a message: the size of every table
};

enum class Language { Japanese, English };

// The language the window speaks; Japanese until told otherwise. Set once at
// start and again when the user picks another; every text is looked up anew.
void SetLanguage(Language language);
Language CurrentLanguage();

// The text of a message in the current language.
const char* Text(Msg id);
// The text with "{i}" replaced by values[i]; the values are put in as they are.
std::string Format(Msg id, std::initializer_list<std::string> values);

// The texts of one language, in the order of Msg.
constexpr std::size_t MessageCount = static_cast<std::size_t>(Msg::Count);
using Catalogue = std::array<const char*, MessageCount>;
// A catalogue from its texts in the order of Msg: a table one text short (or
// one over) does not compile.
template <std::size_t N>
constexpr Catalogue MakeCatalogue(const char* const (&texts)[N]) {
    static_assert(N == MessageCount, "a catalogue holds one text for each message");
    Catalogue table{};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = texts[i];
    return table;
}
extern const Catalogue JapaneseTexts;
extern const Catalogue EnglishTexts;

// A caption without its accelerator: "&T.name" gives "name" (Japanese
// captions), "Na&me" gives "Name"; "&&" stays one "&".
std::string PlainCaption(const std::string& caption);

// The text for a file failure's code (IoError.h), without a closing ".".
std::string IoText(int32_t code);
// The text of the box for an error that ended a command, by its type: a file
// failure, a stop, the system's cryptography, memory, a thread the system
// would not give; any other as an internal error (never its own what()).
std::string ErrorText(const std::exception_ptr& error);

}  // namespace kagiroku
