// The window's texts, one catalogue per language, each a table keyed by
// message id. "{0}", "{1}"... in a text stand for the values Format puts in;
// "\r" breaks a line in a message box. A second language is one more table
// beside the Japanese one (TextsJapanese.cpp), with the same ids.
#pragma once

#include <cstdint>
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
    FileNotNumeric,
    FileNamesTaken,
    FileOther,
    Count  // not a message: the size of every table
};

enum class Language { Japanese };

// The language the window speaks; Japanese until told otherwise.
void SetLanguage(Language language);
Language CurrentLanguage();

// The text of a message in the current language.
const char* Text(Msg id);
// The text with "{i}" replaced by values[i]; the values are put in as they are.
std::string Format(Msg id, std::initializer_list<std::string> values);

// The texts of one language, in the order of Msg.
using Catalogue = const char* const[static_cast<int>(Msg::Count)];
extern Catalogue JapaneseTexts;

// The text for a file failure's code (IoError.h), without a closing ".".
std::string IoText(int32_t code);

}  // namespace kagiroku
