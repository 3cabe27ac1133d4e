// The program's option words: six named 16-bit settings and the two 8-bit flag copies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kagiroku {

struct OptionWord {
    const char* Key;
    uint16_t Value;
};

// Positions in OptionWords::Table; each word's key is also its settings key.
enum OptionWordIndex : std::size_t {
    ChkBFlg,  // option check boxes of the main window, one bit each (written in hex)
    MkpwFlg,  // password generator's character options, one bit each (written in hex)
    MkpwNum,  // length of a generated password (written in decimal)
    HntPaus,  // ms before a hint shows (read only)
    HHdPaus,  // ms a hint stays shown (read only)
    HStPaus,  // ms before the next hint when moving between controls (read only)
    OptionWordCount
};

// The table at program start, in this order.
inline constexpr std::array<OptionWord, OptionWordCount> DefaultOptionWords = {{
    {"ChkBFlg", 1},
    {"MkpwFlg", 2},
    {"MkpwNum", 8},
    {"HntPaus", 500},
    {"HHdPaus", 5000},
    {"HStPaus", 500},
}};

// Bits of the check-box flags (from ChkBFlg) and the password flags (from MkpwFlg).
enum CheckBoxBit : uint8_t {
    MakeExecutableFlag = 0x01,
    CompressFlag = 0x02,
    DeleteSourceFlag = 0x04,
    ExtractArchiveFlag = 0x08,
    HideHintsFlag = 0x10,
    HidePasswordFlag = 0x20,
    NewFormatFlag = 0x40,  // encrypt in the new format (format 2)
};
// The password generator's options (app/PasswordGenerator.h) take these too.
enum PasswordBit : uint8_t {
    SymbolsFlag = 0x01,    // CheckBoxPW1
    DigitsFlag = 0x02,     // CheckBoxPW2
    UpperCaseFlag = 0x04,  // CheckBoxPW3: upper-case letters only
};

// The option words as the main window keeps them: the table, and the working
// copies it uses instead of ChkBFlg and MkpwFlg. A new value is the state at
// program start: the defaults, and both copies 0. LoadFlags sets the copies,
// SaveFlags writes them; bits that belong to no control keep what was loaded.
struct OptionWords {
    std::array<OptionWord, OptionWordCount> Table = DefaultOptionWords;
    uint8_t CheckBoxFlags = 0;
    uint8_t PasswordFlags = 0;

    uint16_t Value(OptionWordIndex index) const { return Table[index].Value; }
};

// Reads all six words from the program's section of the settings file; a
// missing key keeps the word's value. Without a settings file nothing changes.
void LoadFlags(OptionWords& words);
// Writes ChkBFlg and MkpwFlg from the working copies ("0x%02X") and MkpwNum ("%d").
void SaveFlags(const OptionWords& words);

}  // namespace kagiroku
