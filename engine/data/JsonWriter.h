#pragma once
// Writes a Data2 value as compact JSON text.

#include <string>

namespace keld {

class Data2;

// Strings are escaped (quote, backslash, control characters); doubles keep a
// fraction or exponent so they read back as doubles; infinity is written as
// 1e999 and NaN as null.
std::string writeJson(const Data2& value);
void appendJson(std::string& out, const Data2& value);

}  // namespace keld
