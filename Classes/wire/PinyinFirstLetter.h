#pragma once
#include <cstdint>

// First letter of the Mandarin reading of a CJK ideograph U+4E00..U+9FA5;
// any other code unit comes back as its low byte.
char pinyinFirstLetter(uint16_t c);

extern const char firstLetterArray[];
constexpr int kFirstLetterCount = 0x9FA5 - 0x4E00 + 1;
