// TForm1: the main window with its three tabs, wired to the workflow and the settings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/MainWindow.h"
#include "ui/Workflow.h"
#include "ui/win32/Application.h"
#include "ui/win32/ExtCtrls.h"
#include "ui/win32/Form.h"
#include "ui/win32/ProgressDialog.h"
#include "ui/win32/StdCtrls.h"
#include "ui/win32/Win32Services.h"

namespace kagiroku {

class TForm1 : public TForm, public MainWindow {
public:
    // Creates the window and its controls, then runs FormCreate.
    explicit TForm1(std::vector<std::string> commandLineFiles);
    ~TForm1() override;

    // Controls, as the window's layout lists them.
    std::unique_ptr<TPageControl> PageControl1;
    std::unique_ptr<TTabSheet> TabSheet1, TabSheet2, TabSheet3;
    std::unique_ptr<TLabel> Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label11;
    std::unique_ptr<TComboBox> ComboBox1, ComboBox2, ComboBox3;
    std::unique_ptr<TButton> Button1, Button2, Button3, Button4, Button5;
    std::unique_ptr<TGroupBox> GroupBox1, GroupBox2, GroupBox3, GroupBox4, GroupBox5;
    std::unique_ptr<TCheckBox> CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7;
    std::unique_ptr<TCheckBox> CheckBoxPW1, CheckBoxPW2, CheckBoxPW3;
    std::unique_ptr<TSpinEdit> SpinEdit1;
    std::unique_ptr<TPanel> Panel1;
    std::unique_ptr<TEdit> Edit1;
    std::unique_ptr<TBitBtn> BitBtn1;
    TOpenDialog OpenDialog1;

    // --- MainWindow ---
    Tab ActiveTab() const override;
    void SetActiveTab(Tab tab) override;
    void UpdateForActiveTab() override;
    std::string Text(Field field) const override;
    void SetText(Field field, const std::string& text) override;
    std::string LabelCaption(Field box) const override;
    std::string PasswordHint() const override;
    void Focus(Field field) override;
    bool Checked(int tag) const override;
    void SetChecked(int tag, bool checked) override;
    void SetHintsShown(bool shown) override;
    void SetPasswordMasked(bool masked) override;
    int PasswordLengthSetting() const override;
    void SetPasswordLengthSetting(int value) override;
    int ListCount(Field box) const override;
    std::string ListItem(Field box, int index) const override;
    void ListInsert(Field box, int index, const std::string& text) override;
    void ListMove(Field box, int from, int to) override;
    void ListDelete(Field box, int index) override;
    void ListSelectFirst(Field box) override;
    void* Handle() const override { return TForm::Handle(); }

protected:
    void FormShow() override;
    void FormResize() override;
    void FormCloseQuery(bool& canClose) override;
    bool WMGetMinMaxInfo(MINMAXINFO& info) override;
    void WMDropFiles(HDROP drop) override;
    TPageControl* TabbedPages() override { return PageControl1.get(); }

private:
    void CreateControls();
    void CreateEncryptTab();
    void CreateDecryptTab();
    void CreateSettingsTab();
    void WireEvents();
    void FormCreate();
    void PageControl1Change();
    void AppShowHint(std::string& hintText, bool& canShow, THintInfo& info);
    // The controls' handlers, passed on to the workflow.
    void BitBtn1Click();
    void Button5Click();
    void ButtonClick(TControl& sender);
    void ComboBoxChange(TControl& sender);
    void CheckBoxClick(TControl& sender);
    void Button4Click();
    void CheckArchiver();
    void SetFixedTexts();
    void RouteCommandLineFiles();
    TComboBox* Box(Field field) const;
    TCheckBox* CheckBoxByTag(int tag) const;

    int FInitialWidth = 0;
    bool FShown = false;
    std::vector<std::string> FCommandLineFiles;
    Win32MessageBoxes FBoxes;
    TProgressDialog FProgress;
    Workflow FWorkflow;
};

}  // namespace kagiroku
