// Unit records: the build check, the battle price, upgrading, the effect
// line and the saved form.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "engine/app/GameNetwork.h"
#include "engine/core/string/StringMap.h"
#include "framework/teams/GameTeam.h"
#include "game/units/UnitData.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"
#include "support/TeamDoubles.h"

namespace keld {
namespace {

class UnitMatchNetwork : public IGameNetwork {
public:
    bool inMatch = false;
    bool isInMatch() override { return inMatch; }
};

// A hero whose skills discount some unit types.
class UnitDiscountHero : public test::TeamModelDouble, public IUnitDiscounts {
public:
    UnitDiscountHero() : TeamModelDouble(0, 1) {}
    std::map<int32_t, float> perType;
    float unitDiscountFor(int32_t unitType) override {
        auto it = perType.find(unitType);
        return it == perType.end() ? 0.0f : it->second;
    }
};

class UnitDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.inBattle = true;
        state.local = 1;
        team.populationCap = 50;
        team.wallPopulationCap = 20;
        team.addPlayer(1);
        state.teams[1] = &team;
        network = new UnitMatchNetwork;
        IGameNetwork::setInstance(network);
    }
    void TearDown() override { IGameNetwork::resetInstance(); }

    int64_t gold(UnitData& unit, int32_t teamNumber = 1, int32_t player = 1) {
        return unit.getCost(teamNumber, player).getAmount("gold");
    }

    test::TestGameState state;
    UnitDiscountHero hero;
    GameTeam team{1, false};
    UnitMatchNetwork* network = nullptr;
};

TEST_F(UnitDataTest, BuildCheckCodesAndMessages) {
    struct Case {
        const char* what;
        int32_t players;
        float maxAllowed;
        int32_t count;
        int32_t ground, wall;
        float squad;
        int32_t groundUsed, groundLimit, wallUsed, wallLimit;
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {"share of 4 among 3 reached", 3, 4, 2, 0, 0, 1, 0, 50, 0, 20, 2, "Can't build anymore of this unit!"},
        {"share of 4 among 3 left", 3, 4, 1, 0, 0, 1, 0, 50, 0, 20, 0, ""},
        {"no players divides by 1", 0, 4, 3, 0, 0, 1, 0, 50, 0, 20, 0, ""},
        {"no players, limit reached", 0, 4, 4, 0, 0, 1, 0, 50, 0, 20, 2, "Can't build anymore of this unit!"},
        {"no limit", 1, 0, 1000, 0, 0, 1, 0, 50, 0, 20, 0, ""},
        {"exact ground fit", 1, 0, 0, 1, 0, 3, 47, 50, 0, 20, 0, ""},
        {"ground over by one", 1, 0, 0, 1, 0, 3, 48, 50, 0, 20, 3, "Ground population maxed!"},
        {"wall unit on the ground", 1, 0, 0, 0, 2, 1, 49, 50, 0, 0, 3, "Ground population maxed!"},
        {"wall unit on the ground fits", 1, 0, 0, 0, 2, 1, 48, 50, 0, 0, 0, ""},
        {"wall full", 1, 0, 0, 0, 2, 1, 0, 50, 19, 20, 3, "Wall population maxed!"},
        {"wall unlimited", 1, 0, 0, 0, 2, 1, 0, 50, 19, -1, 0, ""},
        {"fractional squad", 1, 0, 0, 1, 0, 2.5f, 47, 50, 0, 20, 0, ""},
        {"fractional squad over", 1, 0, 0, 1, 0, 3.5f, 47, 50, 0, 20, 3, "Ground population maxed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameTeam side(2, false);
        state.teams[2] = &side;
        for (int32_t p = 1; p <= c.players; ++p) side.players[p].playerNumber = p;
        if (c.players > 0) {
            side.players[1].unitCounts[1055] = c.count;
        } else {
            side.unitCounts[1055] = c.count;
        }
        side.population = c.groundUsed;
        side.populationCap = c.groundLimit;
        side.wallPopulation = c.wallUsed;
        side.wallPopulationCap = c.wallLimit;
        UnitData unit(1055);
        unit.maxAllowed = c.maxAllowed;
        unit.groundPopulation = c.ground;
        unit.wallPopulation = c.wall;
        unit.squadMembers = c.squad;
        EXPECT_EQ(unit.canBuild(2, c.players > 0 ? 1 : 0), c.code == 0);
        EXPECT_EQ(unit.refusalCode, c.code);
        EXPECT_EQ(unit.refusalMessage, c.message);
        state.teams.erase(2);
    }
}

TEST_F(UnitDataTest, BlockedTypeAndMissingTeam) {
    UnitData unit(1055);
    state.blocked.insert({1055, 1});
    EXPECT_FALSE(unit.canBuild(1, 1));
    EXPECT_EQ(unit.refusalCode, 1);
    EXPECT_EQ(unit.refusalMessage, "Can't build this this unit here!");
    EXPECT_TRUE(unit.getCost(1, 1).lowParts().empty());
    // A refused unit keeps its code until the next check.
    state.blocked.clear();
    EXPECT_TRUE(unit.canBuild(7, 1));
    EXPECT_EQ(unit.refusalCode, 0);
    EXPECT_TRUE(unit.refusalMessage.empty());
}

TEST_F(UnitDataTest, BattlePrice) {
    UnitData bannerman(1054);
    team.players[1].unitCounts[1054] = 2;
    state.mode = 1;
    EXPECT_EQ(gold(bannerman), 235);
    state.mode = 0;
    EXPECT_EQ(gold(bannerman), 115);

    UnitData footman(1055);
    EXPECT_EQ(gold(footman), 40);
    auto* tech = new test::TeamRecordDouble(3011);
    tech->stats["costSurcharge"] = 12.7f;
    team.techs[3011] = tech;
    EXPECT_EQ(gold(footman), 40) << "a locked tech adds nothing";
    tech->unlocked = true;
    EXPECT_EQ(gold(footman), 52);
    UnitData archer(1057);
    EXPECT_EQ(gold(archer), 20) << "the archer reads its own tech";
    auto* archerTech = new test::TeamRecordDouble(3012);
    archerTech->stats["costSurcharge"] = 5.9f;
    archerTech->unlocked = true;
    team.techs[3012] = archerTech;
    EXPECT_EQ(gold(archer), 25);

    // Population full: still priced.
    team.population = 50;
    EXPECT_FALSE(footman.canBuild(1, 1));
    EXPECT_EQ(gold(footman), 52);
    // Limit reached: no price.
    team.population = 0;
    team.players[1].unitCounts[1055] = 50;
    EXPECT_TRUE(footman.getCost(1, 1).lowParts().empty());
}

TEST_F(UnitDataTest, DiscountsAreHeldBetweenNothingAndFree) {
    team.players[1].hero = &hero;
    UnitData footman(1055);
    state.rewards = {{3, 1055.0f, 0.25f}, {3, 1056.0f, 0.5f}, {2, 1055.0f, 0.5f}};
    hero.stats["unitDiscount"] = 0.125f;
    hero.perType[1055] = 0.125f;
    EXPECT_EQ(gold(footman), 20);
    network->inMatch = true;
    EXPECT_EQ(gold(footman), 30) << "a match skips the map reward on both peers";
    network->inMatch = false;
    EXPECT_EQ(gold(footman, 1, 2), 30) << "a player without a hero";
    EXPECT_EQ(gold(footman, 1, 0), 30) << "the team's main hero is unset";
    team.hero = &hero;
    EXPECT_EQ(gold(footman, 1, 0), 20);

    hero.perType[1055] = 0.925f;
    EXPECT_EQ(gold(footman), 0) << "1.3 in sum: free, not negative";
    hero.perType[1055] = -2.0f;
    EXPECT_EQ(gold(footman), 40) << "a negative sum is no surcharge";

    // Another team: no map reward.
    GameTeam other(3, false);
    other.addPlayer(1);
    state.teams[3] = &other;
    hero.perType[1055] = 0.0f;
    EXPECT_EQ(gold(footman, 3, 1), 40);
    state.teams.erase(3);
    team.hero.reset();
    team.players[1].hero.reset();
}

TEST_F(UnitDataTest, PriceWithoutTeamAndBetweenBattles) {
    UnitData bannerman(1054);
    state.mode = 1;
    state.rewards = {{3, 1054.0f, 0.5f}};
    EXPECT_EQ(gold(bannerman, 9, 1), 35) << "no increments without a team; the other team's reward skipped";
    state.local = 9;
    EXPECT_EQ(gold(bannerman, 9, 1), 17);
    state.local = 1;

    state.inBattle = false;
    for (int32_t teamNumber : {1, 3, 9}) {
        const GameCurrencyAmount price = bannerman.getCost(teamNumber, 1);
        EXPECT_EQ(price.getAmount("crystals"), 2);
        EXPECT_EQ(price.getAmount("gold"), 0);
    }
}

TEST_F(UnitDataTest, UpgradeUnlocksTheLocalSideAndLevelsTheOther) {
    UnitData shieldKnight(1056);
    ASSERT_EQ(shieldKnight.unlocked, 0);
    EXPECT_EQ(shieldKnight.upgradeCost.getAmount("crystals"), 7);
    shieldKnight.upgrade();
    EXPECT_EQ(shieldKnight.unlocked, 2);
    EXPECT_EQ(shieldKnight.level, 1);
    EXPECT_EQ(shieldKnight.upgradeCost.getAmount("crystals"), 2);
    shieldKnight.upgrade();
    EXPECT_EQ(shieldKnight.level, 2);
    EXPECT_FLOAT_EQ(shieldKnight.hpStat, 90.0f);

    state.local = 3;
    UnitData other(1056);
    other.upgrade();
    EXPECT_EQ(other.unlocked, 0);
    EXPECT_EQ(other.level, 2);
    EXPECT_FLOAT_EQ(other.hpStat, 90.0f);

    UnitData noEntry(1010);
    noEntry.upgrade();
    EXPECT_EQ(noEntry.unlocked, 2) << "a record of no side is unlocked";

    UnitData top(1000);
    top.level = std::numeric_limits<int32_t>::max();
    top.upgrade();
    EXPECT_EQ(top.level, std::numeric_limits<int32_t>::max());
}

TEST_F(UnitDataTest, EffectLine) {
    struct Case {
        const char* text;
        float p1, p2;
        const char* expected;
    };
    const Case cases[] = {
        {"[param1]% Chance to stun for [param2]s.", 0.25f, 3.0f, "25% Chance to stun for 3.0s."},
        {"Heals walls [param1] HP on summon, +[param2] HP/s.", 300.0f, 2.0f, "Heals walls 300 HP on summon, +2.0 HP/s."},
        {"Range [param1]", 2.25f, 0.0f, "Range 2"},
        {"[param1] and [param1], [param7].", 4.0f, 0.0f, "4 and 4, 0."},
        {"[param2]", 0.0f, 1.5f, "2"},
        {"", 1.0f, 1.0f, ""},
    };
    UnitData unit(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        unit.effectText = c.text;
        unit.params[0] = c.p1;
        unit.params[1] = c.p2;
        EXPECT_EQ(unit.getDescription(), c.expected);
    }

    UnitData repairman(1066);
    EXPECT_EQ(repairman.getDescription(), "Heals walls 150 HP on summon, +1.0 HP/s.");
    UnitData blunderbuss(1072);
    blunderbuss.upgrade();
    blunderbuss.upgrade();
    ASSERT_EQ(blunderbuss.level, 2);
    EXPECT_EQ(blunderbuss.getDescription(), "Cone of fire is 60 degrees, force is 200.");
}

TEST_F(UnitDataTest, SavedFormKeepsLevelUnlockAndLevelUpData) {
    UnitData unit(1056);
    unit.upgrade();
    unit.upgrade();
    unit.levelUpData["a"] = "1";
    unit.levelUpData["b"] = "x y";
    const std::string saved = unit.serializeProperties();

    UnitData loaded(1056);
    loaded.deserializeProperties(saved);
    loaded.setUpData();
    EXPECT_EQ(loaded.level, 2);
    EXPECT_EQ(loaded.unlocked, 2);
    EXPECT_EQ(loaded.levelUpData, unit.levelUpData);
    EXPECT_FLOAT_EQ(loaded.hpStat, 90.0f);

    // Whatever the string holds survives a save and load.
    for (const std::string& text : {std::string("not a packed map"), std::string(), std::string("=;=\x01")}) {
        std::map<std::string, std::string> values;
        values["levelUpDataString"] = text;
        UnitData odd(1056);
        odd.deserializeProperties(packStringMap(values));
        UnitData again(1056);
        again.deserializeProperties(odd.serializeProperties());
        EXPECT_EQ(again.levelUpDataString, text);
    }
}

TEST_F(UnitDataTest, SavedLevelBelowOneIsRefused) {
    test::LogCapture log;
    std::map<std::string, std::string> values = {{"level", "0"}, {"unlocked", "1"}};
    UnitData unit(1055);
    unit.deserializeProperties(packStringMap(values));
    EXPECT_EQ(unit.level, 1);
    EXPECT_EQ(unit.unlocked, 1);
    const auto lines = log.matching("\"level\" refused");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"0\""), std::string::npos);
}

TEST_F(UnitDataTest, LevelFormulasHoldAtTheLargestLevel) {
    UnitData unit(1065);
    unit.unlocked = 1;
    unit.level = std::numeric_limits<int32_t>::max();
    unit.setUpData();
    EXPECT_GT(unit.hpStat, 1.0e10f);
    EXPECT_EQ(unit.cost.getAmount("gold"), 0) << "a falling price stops at free";
    EXPECT_TRUE(unit.upgradeCost.lowParts().empty());
    UnitData footman(1055);
    footman.level = std::numeric_limits<int32_t>::max();
    footman.setUpData();
    EXPECT_FLOAT_EQ(footman.squadMembers, 3.0f + 2147483646.0f);
}

}  // namespace
}  // namespace keld
