// Stat placeholders filled into arbitrary text. The input is split at 0x01
// bytes into a text, a prefix, a suffix and up to 8 stats; a stat's first
// byte picks its value (NaN, infinities and 1e38 among them), the rest is its
// name. Filling must end and stay within 64 bytes per byte of the text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "framework/stats/Stats.h"
#include "fuzz/FuzzTarget.h"

namespace {

struct Holder : keld::Stats<keld::Object> {};

float valueFor(uint8_t code) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float table[] = {12.6f, std::nanf(""), inf, -inf, 1e38f, 0.25f, 55.0f, -1e38f, 2.5f, 1.5f};
    constexpr size_t n = sizeof table / sizeof table[0];
    return code < n ? table[code] : float(code) / 7.0f - 10.0f;
}

}  // namespace

KELD_FUZZ_TARGET(stat_text)(const uint8_t* data, size_t size) {
    std::vector<std::string_view> parts;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    for (size_t from = 0;;) {
        const size_t cut = all.find('\x01', from);
        parts.push_back(all.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
        if (cut == std::string_view::npos || parts.size() == 11) break;
        from = cut + 1;
    }
    parts.resize(std::max<size_t>(parts.size(), 3));
    Holder holder;
    float slots[8] = {};
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (size_t i = 3; i < parts.size(); ++i) {
        const std::string_view stat = parts[i];
        if (stat.empty()) continue;
        const std::string name(stat.substr(1));
        holder.registerStat(name, &slots[i - 3], -inf, inf, 0.0f);
        holder.setStat(name, valueFor(uint8_t(stat[0])));
    }
    const std::string result = holder.formatStatText(parts[0], parts[1], parts[2]);
    if (result.size() > (parts[0].size() + 1) * 64) std::abort();
    return 0;
}
