#pragma once
// The level rules the unit kinds share: the cooldown step the recipes take
// off their 4, 5, 6 and 7 seconds, and the three equipment tiers. Any int
// level is safe: the step is worked out in 64 bits.

#include <algorithm>
#include <cstdint>

namespace keld {

// 0.5 x min(5, level - 1): 0 at level 1, 2.5 from level 6 on; levels below 1
// give a negative step (longer cooldowns), as the formula says.
inline double levelCooldownStep(int32_t level) {
    const int64_t steps = std::min<int64_t>(5, int64_t(level) - 1);
    return 0.5 * double(steps);
}

// The equipment tier of a level: 0 none (0 or below), 1 for 1-2, 2 for 3-4,
// 3 for 5 and above. The tests are unsigned, so a negative level matches no
// tier.
inline int32_t unitTier(int32_t level) {
    const auto l = uint32_t(level);
    if (l - 1u < 2u) return 1;
    if (l - 3u < 2u) return 2;
    if (level >= 5) return 3;
    return 0;
}

}  // namespace keld
