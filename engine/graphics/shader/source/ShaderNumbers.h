#pragma once
// Numbers in shader source text: the decimal floats of #if expressions and
// the decimal integers of array sizes. Both read the longest numeric start
// of a text and never fail: text without one gives 0, values beyond the
// type's range saturate.

#include <cstdint>
#include <string_view>

namespace keld {

// Leading blanks, an optional sign, digits with an optional point and an
// optional exponent, in 32-bit float; beyond the float range it saturates
// to the largest float of that sign.
float shaderDecimalFloat(std::string_view text);

// Leading blanks, an optional sign and decimal digits; beyond 32 bits it
// saturates to INT32_MIN or INT32_MAX.
int32_t shaderDecimalInteger(std::string_view text);

}  // namespace keld
