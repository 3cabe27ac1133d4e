// The window's Japanese texts: the program's own, byte for byte in Shift-JIS
// once the Windows build has compiled them.
#include "ui/Texts.h"

namespace kagiroku {

namespace {

constexpr const char* Texts[] = {
    // the caption of an error box
    "《 エラー 》",  // BoxCaptionError
    // the caption of every other box
    "《 確認 》",  // BoxCaptionConfirm
    // a field error: the field's text (the password as one "*" per byte), the field's name, the reason
    "{0}\r\r{1}{2}！",                                             // FieldErrorBox
    "が有りません",                                                // FieldMissing
    "が不正です",                                                  // FieldInvalid
    "を .EXE にして下さい",                                        // FieldNeedsExe
    "を .EXE 以外にして下さい",                                    // FieldMustNotBeExe
    "と暗号化対象ファイル名を別名にして下さい",                    // FieldSameAsSource
    "に従来形式では保存できない文字 (Shift-JIS 以外) が有ります",  // FieldNameNotStorable
    "従来形式のﾊﾟｽﾜｰﾄﾞには Shift-JIS 以外の文字は使えません",      // PasswordNotStorable
    // the way out of a character format 1 cannot keep
    "\r環境設定で「新形式で暗号化」を選んで下さい",  // ChooseNewFormat
    // the output: before it is replaced
    "{0}\r暗号化出力ファイル名が既に存在します！\r書き換えて宜しいですか？",  // AskReplaceOutput
    // the restored file, before it is replaced
    "{0}\r復号化ファイルが既に存在します！",  // AskReplaceRestored
    // its size and time
    "\r{0} ﾊﾞｲﾄ  {1}",               // RestoredStamp
    "\r\r書き換えて宜しいですか？",  // AskReplace
    // the progress dialog's status line
    "ﾊﾟｽﾜｰﾄﾞから鍵を作成中...",  // StatusKey
    "ﾊﾟｽﾜｰﾄﾞ確認中...",          // StatusCheck
    "圧縮中...",                 // StatusCompress
    "暗号化中...",               // StatusEncipher
    "復号化中...",               // StatusRestore
    "解凍中...",                 // StatusExtract
    // a run's result: the file, the result
    "{0}\r\r作成{1}",          // ResultBox
    "成功です！　Size : {0}",  // Success
    // every failure without a text of its own
    "失敗です！",  // Failed
    "\r\r従来形式で暗号化できるのは 2 GB 未満のﾌｧｲﾙです！\r環境設定で「新形式で暗号化」を選べばｻｲｽﾞの制限はありません",  // Format1Limit
    "\r\r{0}\r対象ﾌｧｲﾙを削除しました！",                                    // SourceDeleted
    "\r\r{0}\r対象ﾌｧｲﾙは別のﾌｧｲﾙに置き換えられたため削除しませんでした！",  // SourceKeptReplaced
    "\r\r{0}\r対象ﾌｧｲﾙは暗号化中に変更されたため削除しませんでした！",      // SourceKeptChanged
    "\r\r{0}\r対象ﾌｧｲﾙを削除できませんでした！",                            // SourceNotDeleted
    "\r\r{0}\r解凍しました！",                                              // Extracted
    "\r\r{0}\r解凍失敗です！",                                              // ExtractFailed
    // the members an extraction did not begin for want of disk space, each after "\r"
    "\rﾃﾞｨｽｸの空きが足りないため解凍しなかったﾌｧｲﾙ:{0}",  // NoRoomMembers
    // a cancelled extraction keeps the restored archive and what was extracted whole
    "\r\r{0}\r解凍を中止しました！\r復号化したﾌｧｲﾙと解凍済みのﾌｧｲﾙは残っています",  // ExtractCancelled
    // a member skipped; the container's name
    "\r安全でない名前の書庫内ﾌｧｲﾙと、{0} を上書きする書庫内ﾌｧｲﾙは解凍しませんでした！",  // SkippedUnsafeMembers
    "中止しました！",                                                                    // Cancelled
    "\rﾌｧｲﾙは作成していません",                                                          // NothingWritten
    // a check: the stored name and size
    "ﾌｧｲﾙ名： {0}\r\rﾌｧｲﾙSize： {1}",  // CheckResult
    "復号化ﾌｧｲﾙ名",                    // CheckCaption
    // container statuses
    "暗号化ﾌｧｲﾙではない!",  // NotContainer
    "サイズ エラー!",       // LengthError
    // a text of ours: the password opens the file, its end was cut or appended
    "ﾌｧｲﾙの終わりが壊れています (切れているか、付け足されています)!",  // EndDamaged
    // texts of ours: a self-decrypting file's end, judged by its own size
    "ﾌｧｲﾙが途中で切れています! (ﾃﾞｰﾀの終わり: {0} ﾊﾞｲﾄ目)",               // EndCutShort
    "ﾌｧｲﾙが壊れています! ({0} ﾊﾞｲﾄが {1} ﾊﾞｲﾄ目から付け足されています)",  // EndAppended
    "ﾌｧｲﾙが壊れています! (1 ﾊﾞｲﾄが {0} ﾊﾞｲﾄ目から付け足されています)",    // EndAppendedByte
    "ﾌｧｲﾙが壊れています! ({0} ﾊﾞｲﾄ目が書き換えられています)",             // EndChanged
    "パスワ－ド エラー!",                                                 // WrongPassword
    "ﾌｧｲﾙ名 エラー!",                                                     // StoredNameError
    "パスワードが違います!",                                              // SealedWrongPassword
    "ﾍｯﾀﾞが壊れています!",                                                // HeaderDamaged
    "ﾌｧｲﾙが壊れています!",                                                // Damaged
    // where
    " ({0} ﾊﾞｲﾄ目)",                          // DamagedAt
    "鍵の導出ﾊﾟﾗﾒｰﾀが範囲外です!",            // UnsupportedParameters
    "新しい版のKagiRokuで作られたﾌｧｲﾙです!",  // NewerVersion
    "ﾒﾓﾘが足りません!",                       // OutOfMemory
    "同じ名前のﾌｧｲﾙがあります!",              // OutputExists
    // file failures, shown with a closing "."
    "ﾌｧｲﾙが見つかりません",                           // FileNotFound
    "不正なﾌｧｲﾙ名です",                               // FileInvalidName
    "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます",                      // FileTooManyOpenFiles
    "ﾌｧｲﾙへのｱｸｾｽが拒否されました",                   // FileAccessDenied
    "ﾌｧｲﾙの末尾以降を読み込みました",                 // FileReadBeyondEnd
    "ﾃﾞｨｽｸがいっぱいです",                            // FileDiskFull
    "一時ﾌｧｲﾙを作れません (名前がすべて使用中です)",  // FileNamesTaken
    // any other code
    "I/O ｴﾗｰ ({0})",  // FileOther
    // the main window's tabs
    " 暗号化 ",  // TabEncrypt
    " 復号化 ",  // TabDecrypt
    "環境設定",  // TabSettings
    // captions, accelerator first
    "&T.暗号化対象ファイル名：",    // CaptionSource
    "&F.参照...",                   // CaptionBrowseSource
    "&S.暗号化出力ファイル名：",    // CaptionOutput
    "&O.参照...",                   // CaptionBrowseOutput
    "&P.パスワード：",              // CaptionPassword
    "&M.ﾊﾟｽﾜｰﾄﾞ作成",               // CaptionGenerate
    "オプション",                   // CaptionOptions
    "&E.実行ファイルにする",        // CaptionExecutable
    "&L.暗号化前に圧縮する",        // CaptionCompress
    "&D.作成後対象ﾌｧｲﾙを削除する",  // CaptionDeleteSource
    "&T.復号化対象ファイル名：",    // CaptionContainer
    "&F.参照...",                   // CaptionBrowseContainer
    "&U.圧縮ﾌｧｲﾙならば解凍する",    // CaptionExtract
    "&C.出力ﾌｧｲﾙ名確認",            // CaptionCheck
    "&K.確認：",                    // CaptionConfirm
    "&R.実行",                      // CaptionRun
    "環境",                         // CaptionEnvironment
    "ヒントの非表示",               // CaptionHideHints
    "ﾊﾟｽﾜｰﾄﾞの非表示",              // CaptionHidePassword
    "暗号化形式",                   // CaptionFormat
    "新形式で暗号化(推奨)",         // CaptionNewFormat
    "エクスプローラー",             // CaptionExplorer
    "送る",                         // CaptionSendTo
    "右クリックメニュー",           // CaptionContextMenu
    "ﾊﾟｽﾜｰﾄﾞ作成ｵﾌﾟｼｮﾝ",            // CaptionGenerator
    "記号も含める",                 // CaptionSymbols
    "数値も含める",                 // CaptionDigits
    "大文字表示",                   // CaptionUpper
    "文字数：",                     // CaptionLength
    "強度：{0} ビット",             // CaptionStrength
    "&G.言語：",                    // CaptionLanguage
    // each language by its own name
    "日本語",                                                                                        // LanguageJapanese
    "English",                                                                                       // LanguageEnglish
    "　KagiRoku　",                                                                                  // TitleText
    "出力先は復号化対象ﾌｧｲﾙと同じ場所です。\r\r出力ﾌｧｲﾙ名は、自動的に暗号化前の名前が付けられます",  // RestoreNote
    // hints
    "暗号化ﾌｧｲﾙを実行ﾌｧｲﾙにします",  // HintExecutable
    "作成後対象ﾌｧｲﾙを削除します",    // HintDeleteSource
    // the archiver's version; the caption of the box it would serve
    "暗号化の前に Lha 圧縮 (UnLha32.dll v{0} 使用) します",                     // HintCompress
    "圧縮ﾌｧｲﾙならば復号化後、同じ場所に\r解凍 (UnLha32.dll v{0} 使用) します",  // HintExtract
    "UnLha32.dll が見つかりませんので\r「{0}」は使用できません",                // HintNoArchiver
    "暗号化対象ﾌｧｲﾙ参照ダイアログを開きます",                                   // HintBrowseSource
    "暗号化出力ﾌｧｲﾙ参照ダイアログを開きます",                                   // HintBrowseOutput
    "復号化対象ﾌｧｲﾙ参照ダイアログを開きます",                                   // HintBrowseContainer
    // the length a generated password gets
    "ﾗﾝﾀﾞﾑに{0}文字のﾊﾟｽﾜｰﾄﾞを作ります",                                            // HintGenerate
    "出力ﾌｧｲﾙ名とｻｲｽﾞを確認します",                                                 // HintCheck
    "暗号化を実行します",                                                           // HintRunEncrypt
    "復号化を実行します",                                                           // HintRunDecrypt
    "暗号化対象ﾌｧｲﾙ名を指定下さい",                                                 // HintSource
    "暗号化対象ﾌｧｲﾙ名を指定すると自動的に登録されます！\r　　( 基本拡張子：.&* )",  // HintOutput
    "復号化対象ﾌｧｲﾙ名を指定下さい",                                                 // HintContainer
    "ﾊﾟｽﾜｰﾄﾞは、4 - 255 Byte範囲にして下さい！\r　　（記号,数字,全角,英字大小区別有り）\r"
    "　　※文章をﾊﾟｽﾜｰﾄﾞに出来ます",                                                        // HintPassword
    "確認のため、同じﾊﾟｽﾜｰﾄﾞをもう一度入力して下さい",                                     // HintConfirm
    "ヒントを表示しない様にします",                                                        // HintHideHints
    "ﾊﾟｽﾜｰﾄﾞを読めない様にします。\r作成したﾊﾟｽﾜｰﾄﾞは一度だけ表示されます",                // HintHidePassword
    "改ざんも見破る強固な新形式で暗号化します。\r旧バージョンの KagiRoku では開けません",  // HintNewFormat
    "ﾊﾟｽﾜｰﾄﾞに記号も含めます！\r( !#$%&()*+,-./:;=?@[\\]^_{}~ )",                          // HintSymbols
    "ﾊﾟｽﾜｰﾄﾞに数値も含めます",                                                             // HintDigits
    "ﾊﾟｽﾜｰﾄﾞのｱﾙﾌｧﾍﾞｯﾄを文字にします",                                                     // HintUpper
    "ﾊﾟｽﾜｰﾄﾞの文字数( 4 - 255 Byte範囲)を指定します",                                      // HintLength
    "画面の言語を選びます (すぐに切り替わります)",                                         // HintLanguage
    // added to a shown hint that does not end in ")"
    "！",  // HintEnd
    // a confirmation that differs: both fields by name
    "「パスワード」と「確認」が一致しません！\r同じﾊﾟｽﾜｰﾄﾞを二度入力して下さい",  // PasswordMismatch
    // the generated-password dialog
    "ﾊﾟｽﾜｰﾄﾞ作成",                                                                    // PasswordDialogTitle
    "このﾊﾟｽﾜｰﾄﾞは今だけ表示されます。\rｺﾋﾟｰするか書き留めてから OK を押して下さい",  // PasswordDialogNote
    "OK",                                                                             // OkButton
    // the progress dialog
    "ｷｬﾝｾﾙ",              // CancelButton
    "中止しています...",  // Cancelling
    // Explorer's entries; a system error code
    "KagiRoku で暗号化/復号化",                                        // ExplorerVerb
    "「送る」とﾌｧｲﾙの右クリックメニューに KagiRoku を登録しました！",  // ExplorerRegistered
    "「送る」とﾌｧｲﾙの右クリックメニューから KagiRoku を外しました！",  // ExplorerUnregistered
    "「送る」と右クリックメニューを変更できませんでした！ (ｴﾗｰ {0})",  // ExplorerFailed
    // the file taken; how many others were left
    "{0}\r\r一度に扱えるのは 1 ﾌｧｲﾙです！ ほかの {1} 個は取り込んでいません",               // FilesLeft
    "エクスプローラーの「送る」に KagiRoku を入れます (このユーザーだけ)",                  // HintSendTo
    "ﾌｧｲﾙの右クリックメニューに「KagiRoku で暗号化/復号化」を入れます (このユーザーだけ)",  // HintContextMenu
    "{0}: UnLha32.DLL not Loaded.",                                                         // LhaEntryMissing
    "システムの暗号機能 (CNG) がエラーを返しました。ﾌｧｲﾙは作成していません",                // CryptoFailed
    "システムがスレッドを開始できません (エラー {0})。ﾌｧｲﾙは作成していません",              // SystemRefused
    "予期しないエラーで中止しました。ﾌｧｲﾙは作成していません",                               // InternalError
};

}  // namespace

extern const Catalogue JapaneseTexts = MakeCatalogue(Texts);

}  // namespace kagiroku
