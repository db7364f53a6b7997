// What progress pays: experience per level and its memo, the land battle's
// crystals, the loot tier and rarity table, the reward item itself with its
// local draws, and the fixed crystal prices.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "game/app/GameStateService.h"
#include "framework/levels/GameLevel.h"
#include "game/app/state/BattleRewards.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/NewGamePlus.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/MapLandData.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {
namespace battle_rewards_cases {

class BattleRewardsTest : public ::testing::Test {
protected:
    BattleRewardsTest() { resetGameGlobals(); }
    ~BattleRewardsTest() override {
        for (Equipment* item : gameGlobals().inventory) item->destroy();
        for (HeroData* hero : gameGlobals().heroList) hero->destroy();
        resetGameGlobals();
        removeRandomTable(kRewardRarityTable);
        deleteDeferredObjects();
    }
    static GameGlobals& g() { return gameGlobals(); }

    test::TestGameState state_;
};

TEST_F(BattleRewardsTest, ExperienceGrowsWithTheLevelOnEachCurve) {
    struct Case {
        int32_t level;
        int32_t curve;
        int64_t experience;
    };
    const Case cases[] = {
        {1, 1, 100},
        {2, 1, 300},
        {10, 1, 5500},
        {10, 2, 11000},
        {10, 0, 5500},
        {10, 3, 5500},
        {0, 1, 0},
        {-5, 2, 0},
        {400000000, 1, 8000000020000000000},
        {std::numeric_limits<int32_t>::max(), 1, std::numeric_limits<int64_t>::max()},
        {std::numeric_limits<int32_t>::max(), 2, std::numeric_limits<int64_t>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getExperienceForLevel(c.level, c.curve), c.experience) << c.level << "/" << c.curve;
    }
}

TEST_F(BattleRewardsTest, ExperienceIsMemoisedPerCurveAndLevel) {
    EXPECT_EQ(getExperienceForLevel(10, 1), 5500);
    EXPECT_EQ(g().experienceTable[1][10], 5500);
    g().experienceTable[1][10] = 42;
    EXPECT_EQ(getExperienceForLevel(10, 1), 42);
    EXPECT_EQ(getExperienceForLevel(10, 2), 11000);
    getExperienceForLevel(0, 1);
    EXPECT_EQ(g().experienceTable[1].count(0), 0u);
}

TEST_F(BattleRewardsTest, LandBattleCrystalsFollowTheLandAndTheMercenaries) {
    MapLandData outpost(6010);
    outpost.landKind = MapLandData::kOutpost;
    MapLandData castle(6000);
    castle.landKind = 0;
    struct Case {
        MapLandData* land;
        bool sideBattle;
        int8_t mercenaries;
        int32_t crystals;
    };
    const Case cases[] = {
        {&outpost, false, 1, 0}, {&outpost, false, 0, 1}, {&castle, false, 0, 3}, {&castle, false, 2, 1},
        {&castle, false, 5, 0},  {&castle, true, 5, 1},   {&outpost, true, 0, 1}, {nullptr, false, 1, 2},
    };
    for (const Case& c : cases) {
        g().currentMapLand = c.land;
        g().isSideBattle = c.sideBattle;
        g().mercenariesHired = c.mercenaries;
        EXPECT_EQ(getLandBattleCrystalReward(), c.crystals)
            << (c.land ? c.land->type : 0) << c.sideBattle << int(c.mercenaries);
    }
    g().currentMapLand = nullptr;
}

TEST_F(BattleRewardsTest, TheGameStateAnswersWithTheExperienceAndTheLandCrystals) {
    MapLandData outpost(6010);
    outpost.landKind = MapLandData::kOutpost;
    g().currentMapLand = &outpost;
    EXPECT_EQ(gameStateService().getLandBattleCrystalReward(), 1);
    g().currentMapLand = nullptr;
    EXPECT_EQ(gameStateService().getExperienceForLevel(10, 2), 11000);
    EXPECT_EQ(g().experienceTable[2][10], 11000);
}

TEST_F(BattleRewardsTest, LootTierIsCutOnEasyOutsideTheSpecialLevels) {
    struct Case {
        int32_t rewardItemLevel;
        int32_t levelId;
        bool endless;
        int32_t difficulty;
        int32_t tier;
    };
    const Case cases[] = {
        {10, 5, false, 0, 6},    {10, 5, false, 1, 10},   {0, 9, false, 1, 10},   {0, 9, false, 0, 6},
        {0, 19, false, 0, 13},   {10, 400, true, 0, 10},  {10, 300, false, 0, 10}, {10, 500, false, 0, 10},
        {10, 600, false, 0, 10}, {10, 200, false, 0, 6},  {10, 5, false, 2, 10},  {1, 5, false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(battleRewardTier(c.rewardItemLevel, c.levelId, c.endless, c.difficulty), c.tier)
            << c.rewardItemLevel << "/" << c.levelId << "/" << c.difficulty;
    }
}

TEST_F(BattleRewardsTest, RewardsAreJudgedAtNormalAndWithoutNewGamePlusInANetworkBattle) {
    g().difficulty = 0;
    g().newGamePlusCount = 3;
    EXPECT_EQ(difficultyInForce(), 0);
    EXPECT_EQ(newGamePlusCountInForce(), 3);
    g().isNetworkBattle = true;
    EXPECT_EQ(difficultyInForce(), 1);
    EXPECT_EQ(newGamePlusCountInForce(), 0);
}

// The share of each rarity over many seeded draws of the table.
std::map<int32_t, double> rarityShares(int32_t tier, int32_t newGamePlusCount) {
    constexpr int32_t kDraws = 4000;
    seedLocalRandom(1234);
    std::map<int32_t, double> shares;
    for (int32_t i = 0; i < kDraws; ++i) shares[drawRewardRarity(tier, newGamePlusCount)] += 1.0 / kDraws;
    return shares;
}

TEST_F(BattleRewardsTest, RarityTableFollowsTheTierThenTheNewGamePlusCycle) {
    struct Case {
        int32_t tier;
        int32_t newGamePlusCount;
        std::map<int32_t, double> weights;
    };
    const Case cases[] = {
        {3, 0, {{1, 0.85}, {2, 0.15}}},
        {5, 0, {{1, 0.85}, {2, 0.15}}},
        {6, 0, {{1, 0.75}, {2, 0.2}, {3, 0.05}}},
        {10, 0, {{1, 0.75}, {2, 0.2}, {3, 0.05}}},
        {11, 0, {{1, 0.65}, {2, 0.2}, {3, 0.1}, {4, 0.05}}},
        {16, 0, {{1, 0.55}, {2, 0.23}, {3, 0.12}, {4, 0.07}, {5, 0.03}}},
        {20, 0, {{1, 0.55}, {2, 0.23}, {3, 0.12}, {4, 0.07}, {5, 0.03}}},
        {21, 0, {{1, 0.45}, {2, 0.25}, {3, 0.15}, {4, 0.1}, {5, 0.05}}},
        {3, 1, {{1, 0.4}, {2, 0.25}, {3, 0.15}, {4, 0.1}, {5, 0.05}, {6, 0.05}}},
        {30, 2, {{1, 0.3}, {2, 0.25}, {3, 0.15}, {4, 0.1}, {5, 0.1}, {6, 0.1}}},
        {3, 3, {{2, 0.25}, {3, 0.25}, {4, 0.2}, {5, 0.15}, {6, 0.15}}},
        {3, 4, {{3, 0.3}, {4, 0.3}, {5, 0.2}, {6, 0.2}}},
        {3, 5, {{4, 0.5}, {5, 0.25}, {6, 0.25}}},
        {3, 9, {{4, 0.5}, {5, 0.25}, {6, 0.25}}},
        {3, -1, {{1, 0.85}, {2, 0.15}}},
    };
    for (const Case& c : cases) {
        const std::map<int32_t, double> shares = rarityShares(c.tier, c.newGamePlusCount);
        std::set<int32_t> drawn;
        for (const auto& [rarity, share] : shares) drawn.insert(rarity);
        std::set<int32_t> expected;
        for (const auto& [rarity, weight] : c.weights) expected.insert(rarity);
        EXPECT_EQ(drawn, expected) << "tier " << c.tier << " cycle " << c.newGamePlusCount;
        for (const auto& [rarity, weight] : c.weights) {
            const auto it = shares.find(rarity);
            EXPECT_NEAR(it == shares.end() ? 0.0 : it->second, weight, 0.02)
                << "tier " << c.tier << " cycle " << c.newGamePlusCount << " rarity " << rarity;
        }
    }
}

TEST_F(BattleRewardsTest, CraftAndNewHeroPricesAreFixed) {
    struct Case {
        int32_t location;
        int32_t variant;
        int32_t crystals;
    };
    const Case cases[] = {{0, 2, 5}, {0, 0, 5}, {0, -1, 3}, {3, 0, 2}, {3, -1, 2},
                          {2, 0, 3}, {1, 4, 3}, {7, 0, 3}, {-1, 0, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(getCraftCrystalCost(c.location, c.variant), c.crystals) << c.location << "/" << c.variant;
        EXPECT_EQ(getCraftCost(c.location, c.variant), c.crystals);
    }
    EXPECT_EQ(getNewHeroCrystalCost(), 10);
    EXPECT_EQ(getHeroRecruitCost(), 10);
}

int64_t rewardTestClock() { return 1000; }

// A current level, a fixed item clock and the game-state and campaign doubles
// the item generator asks.
class RewardItemTest : public BattleRewardsTest {
protected:
    RewardItemTest() {
        setEquipmentClock(&rewardTestClock);
        level_ = new Level(kLevelId);
        GameLevel::setCurrentLevel(kLevelId);
    }
    ~RewardItemTest() override {
        GameLevel::setCurrentLevel(-1);
        level_->destroy();
        setEquipmentClock(nullptr);
    }
    void addHero(int32_t race) {
        auto* hero = new HeroData(race, true);
        g().heroList.push_back(hero);
    }
    // The saved texts of `count` rewards from the seed.
    std::vector<std::string> rewards(int32_t seed, int32_t count) {
        for (Equipment* item : g().inventory) item->destroy();
        g().inventory.clear();
        seedLocalRandom(seed);
        std::vector<std::string> saved;
        for (int32_t i = 0; i < count; ++i) {
            Equipment* item = generateBattleRewardEquipment();
            saved.push_back(item ? item->serializeProperties() : std::string());
        }
        return saved;
    }

    static constexpr int32_t kLevelId = 2;
    Level* level_ = nullptr;
    test::TestCampaign campaign_;
};

TEST_F(RewardItemTest, RewardsRepeatFromTheSeedAndNeverTouchTheSynchronisedStream) {
    addHero(0);
    addHero(2);
    const int32_t syncDraws = syncRandomDrawCount();
    const std::vector<std::string> first = rewards(77, 100);
    EXPECT_EQ(rewards(77, 100), first);
    EXPECT_EQ(syncRandomDrawCount(), syncDraws);
    EXPECT_EQ(g().inventory.size(), 100u);
    EXPECT_EQ(g().numEquipmentForged, 200);
    std::set<int32_t> locations;
    std::set<int32_t> armourRaces;
    for (const Equipment* item : g().inventory) {
        locations.insert(item->baseType);
        if (item->baseType == Equipment::kArmour) armourRaces.insert(item->raceType);
    }
    EXPECT_EQ(locations, (std::set<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(armourRaces, (std::set<int32_t>{0, 2}));
}

TEST_F(RewardItemTest, RewardRaritiesFollowTheCycleAndTheLevel) {
    g().newGamePlusCount = 4;
    rewards(5, 40);
    for (const Equipment* item : g().inventory) EXPECT_GE(item->level, 3);
    g().newGamePlusCount = 0;
    rewards(5, 40);
    for (const Equipment* item : g().inventory) EXPECT_LE(item->level, 2);
    // A level's own reward item level raises the tier past its id's.
    g().difficulty = 1;
    level_->rewardItemLevel = 16;
    rewards(5, 100);
    EXPECT_TRUE(std::any_of(g().inventory.begin(), g().inventory.end(),
                            [](const Equipment* item) { return item->level >= 3; }));
}

TEST_F(RewardItemTest, WithoutACurrentLevelNothingIsMadeOrDrawn) {
    GameLevel::setCurrentLevel(-1);
    seedLocalRandom(3);
    EXPECT_EQ(generateBattleRewardEquipment(), nullptr);
    EXPECT_EQ(localRandomDrawCount(), 0);
    EXPECT_TRUE(g().inventory.empty());
    EXPECT_EQ(g().numEquipmentForged, 0);
}

}  // namespace battle_rewards_cases
}  // namespace
}  // namespace keld
