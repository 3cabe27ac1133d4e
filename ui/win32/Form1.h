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

// The faces of the window's current language (Fonts.h): the system's UI face
// in English, the layout's Japanese faces in Japanese.
void UseFacesOfLanguage();

class TForm1 : public TForm, public MainWindow {
public:
    // The client area of the layout, at 96 dpi.
    static constexpr int ClientWidth96 = 352, ClientHeight96 = 289;
    // Creates the window and its controls, then runs FormCreate.
    explicit TForm1(std::vector<std::string> commandLineFiles);
    ~TForm1() override;

    // Controls, as the window's layout lists them.
    std::unique_ptr<TPageControl> Pages;
    std::unique_ptr<TTabSheet> EncryptTab, DecryptTab, SettingsTab;
    std::unique_ptr<TLabel> SourceLabel, OutputLabel, ContainerLabel, EncryptPasswordLabel, DecryptPasswordLabel,
        RestoreNoteLabel, LengthLabel, StrengthLabel, TitleLabel, VersionLabel;
    std::unique_ptr<TComboBox> SourceBox, OutputBox, ContainerBox;
    std::unique_ptr<TButton> BrowseSourceButton, BrowseOutputButton, BrowseContainerButton, GenerateButton, CheckButton;
    std::unique_ptr<TGroupBox> EncryptOptionsGroup, DecryptOptionsGroup, GeneratorGroup, EnvironmentGroup, FormatGroup,
        ExplorerGroup;
    std::unique_ptr<TCheckBox> ExecutableBox, CompressBox, DeleteSourceBox, ExtractBox, HideHintsBox, HidePasswordBox,
        NewFormatBox;
    // The Explorer box's ticks (ControlIds.h).
    std::unique_ptr<TCheckBox> SendToBox, ContextMenuBox;
    std::unique_ptr<TCheckBox> SymbolsBox, DigitsBox, UpperBox;
    std::unique_ptr<TSpinEdit> LengthEdit;
    std::unique_ptr<TPanel> AboutPanel;
    std::unique_ptr<TEdit> PasswordEdit;
    std::unique_ptr<TLabel> ConfirmLabel;
    std::unique_ptr<TEdit> ConfirmEdit;
    std::unique_ptr<TBitBtn> RunButton;
    std::unique_ptr<TLabel> LanguageLabel;
    std::unique_ptr<TComboBox> LanguageBox;
    TOpenDialog FileDialog;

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
    void SetGeneratorStrength(int bits) override;
    void ShowGeneratedPassword(const std::string& password, int bits) override;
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
    void FormDpiChanged(int oldDpi, int newDpi) override;
    void FormCloseQuery(bool& canClose) override;
    bool WMGetMinMaxInfo(MINMAXINFO& info) override;
    void WMDropFiles(HDROP drop) override;
    TPageControl* TabbedPages() override { return Pages.get(); }

private:
    void CreateControls();
    void CreateEncryptTab();
    void CreateDecryptTab();
    void CreateSettingsTab();
    void WireEvents();
    void FormCreate();
    void PagesChange();
    void AppShowHint(std::string& hintText, bool& canShow, THintInfo& info);
    // The controls' handlers, passed on to the workflow.
    void RunButtonClick();
    void CheckButtonClick();
    void ButtonClick(TControl& sender);
    void ComboBoxChange(TControl& sender);
    void CheckBoxClick(TControl& sender);
    void GenerateButtonClick();
    void CheckArchiver();
    void SetFixedTexts();
    void SetCaptions();
    // The language picked on the settings tab: every text and font at once.
    void LanguageBoxChange();
    void ApplyLanguage();
    void SetProgressTexts();
    void SetIcons();
    void RouteCommandLineFiles();
    TComboBox* Box(Field field) const;
    TEdit* Edit(Field field) const;
    // The confirmation shows on the encrypt tab while the password is masked.
    void ShowConfirmation();
    TCheckBox* CheckBoxByTag(int tag) const;

    // Set once FormShow has restored the saved bounds and lists.
    bool restored_ = false;
    bool passwordMasked_ = false;
    std::vector<std::string> commandLineFiles_;
    Win32MessageBoxes boxes_;
    TProgressDialog progress_;
    Workflow workflow_;
};

}  // namespace kagiroku
