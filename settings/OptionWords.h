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

// Positions in OptionWordTable; each word's key is also its settings key.
enum OptionWordIndex : std::size_t {
  ChkBFlg,  // option check boxes of the main window, one bit each (written in hex)
  MkpwFlg,  // password generator's character options, one bit each (written in hex)
  MkpwNum,  // length of a generated password (written in decimal)
  HntPaus,  // ms before a hint shows (read only)
  HHdPaus,  // ms a hint stays shown (read only)
  HStPaus,  // ms before the next hint when moving between controls (read only)
  OptionWordCount
};

// The table, in this order, starts with the defaults 1, 2, 8, 500, 5000, 500.
extern std::array<OptionWord, OptionWordCount> OptionWordTable;

// Bits of the check-box flags (from ChkBFlg) and the password flags (from MkpwFlg).
enum CheckBoxBit : uint8_t {
  MakeExecutableFlag = 0x01,
  CompressFlag = 0x02,
  DeleteSourceFlag = 0x04,
  ExtractArchiveFlag = 0x08,
  HideHintsFlag = 0x10,
  HidePasswordFlag = 0x20,
};
enum PasswordBit : uint8_t {
  SymbolsFlag = 0x01,
  DigitsFlag = 0x02,
  UpperCaseFlag = 0x04,
};

// The working copies the main window uses instead of ChkBFlg and MkpwFlg.
// Both are 0 at start; LoadFlags sets them, SaveFlags writes them. Bits that
// belong to no control keep what was loaded.
extern uint8_t CheckBoxFlags;
extern uint8_t PasswordFlags;

// Reads all six words from the program's section of the settings file; a
// missing key keeps the word's value. Without a settings file nothing changes.
void LoadFlags();
// Writes ChkBFlg and MkpwFlg from the working copies ("0x%02X") and MkpwNum ("%d").
void SaveFlags();
// Back to the state at program start: the defaults, and both copies 0.
void ResetOptionWords();

}  // namespace kagiroku
