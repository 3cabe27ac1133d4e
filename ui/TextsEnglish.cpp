// The window's English texts: short, plain, with the same values and line
// breaks as the Japanese ones.
#include "ui/Texts.h"

namespace kagiroku {

namespace {

// One text per message, in the order of Msg, with its id named after it. MakeCatalogue checks only
// the count, so two swapped entries still compile and show the wrong texts. A new message needs
// its text at the same place here and in the Japanese table. Format fills only "{0}", "{1}" and
// the like, so "{}" in HintSymbols stays plain text, and "\\" there is one backslash. In captions
// "&" marks the accelerator, which PlainCaption removes: "File &to encrypt:" gives "File to
// encrypt:".
constexpr const char* Texts[] = {
    "KagiRoku - Error",  // BoxCaptionError
    "KagiRoku",          // BoxCaptionConfirm
    // the field's text, the field's name, the reason
    "{0}\r\r{1}: {2}",                                                      // FieldErrorBox
    "missing.",                                                             // FieldMissing
    "not valid.",                                                           // FieldInvalid
    "must end in .EXE.",                                                    // FieldNeedsExe
    "must not end in .EXE.",                                                // FieldMustNotBeExe
    "must differ from the file to encrypt.",                                // FieldSameAsSource
    "has characters the classic format cannot store (outside Shift-JIS).",  // FieldNameNotStorable
    "a classic-format password can only hold Shift-JIS characters.",        // PasswordNotStorable
    "\rChoose \"New format\" on the Settings tab.",                         // ChooseNewFormat
    "{0}\rThe encrypted file already exists!\rReplace it?",                 // AskReplaceOutput
    "{0}\rThe file to restore already exists!",                             // AskReplaceRestored
    "\r{0} bytes  {1}",                                                     // RestoredStamp
    "\r\rReplace it?",                                                      // AskReplace
    "Deriving the key from the password...",                                // StatusKey
    "Checking the password...",                                             // StatusCheck
    "Compressing...",                                                       // StatusCompress
    "Encrypting...",                                                        // StatusEncipher
    "Decrypting...",                                                        // StatusRestore
    "Extracting...",                                                        // StatusExtract
    "{0}\r\r{1}",                                                           // ResultBox
    "Done! Size: {0} bytes",                                                // Success
    "Failed!",                                                              // Failed
    "\r\rThe classic format takes files under 2 GB only!\rChoose \"New format\" on the Settings tab for no size limit.",  // Format1Limit
    "\r\r{0}\rThe original file was deleted.",                                                   // SourceDeleted
    "\r\r{0}\rThe original file was not deleted: another file took its place.",                  // SourceKeptReplaced
    "\r\r{0}\rThe original file was not deleted: it changed while being encrypted.",             // SourceKeptChanged
    "\r\r{0}\rThe original file could not be deleted!",                                          // SourceNotDeleted
    "\r\r{0}\rExtracted.",                                                                       // Extracted
    "\r\r{0}\rExtraction failed!",                                                               // ExtractFailed
    "\rNot extracted for lack of disk space:{0}",                                                // NoRoomMembers
    "\r\r{0}\rExtraction cancelled.\rThe decrypted file and the files extracted whole remain.",  // ExtractCancelled
    "\rMembers with unsafe names, and members that would overwrite {0}, were not extracted!",    // SkippedUnsafeMembers
    "Cancelled.",                                                                                // Cancelled
    "\rNo file was written.",                                                                    // NothingWritten
    "File name: {0}\r\rFile size: {1}",                                                          // CheckResult
    "Restored file name",                                                                        // CheckCaption
    "Not an encrypted file!",                                                                    // NotContainer
    "Size error!",                                                                               // LengthError
    "The end of the file is damaged (cut or appended)!",                                         // EndDamaged
    "The file is cut short: its data ends at byte {0}!",                                         // EndCutShort
    "The file is damaged: {0} bytes appended at byte {1}!",                                      // EndAppended
    "The file is damaged: 1 byte appended at byte {0}!",                                         // EndAppendedByte
    "The file is damaged: changed at byte {0}!",                                                 // EndChanged
    "Password error!",                                                                           // WrongPassword
    "File name error!",                                                                          // StoredNameError
    "Wrong password!",                                                                           // SealedWrongPassword
    "The header is damaged!",                                                                    // HeaderDamaged
    "The file is damaged!",                                                                      // Damaged
    " (at byte {0})",                                                                            // DamagedAt
    "Key derivation settings out of range!",               // UnsupportedParameters
    "Made by a newer version of KagiRoku!",                // NewerVersion
    "Out of memory!",                                      // OutOfMemory
    "A file of that name exists!",                         // OutputExists
    "File not found",                                      // FileNotFound
    "Invalid file name",                                   // FileInvalidName
    "Too many open files",                                 // FileTooManyOpenFiles
    "Access to the file was denied",                       // FileAccessDenied
    "Read past the end of the file",                       // FileReadBeyondEnd
    "The disk is full",                                    // FileDiskFull
    "Cannot make a temporary file (every name is taken)",  // FileNamesTaken
    "I/O error ({0})",                                     // FileOther
    " Encrypt ",                                           // TabEncrypt
    " Decrypt ",                                           // TabDecrypt
    "Settings",                                            // TabSettings
    "File &to encrypt:",                                   // CaptionSource
    "&Find...",                                            // CaptionBrowseSource
    "&Save as:",                                           // CaptionOutput
    "Fi&nd...",                                            // CaptionBrowseOutput
    "&Password:",                                          // CaptionPassword
    "&Generate",                                           // CaptionGenerate
    "Options",                                             // CaptionOptions
    "Make it an &executable",                              // CaptionExecutable
    "Compress first (&LHA)",                               // CaptionCompress
    "&Delete the original after",                          // CaptionDeleteSource
    "File &to decrypt:",                                   // CaptionContainer
    "&Find...",                                            // CaptionBrowseContainer
    "&Unpack if an archive",                               // CaptionExtract
    "&Check name",                                         // CaptionCheck
    "&Confirm:",                                           // CaptionConfirm
    "&Run",                                                // CaptionRun
    "General",                                             // CaptionEnvironment
    "Hide hints",                                          // CaptionHideHints
    "Hide password",                                       // CaptionHidePassword
    "Format",                                              // CaptionFormat
    "New format (safer)",                                  // CaptionNewFormat
    "Explorer",                                            // CaptionExplorer
    "Send To",                                             // CaptionSendTo
    "Right-click menu",                                    // CaptionContextMenu
    "Generator",                                           // CaptionGenerator
    "Symbols",                                             // CaptionSymbols
    "Digits",                                              // CaptionDigits
    "Capitals",                                            // CaptionUpper
    "Length:",                                             // CaptionLength
    "Strength: {0} bits",                                  // CaptionStrength
    "&Language:",                                          // CaptionLanguage
    "日本語",                                              // LanguageJapanese
    "English",                                             // LanguageEnglish
    "　KagiRoku　",                                        // TitleText
    "The file is restored beside the encrypted file.\r\rIt gets the name it had before encryption.",  // RestoreNote
    "Makes the encrypted file a program that decrypts itself",                                        // HintExecutable
    "Deletes the original once the encrypted file is made",                               // HintDeleteSource
    "Compresses with LHA before encrypting (UnLha32.dll v{0})",                           // HintCompress
    "Extracts a compressed file in the same place\rafter decrypting (UnLha32.dll v{0})",  // HintExtract
    "UnLha32.dll was not found,\rso \"{0}\" cannot be used",                              // HintNoArchiver
    "Opens a dialog to pick the file to encrypt",                                         // HintBrowseSource
    "Opens a dialog to pick the encrypted file's name",                                   // HintBrowseOutput
    "Opens a dialog to pick the file to decrypt",                                         // HintBrowseContainer
    "Makes a random password of {0} characters",                                          // HintGenerate
    "Shows the restored file's name and size",                                            // HintCheck
    "Encrypts the file",                                                                  // HintRunEncrypt
    "Decrypts the file",                                                                  // HintRunDecrypt
    "The file to encrypt",                                                                // HintSource
    "Filled in when you pick the file to encrypt\r   (default extension: .&* )",          // HintOutput
    "The file to decrypt",                                                                // HintContainer
    "4 to 255 bytes.\r   Symbols, digits, any script; case counts.\r   A whole sentence can be a password",  // HintPassword
    "Type the same password again",                                                // HintConfirm
    "Stops showing hints",                                                         // HintHideHints
    "Masks the password.\rA generated password is then shown once, to be copied",  // HintHidePassword
    "Encrypts in the new format, which also detects tampering.\rOlder KagiRoku versions cannot open it",  // HintNewFormat
    "Adds symbols to the password\r( !#$%&()*+,-./:;=?@[\\]^_{}~ )",                                      // HintSymbols
    "Adds digits to the password",                                                                        // HintDigits
    "Uses upper-case letters only",                                                                       // HintUpper
    "The password's length (4 - 255 bytes)",                                                              // HintLength
    "The window's language (changes at once)",                                     // HintLanguage
    ".",                                                                           // HintEnd
    "\"Password\" and \"Confirm\" differ!\rType the same password twice.",         // PasswordMismatch
    "New password",                                                                // PasswordDialogTitle
    "This password is shown only now.\rCopy it or write it down, then press OK.",  // PasswordDialogNote
    "OK",                                                                          // OkButton
    "Cancel",                                                                      // CancelButton
    "Cancelling...",                                                               // Cancelling
    "Encrypt or decrypt with KagiRoku",                                            // ExplorerVerb
    "KagiRoku is now in Send To and on the right-click menu of files.",            // ExplorerRegistered
    "KagiRoku was taken off Send To and the right-click menu of files.",           // ExplorerUnregistered
    "Send To and the right-click menu could not be changed (error {0}).",          // ExplorerFailed
    "{0}\r\rKagiRoku takes one file at a time: {1} more not taken.",               // FilesLeft
    "Puts KagiRoku in Explorer's Send To menu (for you only)",                     // HintSendTo
    "Puts \"Encrypt or decrypt with KagiRoku\" on the right-click menu of files (for you only)",  // HintContextMenu
    "{0}: UnLha32.DLL not Loaded.",                                                               // LhaEntryMissing
    "The system's cryptography (CNG) failed. Nothing was written.",                               // CryptoFailed
    "The system would not start a thread (error {0}). Nothing was written.",                      // SystemRefused
    "An unexpected error ended the command. Nothing was written.",                                // InternalError
};

}  // namespace

extern const Catalogue EnglishTexts = MakeCatalogue(Texts);

}  // namespace kagiroku
