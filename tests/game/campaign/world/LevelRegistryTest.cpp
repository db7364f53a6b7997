// The level registry: what createLevels makes and in which order, the
// current level, look-ups, and each level dying once whichever owner lets
// go first.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "framework/levels/GameLevel.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "tests/support/GameDoubles.h"

namespace keld::test::level_registry_cases {

namespace {

const std::vector<int32_t> kMadeInOrder = [] {
    std::vector<int32_t> ids;
    for (int32_t id = 0; id <= 50; ++id) ids.push_back(id);
    for (int32_t id : {100, 200, 300, 500, 400, 600}) ids.push_back(id);
    return ids;
}();

// What the "deleted" listeners saw: how many levels died, and which level
// was current as each died.
int deaths = 0;
std::vector<GameLevel*> currentAtDeath;

void onLevelDeleted() {
    ++deaths;
    currentAtDeath.push_back(GameLevel::currentLevel());
}

void watchDeaths() {
    for (const auto& [id, level] : levelRegistry()) {
        level->addPropertyListener("deleted", FunctionFunctor(&onLevelDeleted));
    }
}

std::vector<int32_t> collectionTypes() {
    std::vector<int32_t> types;
    for (GameLevel* level : GameLevel::allLevels()) types.push_back(level->type);
    return types;
}

class LevelRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        deaths = 0;
        currentAtDeath.clear();
    }
    void TearDown() override {
        destroyLevels();
        GameLevel::setCurrentLevel(-1);
    }

    TestGameState state;
};

}  // namespace

TEST_F(LevelRegistryTest, CreateLevelsMakesTheTableInOrderWithLevelZeroCurrent) {
    ASSERT_TRUE(GameLevel::levelCollection().empty());
    const int32_t draws = syncRandomDrawCount();
    createLevels();

    // The collection keeps the order the levels were made in.
    EXPECT_EQ(collectionTypes(), kMadeInOrder);
    ASSERT_EQ(levelRegistry().size(), kMadeInOrder.size());
    for (const auto& [id, level] : levelRegistry()) {
        EXPECT_EQ(level->type, id);
        EXPECT_EQ(findLevel(id), level);
    }
    ASSERT_NE(getCurrentLevel(), nullptr);
    EXPECT_EQ(getCurrentLevel(), findLevel(0));
    EXPECT_EQ(GameLevel::currentLevelType(), 0);
    EXPECT_EQ(findLevel(0)->unlocked, 1);
    EXPECT_EQ(findLevel(1)->unlocked, 0);
    EXPECT_EQ(syncRandomDrawCount(), draws);
}

TEST_F(LevelRegistryTest, FindingNeverInserts) {
    EXPECT_EQ(findLevel(0), nullptr);
    EXPECT_TRUE(levelRegistry().empty());
    createLevels();
    EXPECT_EQ(findLevel(400)->name, "Endless");
    for (int32_t id : {51, 99, 700, -1}) EXPECT_EQ(findLevel(id), nullptr) << id;
    EXPECT_EQ(levelRegistry().size(), kMadeInOrder.size());
}

TEST_F(LevelRegistryTest, EachLevelDiesOnceWhicheverOwnerLetsGoFirst) {
    enum Step { Registry, Collection };
    const std::vector<std::vector<Step>> orders = {
        {Registry}, {Collection}, {Registry, Collection}, {Collection, Registry}, {Collection, Collection}};
    for (const auto& order : orders) {
        SCOPED_TRACE("order of " + std::to_string(order.size()) + " starting with " +
                     (order[0] == Registry ? "destroyLevels" : "destroyAll"));
        createLevels();
        deaths = 0;
        watchDeaths();
        for (Step step : order) {
            if (step == Registry) {
                destroyLevels();
            } else {
                GameLevel::destroyAll();
            }
            EXPECT_EQ(deaths, int(kMadeInOrder.size()));
            EXPECT_TRUE(levelRegistry().empty());
            EXPECT_TRUE(GameLevel::levelCollection().empty());
            EXPECT_EQ(getCurrentLevel(), nullptr);
        }
    }
}

TEST_F(LevelRegistryTest, MakingTheLevelsAgainLeavesNoneCurrentWhileTheOldOnesDie) {
    createLevels();
    GameLevel::setCurrentLevel(300);
    ASSERT_EQ(getCurrentLevel(), findLevel(300));
    watchDeaths();

    createLevels();
    ASSERT_EQ(currentAtDeath.size(), kMadeInOrder.size());
    for (GameLevel* current : currentAtDeath) EXPECT_EQ(current, nullptr);
    EXPECT_EQ(levelRegistry().size(), kMadeInOrder.size());
    EXPECT_EQ(collectionTypes(), kMadeInOrder);
    ASSERT_NE(getCurrentLevel(), nullptr);
    EXPECT_EQ(getCurrentLevel(), findLevel(0));
    EXPECT_EQ(getCurrentLevel()->type, 0);
}

TEST_F(LevelRegistryTest, LevelZeroIsCurrentEvenAfterALevelOfAnotherKind) {
    // A framework level outside the registry is current before the set-up.
    auto* other = new GameLevel(77);
    ASSERT_EQ(GameLevel::currentLevel(), other);
    EXPECT_EQ(getCurrentLevel(), nullptr);

    createLevels();
    EXPECT_EQ(getCurrentLevel(), findLevel(0));
    EXPECT_TRUE(GameLevel::levelCollection().contains(other));
    other->destroy();
    EXPECT_EQ(collectionTypes(), kMadeInOrder);
}

}  // namespace keld::test::level_registry_cases
