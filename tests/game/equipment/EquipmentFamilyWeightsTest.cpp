// The right-hand family draw around the special blade's first levels: from
// level 3 it takes a tenth more weight each level, away from the fourteen
// families that share what the sword and it leave. Fixed seeds, the draw
// alone (a whole weapon item is costly to build).
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "game/equipment/Equipment.h"

namespace keld {
namespace {
namespace family_weights {

TEST(RightHandFamilyWeights, TheSpecialBladeGainsATenthEachLevelFromLevelThree) {
    const struct {
        int32_t level, version;
        double sword, special;
    } rows[] = {{2, 1, 0.2, 0.0}, {3, 1, 0.2, 0.1}, {3, 0, 0.25, 0.1}, {4, 1, 0.2, 0.2}, {7, 1, 0.2, 0.5}};
    constexpr int32_t kSword = 3;
    constexpr int32_t kSpecial = 14;
    constexpr int32_t kDraws = 4000;
    const int32_t savedSeed = getLocalRandomSeed();
    auto* item = new Equipment();
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "level " << row.level << ", version " << row.version);
        item->level = row.level;
        item->version = row.version;
        std::array<int32_t, 16> drawn{};
        for (int32_t seed = 0; seed < kDraws; ++seed) {
            seedLocalRandom(seed * 104729 + 7);
            const int32_t family = drawRightHandFamily(*item);
            ASSERT_GE(family, 0);
            ASSERT_LT(family, 16);
            ++drawn[size_t(family)];
        }
        const double other = (1.0 - row.sword - row.special) / 14.0;
        for (int32_t family = 0; family < 16; ++family) {
            const double weight = family == kSword ? row.sword : family == kSpecial ? row.special : other;
            // The draw runs over [0, 0.99): the last family loses 0.01.
            const double expected = kDraws * (family == 15 ? weight - 0.01 : weight) / 0.99;
            EXPECT_NEAR(drawn[size_t(family)], expected, 5.0 * std::sqrt(expected) + 1.0) << "family " << family;
        }
    }
    item->destroy();
    deleteDeferredObjects();
    seedLocalRandom(savedSeed);
}

}  // namespace family_weights
}  // namespace
}  // namespace keld
