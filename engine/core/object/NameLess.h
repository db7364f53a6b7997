#pragma once
// Byte-wise name order (as std::string compares) for maps keyed by property
// and stat names. Compared through raw pointers inline: these maps are
// searched on every bind and change, and the library's string compare costs
// several calls per step in unoptimised builds.

#include <cstddef>
#include <string_view>

namespace keld {

struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        const auto* x = reinterpret_cast<const unsigned char*>(a.data());
        const auto* y = reinterpret_cast<const unsigned char*>(b.data());
        for (const unsigned char* end = x + n; x != end; ++x, ++y) {
            if (*x != *y) return *x < *y;
        }
        return a.size() < b.size();
    }
};

}  // namespace keld
