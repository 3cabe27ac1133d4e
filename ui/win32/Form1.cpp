// TForm1: creation, show, resize, size limits, tab change, hints and close, and the window operations the workflow
// uses.
#include "ui/win32/Form1.h"

#include <shellapi.h>

#include <algorithm>

#include "archiver/Archiver.h"
#include "engine/IoError.h"
#include "engine/TextCodec.h"
#include "settings/OptionWords.h"
#include "settings/SettingsStore.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/Fonts.h"

namespace kagiroku {
namespace {

const std::string Button4DesignHint = "ﾗﾝﾀﾞﾑに8文字のﾊﾟｽﾜｰﾄﾞを作ります";
// The hint's lengths count Shift-JIS bytes: "ﾗﾝﾀﾞﾑに" is the first 7.
const std::size_t HintWordsBytes = 7;
const std::size_t HintMaxBytes = 255;

// The longest start of the text that takes at most `bytes` bytes in Shift-JIS
// (a character it does not hold counts its UTF-8 bytes); no character is split.
std::string ShiftJisPrefix(const std::string& text, std::size_t bytes) {
    std::size_t used = 0, end = 0;
    while (end < text.size()) {
        const auto lead = static_cast<unsigned char>(text[end]);
        std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        n = std::min(n, text.size() - end);
        std::string cp932;
        const std::size_t cost = ToContainerText(text.substr(end, n), cp932) ? cp932.size() : n;
        if (used + cost > bytes) break;
        used += cost;
        end += n;
    }
    return text.substr(0, end);
}

// The window's outer bounds as the settings store reads and writes them; a
// minimised or maximised window gives its normal place.
class FormBounds : public Bounds {
public:
    explicit FormBounds(TForm& form) : form_(form) {}
    int32_t Left() const override { return Normal().left; }
    int32_t Top() const override { return Normal().top; }
    int32_t Width() const override { return Normal().right - Normal().left; }
    int32_t Height() const override { return Normal().bottom - Normal().top; }
    void SetLeft(int32_t value) override { Move(value, Top(), Width()); }
    void SetTop(int32_t value) override { Move(Left(), value, Width()); }
    void SetWidth(int32_t value) override { Move(Left(), Top(), value); }

private:
    RECT Normal() const {
        WINDOWPLACEMENT place = {};
        place.length = sizeof place;
        HWND handle = form_.TControl::Handle();
        if ((IsIconic(handle) || IsZoomed(handle)) && GetWindowPlacement(handle, &place)) return place.rcNormalPosition;
        RECT r = {};
        GetWindowRect(handle, &r);
        return r;
    }
    void Move(int left, int top, int width) { form_.SetBounds(left, top, width, Height()); }
    TForm& form_;
};

// A combo box's drop-down items as the settings store's string list.
class ComboItems : public StringList {
public:
    explicit ComboItems(TComboBox& box) : box_(box) {}
    std::size_t Count() const override { return static_cast<std::size_t>(box_.Count()); }
    std::string Item(std::size_t index) const override { return box_.Item(static_cast<int>(index)); }
    void Clear() override { box_.Clear(); }
    void Add(const std::string& text) override { box_.Add(text); }

private:
    TComboBox& box_;
};

// The caption less its three-byte accelerator prefix ("&L.").
std::string WithoutAccel(const std::string& caption) { return caption.size() > 3 ? caption.substr(3) : caption; }

}  // namespace

TForm1::TForm1(std::vector<std::string> commandLineFiles)
    : TForm(MainWindowClass, "KagiRoku", 199, 90, 352, 263),
      FCommandLineFiles(std::move(commandLineFiles)),
      FWorkflow(*this, FBoxes, OpenDialog1, FProgress) {
    SetFont(UiFont("ＭＳ Ｐゴシック", 12));
    CreateControls();
    WireEvents();
    FormCreate();
}

TForm1::~TForm1() {
    if (Application && Application->OnShowHint) Application->OnShowHint = nullptr;
}

void TForm1::WireEvents() {
    PageControl1->OnChange = [this](TControl&) { PageControl1Change(); };
    for (TComboBox* b : {ComboBox1.get(), ComboBox3.get()})
        b->OnChange = [this](TControl& sender) { ComboBoxChange(sender); };
    for (TButton* b : {Button1.get(), Button2.get(), Button3.get()})
        b->OnClick = [this](TControl& sender) { ButtonClick(sender); };
    Button4->OnClick = [this](TControl&) { Button4Click(); };
    Button5->OnClick = [this](TControl&) { Button5Click(); };
    BitBtn1->OnClick = [this](TControl&) { BitBtn1Click(); };
    for (TCheckBox* c :
         {CheckBox1.get(), CheckBox5.get(), CheckBox6.get(), CheckBoxPW1.get(), CheckBoxPW2.get(), CheckBoxPW3.get()})
        c->OnClick = [this](TControl& sender) { CheckBoxClick(sender); };
}

// ---- the controls' handlers: the workflow does the work

void TForm1::BitBtn1Click() { FWorkflow.Run(); }

void TForm1::Button5Click() { FWorkflow.CheckContainerPassword(); }

// Button1..3 and ComboBox1..3 carry the number of their field as their Tag.
void TForm1::ButtonClick(TControl& sender) { FWorkflow.Browse(static_cast<Field>(sender.Tag)); }

void TForm1::ComboBoxChange(TControl& sender) { FWorkflow.FileNameChanged(static_cast<Field>(sender.Tag)); }

void TForm1::CheckBoxClick(TControl& sender) { FWorkflow.OptionBoxClicked(sender.Tag); }

void TForm1::Button4Click() { FWorkflow.GeneratePassword(); }

// ---- life of the window

void TForm1::FormCreate() {
    FInitialWidth = Width();
    FShown = false;
    FWorkflow.LoadOptions();
    Application->Title = Caption();
    Application->HintPause = FWorkflow.Options().Value(HntPaus);
    Application->HintHidePause = FWorkflow.Options().Value(HHdPaus);
    Application->HintShortPause = FWorkflow.Options().Value(HStPaus);
    Application->OnShowHint = [this](std::string& text, bool& canShow, THintInfo& info) {
        AppShowHint(text, canShow, info);
    };
    PageControl1Change();
    DragAcceptFiles(TForm::Handle(), TRUE);
}

void TForm1::FormShow() {
    FormBounds bounds(*this);
    LoadBounds("", "", "", bounds);
    ComboItems list1(*ComboBox1), list2(*ComboBox2), list3(*ComboBox3);
    LoadList("", "ComboBoxA", "ComboBoxA", list1);
    LoadList("", "ComboBoxB", "ComboBoxB", list2);
    LoadList("", "ComboBoxC", "ComboBoxC", list3);
    FWorkflow.ShowOptions();
    CheckArchiver();
    SetFixedTexts();
    RouteCommandLineFiles();
    FShown = true;
    // The boxes follow the restored width at once, not only at the next resize.
    FormResize();
}

void TForm1::CheckArchiver() {
    bool available = LhaAvailable();
    CheckBox2->SetEnabled(available);
    CheckBox4->SetEnabled(available);
    if (available) {
        std::string uses = " (UnLha32.dll v" + LhaVersionText() + " 使用) します";
        CheckBox2->Hint = "暗号化の前に Lha 圧縮" + uses;
        CheckBox4->Hint = "圧縮ﾌｧｲﾙならば復号化後、同じ場所に\r解凍" + uses;
    } else {
        CheckBox2->SetChecked(false);
        CheckBox4->SetChecked(false);
        GroupBox1->Hint =
            "UnLha32.dll が見つかりませんので\r「" + WithoutAccel(CheckBox2->Caption()) + "」は使用できません";
        GroupBox2->Hint =
            "UnLha32.dll が見つかりませんので\r「" + WithoutAccel(CheckBox4->Caption()) + "」は使用できません";
    }
}

void TForm1::SetFixedTexts() {
    Button1->Hint = "暗号化対象ﾌｧｲﾙ参照ダイアログを開きます";
    Button2->Hint = "暗号化出力ﾌｧｲﾙ参照ダイアログを開きます";
    Button3->Hint = "復号化対象ﾌｧｲﾙ参照ダイアログを開きます";
    Button4->Hint = Button4DesignHint;
    Button5->Hint = "出力ﾌｧｲﾙ名とｻｲｽﾞを確認します";
    BitBtn1->Hint = "暗号化を実行します";
    ComboBox1->Hint = "暗号化対象ﾌｧｲﾙ名を指定下さい";
    ComboBox2->Hint = "暗号化対象ﾌｧｲﾙ名を指定すると自動的に登録されます！\r　　( 基本拡張子：.&* )";
    ComboBox3->Hint = "復号化対象ﾌｧｲﾙ名を指定下さい";
    Edit1->Hint =
        "ﾊﾟｽﾜｰﾄﾞは、4 - 255 Byte範囲にして下さい！\r　　（記号,数字,全角,英字大小区別有り）\r"
        "　　※文章をﾊﾟｽﾜｰﾄﾞに出来ます";
    Label6->SetCaption("出力先は復号化対象ﾌｧｲﾙと同じ場所です。\r\r出力ﾌｧｲﾙ名は、自動的に暗号化前の名前が付けられます");
    Label6->AutoSize();
    CheckBox6->Hint = "ﾊﾟｽﾜｰﾄﾞを読めない様にします。\rその場合、ﾊﾟｽﾜｰﾄﾞ作成が出来なくなります";
    CheckBoxPW1->Hint = "ﾊﾟｽﾜｰﾄﾞに記号も含めます！\r( !#$%&()*+,-./:;=?@[\\]^_{}~ )";
    // The run button's hint follows the tab.
    PageControl1Change();
}

void TForm1::RouteCommandLineFiles() {
    // A file error ends the routing; it is reported as any other and the
    // window still opens.
    try {
        for (const std::string& name : FCommandLineFiles)
            if (FWorkflow.RouteFile(name)) break;
    } catch (const std::exception& error) {
        Application->HandleException(error);
    }
}

void TForm1::FormResize() {
    if (!HandleAllocated() || !FShown) return;
    int width = PageControl1->Width() - 4 * TabSheet1->Left();
    ComboBox1->SetWidth(width);
    ComboBox2->SetWidth(width);
    ComboBox3->SetWidth(width);
    Edit1->SetWidth(width - 2);
}

bool TForm1::WMGetMinMaxInfo(MINMAXINFO& info) {
    if (!HandleAllocated() || !FShown) return false;
    int height = Height();
    info.ptMinTrackSize = {FInitialWidth, height};
    info.ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN), height};
    return true;
}

void TForm1::FormCloseQuery(bool& canClose) {
    // Asked to close from outside while a run is going on: the run is
    // cancelled (it removes what it was writing) and its message shown; the
    // window stays.
    if (FProgress.Running()) {
        FProgress.CancelRunning();
        canClose = false;
        return;
    }
    FormBounds bounds(*this);
    SaveBounds("", "", "", bounds);
    FWorkflow.SaveOptions();
    ComboItems list1(*ComboBox1), list2(*ComboBox2), list3(*ComboBox3);
    SaveList("", "ComboBoxA", "ComboBoxA", list1);
    SaveList("", "ComboBoxB", "ComboBoxB", list2);
    SaveList("", "ComboBoxC", "ComboBoxC", list3);
    canClose = true;
}

void TForm1::WMDropFiles(HDROP drop) {
    Win32DroppedFiles files(drop);
    FWorkflow.DropFiles(files);
}

void TForm1::PageControl1Change() {
    switch (ActiveTab()) {
    case Tab::Encrypt:
        BitBtn1->Hint = "暗号化を実行します";
        BitBtn1->LoadGlyph("SHUT");
        break;
    case Tab::Decrypt:
        BitBtn1->Hint = "復号化を実行します";
        BitBtn1->LoadGlyph("OPEN");
        break;
    case Tab::Settings:
        Edit1->SetVisible(false);
        BitBtn1->SetVisible(false);
        return;
    }
    Edit1->SetVisible(true);
    BitBtn1->SetVisible(true);
}

void TForm1::AppShowHint(std::string& hintText, bool& /*canShow*/, THintInfo& info) {
    if (hintText.empty()) return;
    if (hintText == Button4->Hint) {
        // "ﾗﾝﾀﾞﾑに" + the length now set + "文字のﾊﾟｽﾜｰﾄﾞを作ります"
        std::size_t rest = hintText.find("文字");
        std::string text = ShiftJisPrefix(hintText, HintWordsBytes) + std::to_string(SpinEdit1->Value()) +
                           (rest == std::string::npos ? std::string() : hintText.substr(rest));
        text = ShiftJisPrefix(text, HintMaxBytes);
        hintText = text;
        Button4->Hint = text;
    }
    POINT mouse = info.HintControl->ClientToScreen(info.CursorPos);
    info.HintPos = {mouse.x - 30, mouse.y + 20};
    if (hintText.back() != ')') hintText += "！";
}

// ---- the window as the workflow sees it

TComboBox* TForm1::Box(Field field) const {
    switch (field) {
    case Field::Source: return ComboBox1.get();
    case Field::Output: return ComboBox2.get();
    case Field::Container: return ComboBox3.get();
    default: return nullptr;
    }
}

TCheckBox* TForm1::CheckBoxByTag(int tag) const {
    for (TCheckBox* c : {CheckBox1.get(), CheckBox2.get(), CheckBox3.get(), CheckBox4.get(), CheckBox5.get(),
                         CheckBox6.get(), CheckBox7.get(), CheckBoxPW1.get(), CheckBoxPW2.get(), CheckBoxPW3.get()})
        if (c->Tag == tag) return c;
    return nullptr;
}

Tab TForm1::ActiveTab() const {
    switch (PageControl1->ActivePageIndex()) {
    case 1: return Tab::Decrypt;
    case 2: return Tab::Settings;
    default: return Tab::Encrypt;
    }
}

void TForm1::SetActiveTab(Tab tab) { PageControl1->SetActivePageIndex(static_cast<int>(tab)); }

void TForm1::UpdateForActiveTab() { PageControl1Change(); }

std::string TForm1::Text(Field field) const {
    if (field == Field::Password) return Edit1->Text();
    return Box(field)->Text();
}

void TForm1::SetText(Field field, const std::string& text) {
    if (field == Field::Password)
        Edit1->SetText(text);
    else
        Box(field)->SetText(text);
}

std::string TForm1::LabelCaption(Field box) const {
    switch (box) {
    case Field::Source: return Label1->Caption();
    case Field::Output: return Label2->Caption();
    case Field::Container: return Label3->Caption();
    default: return std::string();
    }
}

std::string TForm1::PasswordHint() const { return Edit1->Hint; }

void TForm1::Focus(Field field) {
    TControl* target = field == Field::Password ? static_cast<TControl*>(Edit1.get()) : Box(field);
    SetActiveControl(target);
}

bool TForm1::Checked(int tag) const {
    TCheckBox* box = CheckBoxByTag(tag);
    return box && box->Checked();
}

void TForm1::SetHintsShown(bool shown) {
    SetShowHint(shown);
    if (!shown) Application->CancelHint();
}

void TForm1::SetPasswordMasked(bool masked) {
    Edit1->SetPasswordChar(masked ? '*' : '\0');
    Button4->SetEnabled(!masked);
    GroupBox3->SetEnabled(!masked);
    for (TControl* c : GroupBox3->Controls())
        c->SetEnabled(!masked);
    GroupBox3->Invalidate();
}

void TForm1::SetChecked(int tag, bool checked) {
    TCheckBox* box = CheckBoxByTag(tag);
    if (!box) return;
    // The toolkit's box runs its click event when ticked from code; here the
    // caller decides whether the click handling runs.
    TNotifyEvent click = std::move(box->OnClick);
    box->OnClick = nullptr;
    box->SetChecked(checked);
    box->OnClick = std::move(click);
}

int TForm1::PasswordLengthSetting() const { return SpinEdit1->Value(); }

void TForm1::SetPasswordLengthSetting(int value) { SpinEdit1->SetValue(value); }

int TForm1::ListCount(Field box) const { return Box(box)->Count(); }

std::string TForm1::ListItem(Field box, int index) const { return Box(box)->Item(index); }

void TForm1::ListInsert(Field box, int index, const std::string& text) { Box(box)->Insert(index, text); }

void TForm1::ListMove(Field box, int from, int to) { Box(box)->Move(from, to); }

void TForm1::ListDelete(Field box, int index) { Box(box)->Delete(index); }

void TForm1::ListSelectFirst(Field box) { Box(box)->SetItemIndex(0); }

}  // namespace kagiroku
