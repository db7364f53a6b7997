#pragma once
// The 128-bit key that selects one shader permutation: feature bits and the
// family in word 0, the general families' extension field in word 1. A plain
// value, copied freely; producers leave the reserved bits zero because they
// take part in comparison.

#include <cstdint>

namespace keld {

struct ShaderStateKey {
    uint64_t word0 = 0;  // bits 0-59 features, bits 60-63 family
    uint64_t word1 = 0;  // bits 0-23 extension field, 24-63 reserved

    static constexpr int kFamilyShift = 60;
    static constexpr uint64_t kFeatureMask = (uint64_t(1) << kFamilyShift) - 1;

    constexpr int family() const { return int(word0 >> kFamilyShift); }
    constexpr void setFamily(int family) {
        word0 = (word0 & kFeatureMask) | (uint64_t(family & 15) << kFamilyShift);
    }
    // Only the family is set: the key of the unspecialised base shader.
    constexpr bool isFamilyOnly() const { return (word0 & kFeatureMask) == 0 && word1 == 0; }

    friend constexpr bool operator==(const ShaderStateKey& a, const ShaderStateKey& b) {
        return a.word0 == b.word0 && a.word1 == b.word1;
    }
    friend constexpr bool operator!=(const ShaderStateKey& a, const ShaderStateKey& b) { return !(a == b); }
    // Word 0 first, then word 1, both unsigned: the order of the permutation maps.
    friend constexpr bool operator<(const ShaderStateKey& a, const ShaderStateKey& b) {
        return a.word0 != b.word0 ? a.word0 < b.word0 : a.word1 < b.word1;
    }
};

}  // namespace keld
