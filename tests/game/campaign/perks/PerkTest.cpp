// Perks: the type table, the special types' names and values, the discounted
// unit, the rolls, and which random stream each kind of perk draws from.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/teams/TeamServices.h"
#include "game/campaign/perks/Perk.h"
#include "game/data/SVData.h"
#include "game/equipment/Equipment.h"
#include "game/units/UnitTable.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {

using test::TestGameState;

// The game's weapon type ids: families 0, 1, 3, 9, 10 two-handed are odd;
// 4 and 14 share the sword's 6 and 7; 6 shares the bow's 10.
class PerkGameState : public TestGameState {
public:
    int32_t getWeaponTypeId(int32_t family, bool twoHanded, int32_t variant) override {
        if (family > 14) return 2 * family;
        if (family == 0 || family == 1 || family == 3 || family == 9 || family == 10) return 2 * family + (twoHanded ? 1 : 0);
        if (family == 4 || family == 14) return twoHanded ? 7 : 6;
        if (family == 6) return variant ? 12 : 10;
        return 2 * family;
    }
};

// Teams 3 and 4 are the evil side.
class SideTeamGame : public ITeamGame {
public:
    SideTeamGame() { setTeamGame(this); }
    ~SideTeamGame() override { setTeamGame(nullptr); }
    bool isEvilTeam(int32_t team) override { return team == 3 || team == 4; }
};

class PerkTest : public ::testing::Test {
protected:
    void SetUp() override {
        seedRandom(11);
        seedLocalRandom(5);
        // The good side's buildable units: 1054, 1055, 1057, 1058 (1056 is not
        // buildable, 1059 has no name); the evil side's: 1000.
        addUnit(1000, 3);
        addUnit(1054, 1);
        addUnit(1055, 1);
        addUnit(1056, 1).buildable = 0;
        addUnit(1057, 1);
        addUnit(1058, 2);
        addUnit(1059, 1).name.clear();
    }
    SVData& addUnit(int32_t id, int32_t owner) {
        records_.push_back(std::make_unique<SVData>(id));
        SVData& r = *records_.back();
        r.name = findUnitEntry(id)->name;
        r.ownerTeam = owner;
        state_.registry[id] = &r;
        return r;
    }

    PerkGameState state_;
    SideTeamGame teams_;
    std::vector<std::unique_ptr<SVData>> records_;
};

struct PerkRow {
    int32_t type;
    const char* name;
    const char* stat;  // empty: no stat change
    float levels[6];
};

// Every type as the game lists it; 22 and 25 have built names (checked below).
const PerkRow kExpectedPerks[] = {
    {0, "Damage Dealer", "damageStat", {4, 7, 10, 15, 20, 30}},
    {1, "Weak Points", "armorPiercingStat", {5, 10, 15, 20, 30, 40}},
    {2, "Tank", "hpStat", {20, 30, 40, 50, 65, 80}},
    {3, "Speedster", "mobilityStat", {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.35f}},
    {4, "Defender", "armorStat", {5, 10, 15, 20, 25, 35}},
    {5, "Assassin", "criticalChance", {0.02f, 0.04f, 0.06f, 0.08f, 0.12f, 0.15f}},
    {6, "Undead Bane", "undeadBonusDamage", {5, 10, 15, 20, 25, 40}},
    {7, "Greenskin Slayer", "goblinBonusDamage", {5, 10, 15, 20, 25, 40}},
    {8, "Slow Poison", "", {0.1f, 0.15f, 0.2f, 0.25f, 0.35f, 0.5f}},
    {9, "Necromancy", "necromancyChance", {0.03f, 0.05f, 0.07f, 0.09f, 0.15f, 0.2f}},
    {10, "Vampirism", "vampirismChance", {0.03f, 0.06f, 0.09f, 0.12f, 0.2f, 0.3f}},
    {11, "Resistance", "ailmentResistance", {0.1f, 0.15f, 0.2f, 0.25f, 0.35f, 0.5f}},
    {12, "Stun", "stunChance", {0.02f, 0.03f, 0.05f, 0.07f, 0.1f, 0.15f}},
    {13, "Forceful Blows", "forcefulBlowsChance", {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f}},
    {14, "Wide Swing", "wideAngleAttackChance", {0.02f, 0.04f, 0.07f, 0.11f, 0.15f, 0.2f}},
    {15, "Bleeder", "bleedTime", {5, 7, 9, 12, 15, 20}},
    {16, "Sniper", "extraRangedDamage", {5, 10, 15, 20, 25, 40}},
    {17, "Brute", "extraMeleeDamage", {5, 10, 15, 20, 25, 40}},
    {18, "Leader", "startingGold", {20, 40, 60, 80, 100, 120}},
    {19, "Commander", "goldIncome", {0, 0, 0, 0, 0.5f, 1}},
    {20, "Recruiter", "unitDiscount", {0.04f, 0.06f, 0.08f, 0.1f, 0.15f, 0.2f}},
    {21, "Researcher", "techDiscount", {0.04f, 0.06f, 0.08f, 0.1f, 0.15f, 0.2f}},
    {22, nullptr, "", {0.1f, 0.15f, 0.2f, 0.25f, 0.35f, 0.45f}},
    {23, "Regen", "hpRegen", {0, 0, 1, 2, 3, 4}},
    {24, "Mechanic", "wallHealTime", {1, 0.8f, 0.6f, 0.4f, 0.2f, 0.1f}},
    {25, nullptr, "", {5, 10, 15, 20, 25, 40}},
    {26, "", "", {0, 0, 0, 0, 0, 0}},
    {27, "Poison Choke", "poisonedBonusDamage", {5, 10, 15, 20, 25, 40}},
};

TEST_F(PerkTest, EveryTypeAtEveryLevelIsItsRow) {
    for (const PerkRow& row : kExpectedPerks) {
        for (int32_t level = 1; level <= 6; ++level) {
            SCOPED_TRACE("type " + std::to_string(row.type) + " level " + std::to_string(level));
            const float amount = row.levels[level - 1];
            Perk perk(row.type, level, 3.0f);
            EXPECT_EQ(perk.perkFlag, row.type <= 5 ? 0 : 1);
            EXPECT_EQ(perk.perkId(), row.type);
            EXPECT_EQ(perk.perkLevel(), level);
            if (row.name) EXPECT_EQ(perk.name, row.name);
            if (*row.stat) {
                ASSERT_EQ(perk.perkModifications().size(), 1u);
                const PerkModification& m = perk.perkModifications()[0];
                EXPECT_EQ(m.statName, row.stat);
                EXPECT_EQ(m.kind, 0);
                EXPECT_FLOAT_EQ(m.amount, amount);
                EXPECT_EQ(m.duration, -1);
                EXPECT_EQ(perk.value(), 3.0f);
                EXPECT_EQ(perk.amount(), 0.0f);
                if (row.type != 24) {
                    EXPECT_EQ(perk.description, state_.getStatModificationText(row.stat, 0, true, m.amount));
                }
            } else {
                EXPECT_TRUE(perk.perkModifications().empty());
                if (row.type == 8) EXPECT_FLOAT_EQ(perk.value(), amount);
                if (row.type == 22 || row.type == 25) EXPECT_FLOAT_EQ(perk.amount(), amount);
            }
        }
    }
}

TEST_F(PerkTest, NamesAndDescriptions) {
    struct Case {
        int32_t type, level;
        float value;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {0, 3, 0.0f, "Damage Dealer", "+10 damageStat"},
        {8, 3, 0.0f, "Slow Poison", "20% Chance to poison enemies"},
        {24, 6, 0.0f, "Mechanic", "Heals a nearby wall 10.0 HP/s"},
        {24, 1, 0.0f, "Mechanic", "Heals a nearby wall 1.0 HP/s"},
        {25, 2, 6.0f, "Sword Proficiency", "+10 Sword Damage"},
        {25, 1, 7.0f, "2-Handed Sword Proficiency", "+5 2-Handed Sword Damage"},
        {25, 1, 10.0f, "Bow Proficiency", "+5 Bow Damage"},
        {25, 1, 30.0f, "Double Sword Proficiency", "+5 Double Sword Damage"},
        {25, 1, 1.0f, "2-Handed Axe Proficiency", "+5 2-Handed Axe Damage"},
        {25, 1, 100.0f, "Weapon Proficiency", "+5 Weapon Damage"},
        {25, 1, 101.0f, "2-Handed Weapon Proficiency", "+5 2-Handed Weapon Damage"},
        {25, 1, -7.0f, "2-Handed Weapon Proficiency", "+5 2-Handed Weapon Damage"},
        {25, 1, 1e30f, "2-Handed Weapon Proficiency", "+5 2-Handed Weapon Damage"},
        {22, 3, 1.0f, "Footman Discount", "+20% Footman Discount"},
        {26, 3, 0.0f, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Perk perk(c.type, c.level, c.value);
        EXPECT_EQ(perk.name, c.name);
        EXPECT_EQ(perk.description, c.description);
        EXPECT_EQ(perk.text(), c.description);
    }
}

TEST_F(PerkTest, ChangesCarrySerialsAndTheWearersView) {
    Perk a(19, 1, 0.0f);
    Perk b(23, 1, 0.0f);
    for (const Perk* p : {&a, &b}) {
        ASSERT_EQ(p->perkModifications().size(), 1u);
        EXPECT_EQ(p->perkModifications()[0].amount, 0.0f);
        ASSERT_EQ(p->modifications().size(), 1u);
        EXPECT_EQ(p->modifications()[0].statName, p->perkModifications()[0].statName);
    }
    EXPECT_GT(b.perkModifications()[0].serial, a.perkModifications()[0].serial);
    b.addModification("hpStat", 1, 2.5f);
    ASSERT_EQ(b.modifications().size(), 2u);
    EXPECT_EQ(b.modifications()[1].kind, 1);
    EXPECT_EQ(b.perkModifications()[1].duration, -1);
    EXPECT_GT(b.perkModifications()[1].serial, b.perkModifications()[0].serial);

    // The item regenerator holds an item's own version while it rebuilds the perks.
    const int32_t current = currentEquipmentVersion;
    currentEquipmentVersion = 4;
    EXPECT_EQ(Perk(2, 1, 0.0f).version, 4);
    currentEquipmentVersion = current;
}

TEST_F(PerkTest, LevelsOutsideOneToSixChangeNothing) {
    for (int32_t level : {0, 7, -5, INT32_MAX}) {
        for (int32_t type : {0, 8, 22, 24, 25}) {
            SCOPED_TRACE(std::to_string(type) + " at " + std::to_string(level));
            Perk perk(type, level, 6.0f);
            EXPECT_FALSE(perk.name.empty());
            EXPECT_TRUE(perk.modifications().empty());
            EXPECT_EQ(perk.value(), 6.0f);
            EXPECT_EQ(perk.amount(), 0.0f);
        }
    }
    // Saved items may hold any type.
    for (int32_t type : {-1, 28, 1000}) {
        Perk perk(type, 3, 1.0f);
        EXPECT_TRUE(perk.name.empty());
        EXPECT_TRUE(perk.description.empty());
    }
}

TEST_F(PerkTest, DiscountDrawnOnceAndRebuiltFromItsValue) {
    const int32_t localBefore = localRandomDrawCount();
    Perk drawn(22, 3, 0.0f);
    EXPECT_EQ(localRandomDrawCount(), localBefore + 1);
    EXPECT_GE(drawn.value(), 0.0f);
    EXPECT_LE(drawn.value(), 1000.0f);
    Perk again(22, 3, drawn.value());
    EXPECT_EQ(localRandomDrawCount(), localBefore + 1);
    EXPECT_EQ(again.getDiscountedUnitType(1), drawn.getDiscountedUnitType(1));
    EXPECT_EQ(again.name, drawn.name);
    EXPECT_EQ(drawn.name, std::string(findUnitEntry(drawn.getDiscountedUnitType(1))->name) + " Discount");
}

TEST_F(PerkTest, DiscountedUnitIndexes) {
    // Good side (teams 1, 2): 1054, 1055, 1057, 1058; evil side: 1000.
    struct Case {
        float value;
        int32_t team;
        int32_t unit;
    };
    const Case cases[] = {
        {0.0f, 1, 1054}, {1.0f, 2, 1055}, {2.9f, 1, 1057}, {7.0f, 1, 1058},
        {-3.0f, 1, 1055},  // the entry at index size - 3
        {-1.0f, 1, 1058},   {-4.0f, 1, 1054}, {5.0f, 3, 1000}, {-2.0f, 4, 1000},
        {1e30f, 1, 1058},  // held to the int range: 2147483647 mod 4
        {-1e30f, 1, 1054},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Perk perk(22, 3, c.value);
        EXPECT_EQ(perk.getDiscountedUnitType(c.team), c.unit);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        // Read as 0, which draws like a new perk.
        Perk perk(22, 3, bad);
        EXPECT_TRUE(std::isfinite(perk.value()));
        EXPECT_GE(perk.getDiscountedUnitType(1), 1054);
    }
    EXPECT_EQ(Perk(21, 3, 1.0f).getDiscountedUnitType(1), 0);
}

TEST_F(PerkTest, SideWithoutBuildableUnits) {
    for (auto& [id, record] : state_.registry) {
        if (!teams_.isEvilTeam(record->ownerTeam)) record->buildable = 0;
    }
    Perk perk(22, 3, 2.0f);
    EXPECT_EQ(perk.getDiscountedUnitType(1), 0);
    EXPECT_EQ(perk.name, " Discount");
    EXPECT_EQ(perk.getDiscountedUnitType(3), 1000);
}

TEST_F(PerkTest, DrawnProficiencyNamesItsWeapon) {
    for (int32_t i = 0; i < 200; ++i) {
        Perk perk(25, 2, 0.0f);
        // The one-handed axe's id is 0, which draws again.
        if (perk.value() == 0.0f) continue;
        Perk rebuilt(25, 2, perk.value());
        EXPECT_EQ(perk.name, rebuilt.name) << perk.value();
        EXPECT_NE(rebuilt.name.rfind("Weapon", 0), 0u);
    }
}

TEST_F(PerkTest, RollsKeepTheirPools) {
    const std::set<int32_t> runeOnly = {11, 12, 18, 19, 20, 21, 22, 23, 24};
    std::set<int32_t> seen[4];
    for (int32_t location = 0; location <= 3; ++location) {
        for (int32_t i = 0; i < 10000; ++i) {
            const int32_t type = rollPerkType(location, 4, 7);
            ASSERT_GE(type, 0);
            ASSERT_LE(type, 25);
            ASSERT_NE(type, 7);
            seen[location].insert(type);
        }
    }
    for (int32_t location = 0; location <= 2; ++location) {
        for (int32_t type : runeOnly) EXPECT_EQ(seen[location].count(type), 0u) << type;
        EXPECT_EQ(seen[location].size(), 26u - runeOnly.size() - 1u);
    }
    EXPECT_EQ(seen[3].count(19) + seen[3].count(23), 0u);
    EXPECT_EQ(seen[3].size(), 23u);
    // From rarity 5 a rune may be a Commander or a Regen.
    std::set<int32_t> high;
    for (int32_t i = 0; i < 2000; ++i) high.insert(rollPerkType(3, 5, -1));
    EXPECT_EQ(high.size(), 26u);
    EXPECT_EQ(getPerkTypePool().size(), 26u);
    EXPECT_EQ(getPerkTypePool().back(), 25);
}

TEST_F(PerkTest, AnItemsPerksNeverRepeatTheOneBefore) {
    for (int32_t item = 0; item < 500; ++item) {
        int32_t previous = -1;
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t type = rollPerkType(item % 4, 6, previous);
            ASSERT_NE(type, previous);
            previous = type;
        }
    }
}

TEST_F(PerkTest, ItemPerksDrawLocallyAndRunesSynchronised) {
    for (int32_t type : {22, 25}) {
        SCOPED_TRACE(type);
        const int32_t draws = type == 22 ? 1 : 2;
        int32_t sync = randomDrawCount();
        int32_t local = localRandomDrawCount();
        std::unique_ptr<Perk> rune(makeRunePerk(type, 3));
        EXPECT_EQ(randomDrawCount(), sync + draws);
        EXPECT_EQ(localRandomDrawCount(), local);
        sync = randomDrawCount();
        std::unique_ptr<Perk> item(makeItemPerk(type, 3, 0.0f));
        EXPECT_EQ(randomDrawCount(), sync);
        EXPECT_EQ(localRandomDrawCount(), local + draws);
    }
}

TEST_F(PerkTest, ItemRollsLeaveTheSynchronisedStreamAlone) {
    const int32_t sync = randomDrawCount();
    const int32_t local = localRandomDrawCount();
    for (int32_t i = 0; i < 1000; ++i) {
        Perk perk(rollPerkType(3, 6, -1), 6, 0.0f);
    }
    EXPECT_EQ(randomDrawCount(), sync);
    EXPECT_GE(localRandomDrawCount(), local + 1000);
}

// Two devices seed the battle's stream alike; their local streams differ.
TEST_F(PerkTest, RunesAreAlikeOnEveryDevice) {
    for (int32_t type : {22, 25}) {
        std::string names[2];
        float values[2];
        for (int32_t device = 0; device < 2; ++device) {
            seedRandom(4242);
            seedLocalRandom(device + 1);
            localRandomInt(0, 100);
            std::unique_ptr<Perk> rune(makeRunePerk(type, 4));
            names[device] = rune->name + "|" + rune->description;
            values[device] = rune->value();
        }
        EXPECT_EQ(names[0], names[1]);
        EXPECT_EQ(values[0], values[1]);
    }
}

TEST_F(PerkTest, TheSameItemSeedGivesTheSamePerks) {
    auto roll = [](int32_t seed) {
        seedLocalRandom(seed);
        std::string out;
        int32_t previous = -1;
        for (int32_t k = 0; k < 3; ++k) {
            previous = rollPerkType(3, 6, previous);
            out += Perk(previous, 6, 0.0f).name + ";";
        }
        return out;
    };
    EXPECT_EQ(roll(77), roll(77));
}

}  // namespace
}  // namespace keld
