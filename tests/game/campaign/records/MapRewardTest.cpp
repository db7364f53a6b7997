// Map rewards: the display text by type (unit and tech names from
// temporary records) and the unit discount an active reward gives.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "game/campaign/records/MapReward.h"
#include "game/units/UnitData.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {

struct RewardTextCase {
    int32_t type;
    float amount;
    float param;
    const char* text;
};

TEST(MapReward, TextByType) {
    test::TestGameState state;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const RewardTextCase cases[] = {
        {0, 1, 1, "+1 Crystals every 1 Battle"},
        {0, 1, 5, "+1 Crystals every 5 Battles"},
        {0, 2, 1.9f, "+2 Crystals every 1 Battle"},
        {0, 0, 2, "+0 Crystals every 2 Battles"},
        {0, 1, nan, "+1 Crystals every 0 Battles"},
        {1, 2, 0, "+2 Crystals on Defense"},
        {2, 0.1f, 0, "+10% Chance of finding Equipment"},
        {2, 0.03f, 0, "+3% Chance of finding Equipment"},
        {3, 1079, 0.25f, "-25% cost of Plainsman"},
        {3, 1079.7f, 0.1f, "-10% cost of Plainsman"},
        {4, 1067, 0, "Unlock Priest"},
        {4, 9999, 0, "Unlock "},
        {4, 1e20f, 0, "Unlock "},
        {5, 3001, 0, "Unlock TNT research"},
        {5, 3024.5f, 0, "Unlock Mage's Fortune research"},
        {5, 3010, 0, "Unlock  research"},
        {6, 1, 1, ""},
        {-1, 1, 1, ""},
    };
    for (const RewardTextCase& c : cases) {
        MapReward reward(c.type, c.amount, c.param);
        EXPECT_EQ(reward.text, c.text) << c.type << " " << c.amount << " " << c.param;
    }
}

TEST(MapReward, FieldsAsGiven) {
    test::TestGameState state;
    MapReward reward(3, 1079, 0.25f);
    EXPECT_EQ(reward.getClassName(), "MapReward");
    EXPECT_EQ(reward.rewardType, 3);
    EXPECT_EQ(reward.requiredLevel, 1);
    EXPECT_FLOAT_EQ(reward.amount, 1079.0f);
    EXPECT_FLOAT_EQ(reward.param, 0.25f);
}

// The land's active reward reaches the unit's price through the game state.
TEST(MapReward, ActiveDiscountLowersTheUnitPrice) {
    test::TestGameState state;
    state.inBattle = true;
    state.local = 1;
    MapReward reward(3, 1079, 0.25f);
    UnitData plain(1079);
    const int64_t full = plain.getCost(1, 1).getAmount("gold");
    ASSERT_GT(full, 0);
    state.rewards.push_back({reward.rewardType, reward.amount, reward.param});
    ASSERT_EQ(state.activeMapRewards().size(), 1u);
    EXPECT_EQ(state.activeMapRewards()[0].kind, 3);
    EXPECT_FLOAT_EQ(state.activeMapRewards()[0].targetValue, 1079.0f);
    EXPECT_FLOAT_EQ(state.activeMapRewards()[0].amount, 0.25f);
    const int64_t discounted = plain.getCost(1, 1).getAmount("gold");
    EXPECT_EQ(discounted, static_cast<int64_t>(static_cast<float>(full) * 0.75f));
    EXPECT_LT(discounted, full);
}

}  // namespace
}  // namespace keld
