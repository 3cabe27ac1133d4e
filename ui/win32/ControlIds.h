// Control identifiers of the main window, shared with the UI test driver.
#pragma once

namespace kagiroku {

// Every control of TForm1 carries one of these as its window identifier, so
// that a driver can find it among the window's descendants.
enum ControlId : int {
    IdPageControl1 = 100,
    IdTabSheet1 = 101,
    IdTabSheet2 = 102,
    IdTabSheet3 = 103,
    // encrypt tab
    IdLabel1 = 110,
    IdComboBox1 = 111,
    IdButton1 = 112,
    IdLabel2 = 113,
    IdComboBox2 = 114,
    IdButton2 = 115,
    IdLabel4 = 116,
    IdButton4 = 117,
    IdGroupBox1 = 118,
    IdCheckBox1 = 119,
    IdCheckBox2 = 120,
    IdCheckBox3 = 121,
    // decrypt tab
    IdLabel3 = 130,
    IdComboBox3 = 131,
    IdButton3 = 132,
    IdLabel6 = 133,
    IdLabel5 = 134,
    IdGroupBox2 = 135,
    IdCheckBox4 = 136,
    IdButton5 = 137,
    // settings tab
    IdGroupBox4 = 140,
    IdCheckBox5 = 141,
    IdCheckBox6 = 142,
    IdGroupBox3 = 143,
    IdCheckBoxPW1 = 144,
    IdCheckBoxPW2 = 145,
    IdCheckBoxPW3 = 146,
    IdLabel7 = 147,
    IdSpinEdit1 = 148,
    IdPanel1 = 149,
    IdLabel8 = 150,
    IdLabel11 = 151,
    IdGroupBox5 = 152,
    IdCheckBox7 = 153,
    // on the form, over the tab area
    IdEdit1 = 160,
    IdBitBtn1 = 161,
};

// Window class names that a driver looks for.
constexpr const char* MainWindowClass = "TForm1";
constexpr const char* HintWindowClassName = "TNewHintWindow";

}  // namespace kagiroku
