// The window's texts for the confirmation of a masked password, kept together
// with the other texts they are to join.
#pragma once

namespace kagiroku::NewWindowTexts {

// The label in front of the confirmation field, accelerator first.
constexpr const char* ConfirmCaption = "&K.確認：";
// The confirmation field's hint.
constexpr const char* ConfirmHint = "確認のため、同じﾊﾟｽﾜｰﾄﾞをもう一度入力して下さい";
// The field error of a confirmation that differs: both fields by name.
constexpr const char* PasswordMismatch = "「パスワード」と「確認」が一致しません！\r同じﾊﾟｽﾜｰﾄﾞを二度入力して下さい";

}  // namespace kagiroku::NewWindowTexts
