#pragma once
// The prefix rewrite written the plain way: every pattern compared at every
// byte. The one-pass rewrite must give the same bytes; the benchmark runs
// both over the same text.

#include <cstddef>
#include <cstring>
#include <iterator>

namespace keld::test {

inline void referenceStripDialectPrefixes(char* begin, char* end, int glslVersion) {
    struct Rewrite {
        const char* pattern;
        size_t length;
        bool blank;  // else only the first character becomes '_'
    };
    static constexpr Rewrite kRewrites[] = {
        {"fout.", 5, true},    {"interpolated.", 13, true}, {"vin.", 4, true},   {"half2(", 6, false},
        {"half3(", 6, false},  {"half4(", 6, false},        {"half(", 5, false}, {"uint2(", 6, false},
        {"uint3(", 6, false},  {"uint4(", 6, false},        {"uint(", 5, false}, {"uchar4(", 7, false},
        {"uchar3(", 7, false}, {"uchar2(", 7, false},
    };
    static constexpr Rewrite kBlockRewrites[] = {
        {"uniTransform.", 13, true}, {"uniGlobal.", 10, true}, {"uniBones.", 9, true}, {"uniSsao.", 8, true}};
    const auto rewriteAt = [](char* p, size_t left, const Rewrite* rewrites, size_t count) -> size_t {
        for (size_t i = 0; i < count; ++i) {
            const Rewrite& r = rewrites[i];
            if (r.length > left || std::memcmp(p, r.pattern, r.length) != 0) continue;
            if (r.blank) std::memset(p, ' ', r.length);
            else *p = '_';
            return r.length;
        }
        return 0;
    };
    char* p = begin;
    while (p < end && *p) {
        const size_t left = size_t(end - p);
        size_t matched = rewriteAt(p, left, kRewrites, std::size(kRewrites));
        if (!matched && glslVersion < 300) matched = rewriteAt(p, left, kBlockRewrites, std::size(kBlockRewrites));
        p += matched ? matched : 1;
    }
}

}  // namespace keld::test
