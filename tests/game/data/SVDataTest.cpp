// The content record: the stat block's defaults, keys and limits, upgrades,
// reset, the saved form, prices as copies, refused saved values and the
// profile key.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "game/data/SVData.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

// A record with an empty table that counts its set-ups.
class PlainRecord : public SVData {
public:
    explicit PlainRecord(int32_t id = 1000) : SVData(id) {
        className_ = "PlainRecord";
        setUpData();
    }
    void setUpData() override { ++setUps; }
    int setUps = 0;
};

TEST(SVData, NewRecordHoldsTheBlockDefaultsUnderAscendingKeys) {
    PlainRecord record;
    EXPECT_EQ(record.getClassName(), "PlainRecord");
    EXPECT_EQ(record.type, 1000);
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.unlocked, SVData::UnlockState::kLocked);
    EXPECT_FALSE(record.isUnlocked());
    EXPECT_EQ(record.getStat("hpStat"), 10.0f);
    EXPECT_EQ(record.getStat("speedStat"), 2.0f);
    EXPECT_EQ(record.getStat("blockAngleStat"), 140.0f);
    EXPECT_EQ(record.getStat("passiveBlockAngleStat"), 90.0f);
    EXPECT_EQ(record.getStat("mobilityStat"), 1.0f);
    EXPECT_EQ(record.getStat("squadMembers"), 1.0f);
    EXPECT_EQ(record.groundPopulation, 0);
    EXPECT_EQ(record.wallPopulation, 0);
    EXPECT_EQ(record.race, 207);
    EXPECT_EQ(record.ownerTeam, -1);
    EXPECT_EQ(record.color, 0xFFFFFF);

    ASSERT_EQ(record.statStorage.size(), 63u);
    ASSERT_EQ(record.characterStatTable.size(), 63u);
    std::string previous;
    for (const auto& [key, storage] : record.statStorage) {
        EXPECT_LT(previous, key);
        previous = key;
        const auto& entry = record.characterStatTable.at(key);
        EXPECT_EQ(storage, entry.value) << key;
        EXPECT_EQ(record.getStatMin(key), entry.lower) << key;
        EXPECT_EQ(record.getStatMax(key), entry.upper) << key;
    }
    // Every key of the table is a float of the block with its default.
    for (const auto& info : ISVCharacterStats::kStats) {
        EXPECT_EQ(record.getStat(info.key), info.initial) << info.key;
        EXPECT_EQ(&(record.*info.member), record.characterStatTable.at(info.key).value) << info.key;
    }
}

// The block as the combat code expects it: key, default, lower and upper
// limit in field order (M: 999999), written out apart from the code's table.
TEST(SVData, StatBlockMatchesTheCombatantsLayout) {
    const char* const kBlock =
        "hpStat 10 0 M|manaStat 100 0 M|manaRecoveryStat 1 0 M|speedStat 2 0 99|runSpeedStat 6 0 99|"
        "rotationStat 12 1 180|forceStat 0 0 M|weightStat 0 -M M|damageStat 1 0 M|armorPiercingStat 0 0 100|"
        "buildingArmorPiercingStat 0 0 100|rangeStat 0 0 M|rangeMultiplierStat 1 0 M|armorStat 0 0 95|"
        "defenseStat 0 0 M|magicDefenseStat 0 0 M|blockTimeStat 2 0 M|blockUseTimeStat 0.25 0 M|"
        "blockRecoveryDelayStat 4 0 M|blockAngleStat 140 0 360|blockPowerStat 80 0 M|blockDisarmStat 0 0 M|"
        "staminaStat 100 0 M|staminaRecoveryDelayStat 3 0 M|staminaRecoveryPerSecStat 20 0 M|"
        "runStaminaCostPerSecStat 20 0 M|rollDistanceStat 120 0 M|rollStaminaCostStat 30 0 M|"
        "dodgeStat 0 0 100|weaponSkill 0 0 100|mobilityStat 1 0.1 1.5|passiveBlockAngleStat 90 0 360|"
        "instantReloadChance 0 0 1|meleeDamageReductionAmount 0 -M M|meleeDamageReductionPercent 0 -M M|"
        "rangedDamageReductionAmount 0 -M M|rangedDamageReductionPercent 0 -M M|"
        "explosiveDamageReductionAmount 0 -M M|explosiveDamageReductionPercent 0 -M M|squadMembers 1 0 100|"
        "strengthValue 1 0 M|buildTime 0 0 M|maxAllowed 0 0 M|criticalChance 0 -M M|criticalDamage 0 -M M|"
        "undeadBonusDamage 0 -M M|goblinBonusDamage 0 -M M|poisonedBonusDamage 0 -M M|necromancyChance 0 -M M|"
        "vampirismChance 0 -M M|ailmentResistance 0 0 1|stunChance 0 -M M|forcefulBlowsChance 0 -M M|"
        "wideAngleAttackChance 0 -M M|bleedTime 0 -M M|extraRangedDamage 0 -M M|extraMeleeDamage 0 -M M|"
        "startingGold 0 -M M|goldIncome 0 -M M|unitDiscount 0 -M M|techDiscount 0 -M M|hpRegen 0 -M M|"
        "wallHealTime 0 -M M|";
    std::vector<std::string> rows;
    std::string text(kBlock);
    for (size_t start = 0, bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
        rows.push_back(text.substr(start, bar - start));
    ASSERT_EQ(rows.size(), 63u);
    auto number = [](const std::string& word) {
        if (word == "M") return 999999.0f;
        if (word == "-M") return -999999.0f;
        return std::stof(word);
    };
    PlainRecord record;
    for (size_t i = 0; i < rows.size(); ++i) {
        char key[64], initial[16], lower[16], upper[16];
        ASSERT_EQ(std::sscanf(rows[i].c_str(), "%63s %15s %15s %15s", key, initial, lower, upper), 4);
        const auto& info = ISVCharacterStats::kStats[i];
        EXPECT_STREQ(info.key, key);
        EXPECT_EQ(record.getStat(key), number(initial)) << key;
        EXPECT_EQ(record.getStatMin(key), number(lower)) << key;
        EXPECT_EQ(record.getStatMax(key), number(upper)) << key;
    }
    // The population words lie between the reductions and "squadMembers".
    const auto* base = reinterpret_cast<const char*>(&record.explosiveDamageReductionPercent);
    EXPECT_EQ(reinterpret_cast<const char*>(&record.groundPopulation) - base, 4);
    EXPECT_EQ(reinterpret_cast<const char*>(&record.wallPopulation) - base, 8);
    EXPECT_EQ(reinterpret_cast<const char*>(&record.squadMembers) - base, 12);
    EXPECT_EQ(reinterpret_cast<const char*>(&record.wallHealTime) - reinterpret_cast<const char*>(&record.hpStat),
              (63 + 2 - 1) * 4);
}

TEST(SVData, SetStatHoldsEachStatToItsLimits) {
    struct Case {
        const char* key;
        float value;
        float expected;
    };
    const Case cases[] = {
        {"armorStat", 120.0f, 95.0f},         {"rotationStat", 0.0f, 1.0f},
        {"mobilityStat", 2.0f, 1.5f},         {"mobilityStat", 0.0f, 0.1f},
        {"speedStat", 500.0f, 99.0f},         {"runSpeedStat", 500.0f, 99.0f},
        {"weightStat", -5000.0f, -5000.0f},   {"criticalChance", -2.0f, -2.0f},
        {"hpStat", -1.0f, 0.0f},              {"hpStat", 2e6f, 999999.0f},
        {"ailmentResistance", 3.0f, 1.0f},    {"blockAngleStat", 400.0f, 360.0f},
        {"squadMembers", 101.0f, 100.0f},     {"goldIncome", -999999.5f, -999999.0f},
    };
    for (const Case& c : cases) {
        PlainRecord record;
        record.setStat(c.key, c.value);
        EXPECT_EQ(record.getStat(c.key), c.expected) << c.key << " " << c.value;
    }
    PlainRecord record;
    record.setStat("noSuchStat", 4.0f);
    EXPECT_EQ(record.getStat("noSuchStat"), 0.0f);
}

TEST(SVData, UpgradeUnlocksFirstThenRaisesTheLevel) {
    PlainRecord record;
    record.upgrade();
    EXPECT_EQ(record.unlocked, 1);
    EXPECT_EQ(record.level, 1);
    record.upgrade();
    EXPECT_EQ(record.unlocked, 1);
    EXPECT_EQ(record.level, 2);
    EXPECT_EQ(record.setUps, 3);

    PlainRecord forGood;
    forGood.unlocked = SVData::UnlockState::kUnlockedForGood;
    forGood.level = 4;
    forGood.upgrade();
    EXPECT_EQ(forGood.level, 5);
    EXPECT_EQ(forGood.unlocked, 2);
    // No cap check: callers compare with maxLevel first.
    forGood.levelUp();
    EXPECT_EQ(forGood.level, 6);
    EXPECT_GT(forGood.level, forGood.maxLevel);

    // A saved level at the top of the range never wraps.
    forGood.level = std::numeric_limits<int32_t>::max();
    forGood.levelUp();
    EXPECT_EQ(forGood.level, std::numeric_limits<int32_t>::max());
    forGood.upgrade();
    EXPECT_EQ(forGood.level, std::numeric_limits<int32_t>::max());
}

TEST(SVData, ResetReturnsToTheCreatedState) {
    PlainRecord record;
    for (int i = 0; i < 3; ++i) record.upgrade();
    record.setStat("armorStat", 50.0f);
    record.setStat("hpStat", 300.0f);
    record.buildable = 0;
    const int before = record.setUps;
    record.reset();
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.unlocked, 0);
    EXPECT_EQ(record.buildable, 1);
    EXPECT_EQ(record.type, 1000);
    EXPECT_EQ(record.setUps, before + 1);
    for (const auto& info : ISVCharacterStats::kStats) EXPECT_EQ(record.getStat(info.key), info.initial) << info.key;
}

TEST(SVData, SavedFormHoldsOnlyLevelAndUnlocked) {
    PlainRecord record;
    record.upgrade();
    record.upgrade();
    record.upgrade();
    record.setStat("hpStat", 55.0f);
    record.updateSaveString();
    const auto map = unpackStringMap(record.saveString);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("level"), "3");
    EXPECT_EQ(map.at("unlocked"), "1");

    PlainRecord fresh;
    fresh.deserializeProperties(record.saveString);
    EXPECT_EQ(fresh.level, 3);
    EXPECT_EQ(fresh.unlocked, 1);
    EXPECT_EQ(fresh.getStat("hpStat"), 10.0f);
    EXPECT_EQ(fresh.type, 1000);
}

TEST(SVData, EmptySavedTextKeepsTheCreatedStateAndPricesAreCopies) {
    PlainRecord record;
    record.level = 1;
    record.deserializeProperties("");
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.unlocked, 0);

    record.cost.setAmount("gold", 120);
    GameCurrencyAmount price = record.getCost(1, 1);
    EXPECT_EQ(price.getAmount("gold"), 120);
    price.setAmount("gold", 1);
    price.setAmount("crystals", 4);
    EXPECT_EQ(record.cost.getAmount("gold"), 120);
    EXPECT_EQ(record.cost.getAmount("crystals"), 0);
    EXPECT_TRUE(record.canBuild(1, 1));
    EXPECT_EQ(record.getDescription(), "");
    record.setStat("buildTime", 7.5f);
    EXPECT_EQ(record.getBuildTime(1, 1), 7.5f);
}

TEST(SVData, MalformedSavedValuesAreRefusedWithALogLine) {
    struct Case {
        const char* level;
        const char* unlocked;
        int32_t expectedLevel;
        int32_t expectedUnlocked;
    };
    const Case cases[] = {
        {"0", "1", 1, 1},   {"-4", "2", 1, 2},     {"abc", "1", 1, 1}, {"7x", "x", 1, 0},
        {"", "1", 1, 1},    {"99999999999", "1", 1, 1}, {"12", "2", 12, 2}, {"+3", "1", 3, 1},
    };
    for (const Case& c : cases) {
        PlainRecord record;
        test::LogCapture log;
        record.deserializeProperties(packStringMap({{"level", c.level}, {"unlocked", c.unlocked}}));
        EXPECT_EQ(record.level, c.expectedLevel) << c.level;
        EXPECT_EQ(record.unlocked, c.expectedUnlocked) << c.unlocked;
        if (c.expectedLevel == 1) {
            EXPECT_EQ(log.matching("PlainRecord 1000: saved \"level\" refused").size(), 1u) << c.level;
        }
    }
    PlainRecord record;
    record.upgrade();
    record.deserializeProperties("not a packed map");
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.unlocked, 1);
}

TEST(SVData, ProfileKeyIsThePrefixAndTheDecimalId) {
    EXPECT_EQ(SVData::profileKey("unit", 1000), "unit1000");
    EXPECT_EQ(SVData::profileKey("tech", 3024), "tech3024");
    EXPECT_EQ(SVData::profileKey("mapArea", 6000), "mapArea6000");
}

}  // namespace
}  // namespace keld
