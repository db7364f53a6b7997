#pragma once
// A number kept as mantissa and exponent (value = mantissa * 10^exponent),
// so amounts far beyond int64 keep their magnitude. Written as the two
// joined by a vertical bar: "1.5|12".

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

struct BigNumber {
    double mantissa = 0.0;
    int32_t exponent = 0;

    constexpr BigNumber() = default;
    constexpr BigNumber(double m, int32_t e = 0) : mantissa(m), exponent(e) {}

    // The value as a double: infinite when it does not fit.
    double toDouble() const;

    // "mantissa|exponent"
    std::string toString() const;

    // Reads "mantissa|exponent" (a lone mantissa means exponent 0); false and
    // `out` untouched when the text is not such a pair of finite numbers.
    static bool fromString(std::string_view text, BigNumber& out);

    friend bool operator==(const BigNumber&, const BigNumber&) = default;
};

}  // namespace keld
