#pragma once
// Number parsing from text. Every function reads numbers the same way whatever
// locale the process runs in: "." is always the decimal point.

#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <string_view>

namespace keld {

// Like atoi: leading white space, an optional sign, decimal digits. 0 when no
// number starts the text; values beyond the int range saturate.
int toInt(std::string_view text);

// Like atof / strtod: 0 for a text that is not a number.
float toFloat(std::string_view text);
double toDouble(std::string_view text);

// The decimal int at the very start of the first `length` bytes, with an
// optional leading '-'; 0 when there is no number. Saturates at the int range.
int toIntN(const char* text, size_t length);

// The float parsed from the first `length` bytes (as toFloat); 0 when nothing parses.
float toFloatN(const char* text, size_t length);

// Decimal integer of the first `length` bytes: an optional leading '-', leading
// zeros allowed; reading stops at the first non-digit; 0 when there are no digits.
int parseDecimalInt(const char* text, size_t length);

// Hexadecimal digits of the first `length` bytes, after an optional "0x"/"0X".
// 0 when there are no digits or a byte is not a hexadecimal digit. Only the
// last eight digits count.
uint32_t parseHex(const char* text, size_t length);

// The unsigned decimal number the text starts with; 0 when it does not start
// with a digit. Saturates at the largest 64-bit value.
uint64_t toUInt64(std::string_view text);

// True for a decimal number: at least one digit, at most one '.', and a '-'
// only in first place.
bool isNumber(std::string_view text);

// The "C" locale, created on first use and kept for the life of the process.
locale_t classicLocale();

// Switches the calling thread to the "C" locale while it lives, so printf-style
// formatting always writes "." as the decimal point.
class ScopedClassicLocale {
public:
    ScopedClassicLocale() : previous_(uselocale(classicLocale())) {}
    ~ScopedClassicLocale() { uselocale(previous_); }
    ScopedClassicLocale(const ScopedClassicLocale&) = delete;
    ScopedClassicLocale& operator=(const ScopedClassicLocale&) = delete;

private:
    locale_t previous_;
};

}  // namespace keld
