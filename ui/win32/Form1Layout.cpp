// The layout of TForm1: every control with its place, size, caption, tag, font and form-carried hint.
#include "ui/win32/Form1.h"

#include <algorithm>

#include "app/Containers.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Version.h"

namespace kagiroku {
namespace {

const COLORREF clBlue = RGB(0, 0, 255);
const COLORREF clNavy = RGB(0, 0, 128);

// A password fits the edit while one of the formats can take it: format 1
// counts the bytes of its CP932 form, format 2 those of its UTF-8 form (never
// fewer). The run checks the count of the format it uses.
std::size_t PasswordMeasure(const std::string& text) {
    const int cp932 = PasswordByteLength(text, OriginalFormat);
    return cp932 < 0 ? text.size() : std::min(static_cast<std::size_t>(cp932), text.size());
}

}  // namespace

// Places and sizes are pixels at 96 dpi; the form is not scaled. Controls are
// created in keyboard order within each parent.
void TForm1::CreateControls() {
    PageControl1 = std::make_unique<TPageControl>(this, IdPageControl1, TBounds{0, 0, 352, 263});
    PageControl1->Align = TAlign::alClient;
    TabSheet1 = std::make_unique<TTabSheet>(PageControl1.get(), IdTabSheet1, " 暗号化 ");
    TabSheet2 = std::make_unique<TTabSheet>(PageControl1.get(), IdTabSheet2, " 復号化 ");
    TabSheet3 = std::make_unique<TTabSheet>(PageControl1.get(), IdTabSheet3, "環境設定");
    CreateEncryptTab();
    CreateDecryptTab();
    CreateSettingsTab();

    Edit1 = std::make_unique<TEdit>(this, IdEdit1, TBounds{9, 154, 335, 21});
    Edit1->SetMaxLength(255, PasswordMeasure);
    Edit1->SetFont(UiFont("ＭＳ ゴシック", 13));
    BitBtn1 = std::make_unique<TBitBtn>(this, IdBitBtn1, TBounds{23, 188, 85, 61}, "&R.実行");
    BitBtn1->Spacing = 2;
    // Both lie over the tab area and are drawn above it.
    SetWindowPos(Edit1->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(BitBtn1->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    Label4->FocusControl = Edit1.get();
    Label5->FocusControl = Edit1.get();
}

void TForm1::CreateEncryptTab() {
    TTabSheet* sheet = TabSheet1.get();
    Label1 = std::make_unique<TLabel>(sheet, IdLabel1, 5, 10, "&T.暗号化対象ファイル名：");
    ComboBox1 = std::make_unique<TComboBox>(sheet, IdComboBox1, TBounds{5, 30, 335, 20});
    ComboBox1->Tag = 1;
    Label1->FocusControl = ComboBox1.get();
    Button1 = std::make_unique<TButton>(sheet, IdButton1, TBounds{150, 3, 60, 24}, "&F.参照...");
    Button1->Tag = 1;
    Label2 = std::make_unique<TLabel>(sheet, IdLabel2, 5, 61, "&S.暗号化出力ファイル名：");
    ComboBox2 = std::make_unique<TComboBox>(sheet, IdComboBox2, TBounds{5, 79, 335, 20});
    ComboBox2->Tag = 2;
    Label2->FocusControl = ComboBox2.get();
    Button2 = std::make_unique<TButton>(sheet, IdButton2, TBounds{149, 53, 60, 24}, "&O.参照...");
    Button2->Tag = 2;
    Label4 = std::make_unique<TLabel>(sheet, IdLabel4, 5, 112, "&P.パスワード：");
    Button4 = std::make_unique<TButton>(sheet, IdButton4, TBounds{148, 103, 98, 25}, "&M.ﾊﾟｽﾜｰﾄﾞ作成");

    GroupBox1 = std::make_unique<TGroupBox>(sheet, IdGroupBox1, TBounds{125, 156, 210, 76}, "オプション");
    CheckBox1 =
        std::make_unique<TCheckBox>(GroupBox1.get(), IdCheckBox1, TBounds{5, 14, 180, 17}, "&E.実行ファイルにする");
    CheckBox1->Tag = 1;
    CheckBox1->Hint = "暗号化ﾌｧｲﾙを実行ﾌｧｲﾙにします";
    CheckBox2 =
        std::make_unique<TCheckBox>(GroupBox1.get(), IdCheckBox2, TBounds{5, 34, 180, 17}, "&L.暗号化前に圧縮する");
    CheckBox2->Tag = 2;
    CheckBox3 = std::make_unique<TCheckBox>(GroupBox1.get(), IdCheckBox3, TBounds{5, 53, 180, 17},
                                            "&D.作成後対象ﾌｧｲﾙを削除する");
    CheckBox3->Tag = 3;
    CheckBox3->Hint = "作成後対象ﾌｧｲﾙを削除します";
}

void TForm1::CreateDecryptTab() {
    TTabSheet* sheet = TabSheet2.get();
    Label3 = std::make_unique<TLabel>(sheet, IdLabel3, 5, 10, "&T.復号化対象ファイル名：");
    ComboBox3 = std::make_unique<TComboBox>(sheet, IdComboBox3, TBounds{5, 30, 335, 20});
    ComboBox3->Tag = 3;
    Label3->FocusControl = ComboBox3.get();
    Button3 = std::make_unique<TButton>(sheet, IdButton3, TBounds{150, 3, 60, 24}, "&F.参照...");
    Button3->Tag = 3;
    Label6 = std::make_unique<TLabel>(sheet, IdLabel6, 7, 60, "");
    Label6->FontColor = clBlue;
    Label5 = std::make_unique<TLabel>(sheet, IdLabel5, 5, 112, "&P.パスワード：");

    GroupBox2 = std::make_unique<TGroupBox>(sheet, IdGroupBox2, TBounds{125, 156, 210, 44}, "オプション");
    CheckBox4 =
        std::make_unique<TCheckBox>(GroupBox2.get(), IdCheckBox4, TBounds{6, 17, 165, 17}, "&U.圧縮ﾌｧｲﾙならば解凍する");
    CheckBox4->Tag = 4;
    Button5 = std::make_unique<TButton>(sheet, IdButton5, TBounds{175, 206, 115, 25}, "&C.出力ﾌｧｲﾙ名確認");
}

void TForm1::CreateSettingsTab() {
    TTabSheet* sheet = TabSheet3.get();
    GroupBox4 = std::make_unique<TGroupBox>(sheet, IdGroupBox4, TBounds{23, 2, 129, 59}, "環境");
    CheckBox5 = std::make_unique<TCheckBox>(GroupBox4.get(), IdCheckBox5, TBounds{7, 16, 120, 17}, "ヒントの非表示");
    CheckBox5->Tag = 5;
    CheckBox5->Hint = "ヒントを表示しない様にします";
    CheckBox6 = std::make_unique<TCheckBox>(GroupBox4.get(), IdCheckBox6, TBounds{7, 35, 120, 17}, "ﾊﾟｽﾜｰﾄﾞの非表示");
    CheckBox6->Tag = 6;

    // The container format, below the environment box and beside the
    // password options.
    GroupBox5 = std::make_unique<TGroupBox>(sheet, IdGroupBox5, TBounds{23, 64, 157, 43}, "暗号化形式");
    CheckBox7 =
        std::make_unique<TCheckBox>(GroupBox5.get(), IdCheckBox7, TBounds{7, 17, 146, 17}, "新形式で暗号化(推奨)");
    CheckBox7->Tag = 7;
    CheckBox7->Hint = "改ざんも見破る強固な新形式で暗号化します。\r旧バージョンの KagiRoku では開けません";

    GroupBox3 = std::make_unique<TGroupBox>(sheet, IdGroupBox3, TBounds{185, 3, 126, 104}, "ﾊﾟｽﾜｰﾄﾞ作成ｵﾌﾟｼｮﾝ");
    CheckBoxPW1 = std::make_unique<TCheckBox>(GroupBox3.get(), IdCheckBoxPW1, TBounds{12, 15, 92, 17}, "記号も含める");
    CheckBoxPW1->Tag = 30;
    CheckBoxPW2 = std::make_unique<TCheckBox>(GroupBox3.get(), IdCheckBoxPW2, TBounds{12, 36, 92, 17}, "数値も含める");
    CheckBoxPW2->Tag = 31;
    CheckBoxPW2->Hint = "ﾊﾟｽﾜｰﾄﾞに数値も含めます";
    CheckBoxPW3 = std::make_unique<TCheckBox>(GroupBox3.get(), IdCheckBoxPW3, TBounds{12, 58, 92, 17}, "大文字表示");
    CheckBoxPW3->Tag = 32;
    CheckBoxPW3->Hint = "ﾊﾟｽﾜｰﾄﾞのｱﾙﾌｧﾍﾞｯﾄを文字にします";
    Label7 = std::make_unique<TLabel>(GroupBox3.get(), IdLabel7, 10, 82, "文字数：");
    SpinEdit1 = std::make_unique<TSpinEdit>(GroupBox3.get(), IdSpinEdit1, TBounds{57, 78, 43, 21});
    SpinEdit1->MinValue = 4;
    SpinEdit1->MaxValue = 255;
    SpinEdit1->SetMaxLength(3);
    SpinEdit1->SetValue(8);
    SpinEdit1->Hint = "ﾊﾟｽﾜｰﾄﾞの文字数( 4 - 255 Byte範囲)を指定します";

    Panel1 = std::make_unique<TPanel>(sheet, IdPanel1, TBounds{3, 113, 337, 118});
    Panel1->BevelInner = TBevelCut::bvRaised;
    Panel1->BevelOuter = TBevelCut::bvNone;
    Panel1->BevelWidth = 4;
    Panel1->BorderWidth = 1;
    Label8 = std::make_unique<TLabel>(Panel1.get(), IdLabel8, 96, 8, "　KagiRoku　");
    Label8->SetFont(UiFont("ＭＳ Ｐ明朝", 27, fsBold | fsUnderline));
    Label8->FontColor = clBlue;
    Label8->AutoSize();
    Label11 = std::make_unique<TLabel>(Panel1.get(), IdLabel11, 54, 39, ReleaseLine());
    Label11->SetFont(UiFont("Century", 15));
    Label11->FontColor = clNavy;
    Label11->AutoSize();
}

}  // namespace kagiroku
