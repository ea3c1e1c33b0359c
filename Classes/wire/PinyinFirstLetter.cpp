/*
 * Letters are looked up by offset from U+4E00, so a table of the wrong length must not compile;
 * the extra 1 is the terminating null.
 */
#include "PinyinFirstLetter.h"

const char firstLetterArray[] =
#include "firstLetterArray.inc"
    ;
static_assert(sizeof(firstLetterArray) == kFirstLetterCount + 1, "one letter per code point");

char pinyinFirstLetter(uint16_t c) {
    if (c >= 0x4E00 && c <= 0x9FA5) return firstLetterArray[c - 0x4E00];
    return static_cast<char>(static_cast<signed char>(c & 0xFF));
}
