// Password generation from a length and three character options.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/OptionWords.h"

namespace kagiroku {

// The length setting's bounds and first value (SpinEdit1, MkpwNum).
constexpr int PasswordLengthMinimum = 4;
constexpr int PasswordLengthMaximum = 255;
constexpr int PasswordLengthDefault = 8;

// A draw below k: a uniform number in 0 .. k-1 (k >= 1).
using RandomBelow = std::function<uint32_t(uint32_t k)>;

// flags: the bits of the password flags word (MkpwFlg; PasswordBit in
// settings/OptionWords.h). At most `length` characters: each drawn from 32..125 (32..94 with Upper),
// rejected when it is the first and no letter, one of  space " ' < > ` |,
// not a digit in third place when digits are wanted, a digit when they are
// not, or a symbol when symbols are not wanted. "~" is never drawn. Stops
// after 1000 draws, accepted or not, so the result may be shorter. Draws
// come from the operating system's random source (SystemRandom.h).
std::string GeneratePassword(uint8_t length, uint8_t flags);
// The same rules with another source of draws (tests).
std::string GeneratePassword(uint8_t length, uint8_t flags, const RandomBelow& draw);

// What a password of these rules is worth against a guesser: log2 of the
// number of passwords of that length the rules allow, each equally likely.
double PasswordBits(uint8_t length, uint8_t flags);
// The shortest length (from PasswordLengthMinimum) whose passwords of these
// rules are worth at least `bits`; PasswordLengthMaximum when none is.
int PasswordLengthFor(double bits, uint8_t flags);
// A length at a first start: enough for FirstStartBits with the first
// character options.
constexpr double FirstStartBits = 100;

// The command line's default: length characters of A-Z, a-z and 0-9, each
// drawn uniformly (AlphanumericSize of them).
constexpr int AlphanumericSize = 62;
std::string GenerateAlphanumeric(int length);
std::string GenerateAlphanumeric(int length, const RandomBelow& draw);
double AlphanumericBits(int length);

// A passphrase: count words drawn uniformly from list, joined by "-". A list
// shorter than PassphraseListMinimum gives too little for a passphrase.
constexpr std::size_t PassphraseListMinimum = 7000;
std::string GeneratePassphrase(int count, const std::vector<std::string>& list);
std::string GeneratePassphrase(int count, const std::vector<std::string>& list, const RandomBelow& draw);
double PassphraseBitsOf(int count, std::size_t listSize);

}  // namespace kagiroku
