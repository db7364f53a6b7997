// The hero the equipment panes dress: the one set, else the local player's
// hero in the world (which then stays set), held weakly; and the flag that
// dims unusable items.
#include <gtest/gtest.h>

#include "engine/core/object/Object.h"
#include "game/heromodels/Hero.h"
#include "game/panes/common/EquipTargets.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {
namespace equip_targets_cases {

class EquipTargetsTest : public ::testing::Test {
protected:
    EquipTargetsTest() { state.local = 1; }
    ~EquipTargetsTest() override {
        setEquipHero(nullptr);
        setMarkUnusableItems(false);
        deleteDeferredObjects();
    }
    test::TestGameState state;
};

TEST_F(EquipTargetsTest, TheSetHeroElseThePlayersHeroWhichThenStays) {
    EXPECT_EQ(equipHero(), nullptr);
    EXPECT_EQ(currentEquipHero(), nullptr);
    auto* player = new Hero(50, true);
    auto* chosen = new Hero(50, true);
    state.playerHeroes[{1, 0}] = player;
    // Another team's hero is never the player's.
    state.playerHeroes[{3, 0}] = chosen;
    EXPECT_EQ(currentEquipHero(), player);
    EXPECT_EQ(equipHero(), player);
    setEquipHero(chosen);
    EXPECT_EQ(currentEquipHero(), chosen);
    // Held weakly: a hero that died is no longer the target.
    state.playerHeroes.clear();
    chosen->destroy();
    deleteDeferredObjects();
    EXPECT_EQ(equipHero(), nullptr);
    EXPECT_EQ(currentEquipHero(), nullptr);
    player->destroy();
}

TEST_F(EquipTargetsTest, TheUnusableMarkIsOffUntilSet) {
    EXPECT_FALSE(markUnusableItems());
    setMarkUnusableItems(true);
    EXPECT_TRUE(markUnusableItems());
    setMarkUnusableItems(false);
    EXPECT_FALSE(markUnusableItems());
}

}  // namespace equip_targets_cases
}  // namespace
}  // namespace keld
