#pragma once
// The slash wave's stand-in picture ("special_slash"): a white crescent,
// thick and opaque in the middle and thinning to clear tips, on a clear
// ground, 64 x 128 (the wave's sprites stretch it along the flight).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace keld::gameart {

constexpr int kSlashWidth = 64;
constexpr int kSlashHeight = 128;

inline std::vector<uint8_t> makeSlash() {
    std::vector<uint8_t> rgba(size_t(kSlashWidth) * kSlashHeight * 4, 0);
    // The arc: points between two circles, the inner one shifted right.
    const float outerX = 56.0f, outerR = 60.0f;
    const float innerX = 66.0f, innerR = 56.0f;
    const float cy = kSlashHeight * 0.5f;
    for (int y = 0; y < kSlashHeight; ++y) {
        for (int x = 0; x < kSlashWidth; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float dOuter = std::hypot(fx - outerX, fy - cy);
            const float dInner = std::hypot(fx - innerX, fy - cy);
            if (dOuter > outerR || dInner < innerR) continue;
            // Soft edges and tips.
            const float edge = std::min(outerR - dOuter, dInner - innerR);
            const float tips = 1.0f - std::fabs(fy - cy) / cy;
            const float a = std::clamp(edge / 3.0f, 0.0f, 1.0f) * std::clamp(tips * 1.6f, 0.0f, 1.0f);
            uint8_t* p = &rgba[(size_t(y) * kSlashWidth + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(a * 255.0f));
        }
    }
    return rgba;
}

}  // namespace keld::gameart
