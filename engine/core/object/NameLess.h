#pragma once
// Byte-wise name order (as std::string compares) for maps keyed by property
// and stat names. Compared inline: these maps are searched on every bind and
// change, and the library's string compare costs several calls per step in
// unoptimised builds; most names differ in their first letter.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace keld {

struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        if (n != 0 && a[0] != b[0]) return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
        const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
        return c != 0 ? c < 0 : a.size() < b.size();
    }
};

// Equality of two names, inline: stat and source names are compared on
// every change, and most differ in length or in their first or last bytes.
inline bool sameName(std::string_view a, std::string_view b) noexcept {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) {
        uint64_t x, y;
        std::memcpy(&x, p, 8);
        std::memcpy(&y, q, 8);
        if (x != y) return false;
        std::memcpy(&x, p + n - 8, 8);
        std::memcpy(&y, q + n - 8, 8);
        if (x != y) return false;
        return n <= 16 || std::memcmp(p + 8, q + 8, n - 16) == 0;
    }
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != q[i]) return false;
    }
    return true;
}

}  // namespace keld
