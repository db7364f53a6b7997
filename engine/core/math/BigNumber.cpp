#include "engine/core/math/BigNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace keld {

double BigNumber::toDouble() const {
    if (mantissa == 0.0 || !std::isfinite(mantissa)) return mantissa;
    // Past these exponents every finite mantissa over- or underflows.
    if (exponent > 650) return mantissa > 0 ? std::numeric_limits<double>::infinity()
                                            : -std::numeric_limits<double>::infinity();
    if (exponent < -650) return 0.0;
    // Repeated scaling, not pow(): the result must not depend on the libm build.
    double v = mantissa;
    for (int32_t i = 0; i < exponent; ++i) v *= 10.0;
    for (int32_t i = 0; i > exponent; --i) v /= 10.0;
    return v;
}

std::string BigNumber::toString() const {
    char buf[64];
    auto r = std::to_chars(buf, buf + 32, mantissa);
    char* p = r.ptr;
    *p++ = '|';
    r = std::to_chars(p, buf + sizeof buf, exponent);
    return std::string(buf, r.ptr);
}

bool BigNumber::fromString(std::string_view text, BigNumber& out) {
    size_t bar = text.find('|');
    std::string_view m = text.substr(0, bar);
    double mantissa = 0.0;
    int32_t exponent = 0;
    if (m.empty()) return false;
    auto r = std::from_chars(m.data(), m.data() + m.size(), mantissa);
    if (r.ec != std::errc() || r.ptr != m.data() + m.size() || !std::isfinite(mantissa)) return false;
    if (bar != std::string_view::npos) {
        std::string_view e = text.substr(bar + 1);
        if (e.empty()) return false;
        auto re = std::from_chars(e.data(), e.data() + e.size(), exponent);
        if (re.ec != std::errc() || re.ptr != e.data() + e.size()) return false;
    }
    out = BigNumber(mantissa, exponent);
    return true;
}

}  // namespace keld
