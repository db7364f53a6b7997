#pragma once
// Byte-wise name order (as std::string compares) for maps keyed by property
// and stat names. Compared inline: these maps are searched on every bind and
// change, and the library's string compare costs several calls per step in
// unoptimised builds; most names differ in their first letter.

#include <cstddef>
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

}  // namespace keld
