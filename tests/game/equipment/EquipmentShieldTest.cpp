// Shields: the race rows (icon and model by n, texture variants), the race
// drawn once from the synchronised stream, starters, the bonuses replayed by
// hand, and forged copies of the stat tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "game/equipment/Equipment.h"
#include "support/GameDoubles.h"
#include "tools/item_generator/ItemDump.h"

namespace keld {
namespace {

int64_t shieldClock() { return 1000; }

class ShieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSeed_ = getLocalRandomSeed();
        setEquipmentClock(&shieldClock);
    }
    void TearDown() override {
        clear();
        setEquipmentClock(nullptr);
        seedLocalRandom(savedSeed_);
    }
    void clear() {
        for (Equipment* item : made_) item->destroy();
        made_.clear();
        deleteDeferredObjects();
    }
    Equipment* make(int32_t seed, int32_t level, int32_t race, int32_t evil = 0, int32_t starter = -1) {
        auto* item = new Equipment();
        item->randSeed = seed;
        item->raceType = race;
        item->evil = evil;
        item->starterEquipmentForRace = starter;
        item->generate(level, Equipment::kLeftHand);
        made_.push_back(item);
        return item;
    }

    test::TestGameState state_;
    itemtools::StandInCampaign campaign_;
    std::vector<Equipment*> made_;

private:
    int32_t savedSeed_ = 0;
};

TEST_F(ShieldTest, EachRaceShowsTheIconAndModelOfItsNumber) {
    const struct {
        int32_t race;
        std::string name;
        // model -> icon
        std::map<std::string, std::string> looks;
    } rows[] = {
        {0, "Human Shield", {{"human_equipment_shield1.rkm2", "human_shield3"}, {"human_equipment_shield2.rkm2", "human_shield2"},
                             {"human_equipment_shield3.rkm2", "human_shield1"}, {"human_equipment_shield4.rkm2", "human_shield4"},
                             {"human_equipment_shield5.rkm2", "human_shield5"}, {"human_equipment_shield6.rkm2", "human_shield4"}}},
        {1, "Dwarven Shield", {{"dwarf_equipment_shield_stone.rkm2", "dwarf_shield4"}, {"dwarf_equipment_shield1.rkm2", "dwarf_shield3"},
                               {"dwarf_equipment_shield2.rkm2", "dwarf_shield1"}, {"dwarf_equipment_shield3.rkm2", "dwarf_shield2"}}},
        {2, "Elven Shield", {{"elf_equipment_shield1.rkm2", "elf_shield2"}, {"elf_equipment_shield2.rkm2", "elf_shield5"},
                             {"elf_equipment_shield3.rkm2", "elf_shield1"}, {"elf_equipment_shield4.rkm2", "elf_shield4"},
                             {"elf_equipment_shield5.rkm2", "elf_shield3"}}},
    };
    for (const auto& row : rows) {
        std::map<std::string, std::string> seen;
        std::set<std::string> seenBelowThree;
        std::map<std::string, std::set<int32_t>> variants;
        for (int32_t seed = 0; seed < 120; ++seed) {
            for (int32_t level : {1, 3, 6}) {
                const Equipment* s = make(seed, level, row.race);
                EXPECT_EQ(s->baseName, row.name);
                EXPECT_EQ(s->extraText2, "l_hand");
                EXPECT_TRUE(s->usesLeftHand);
                EXPECT_TRUE(s->pieces.empty());
                seen[s->modelName] = s->iconName;
                if (level < 3) seenBelowThree.insert(s->modelName);
                variants[s->modelName + (level == 1 ? " level 1" : "")].insert(s->extraInt);
            }
            clear();
        }
        EXPECT_EQ(seen, row.looks) << row.race;
        EXPECT_EQ(seenBelowThree.count("human_equipment_shield6.rkm2"), 0u);
        // The stone shield never, the int-drawn ones even at level 1.
        for (const auto& [look, set] : variants) {
            const bool drawn = look.rfind("human_equipment_shield2", 0) == 0 ||
                               look.rfind("human_equipment_shield3", 0) == 0 || look.rfind("elf_equipment_shield5", 0) == 0;
            const bool stone = look.rfind("dwarf_equipment_shield_stone", 0) == 0;
            const bool levelOne = look.find("level 1") != std::string::npos;
            const std::set<int32_t> expected =
                stone || (levelOne && !drawn) ? std::set<int32_t>{0} : std::set<int32_t>{0, 1};
            EXPECT_EQ(set, expected) << look;
        }
    }
}

TEST_F(ShieldTest, OtherRacesKeepThePlainShield) {
    for (int32_t race : {101, 3, -5}) {
        const Equipment* s = make(5, 4, race);
        EXPECT_EQ(s->baseName, "Shield");
        EXPECT_EQ(s->iconName, "human_shield");
        EXPECT_EQ(s->modelName, "");
        EXPECT_EQ(s->extraInt, 0);
        EXPECT_EQ(s->raceType, race);
        EXPECT_GE(s->statBonuses.at("blockTimeStat"), 0.45f);
    }
}

TEST_F(ShieldTest, OnlyANewRaceIsDrawnFromTheSynchronisedStream) {
    const struct {
        int32_t race, evil, draws, low, high;
    } rows[] = {{-1, 0, 1, 0, 2}, {-1, 1, 1, 100, 102}, {2, 0, 0, 2, 2}, {101, 1, 0, 101, 101}};
    for (const auto& row : rows) {
        for (int32_t seed = 0; seed < 10; ++seed) {
            const int32_t before = syncRandomDrawCount();
            const Equipment* s = make(seed, 3, row.race, row.evil);
            EXPECT_EQ(syncRandomDrawCount() - before, row.draws) << row.race << " " << row.evil;
            EXPECT_GE(s->raceType, row.low);
            EXPECT_LE(s->raceType, row.high);
            // The saved race rebuilds the same shield.
            auto* again = new Equipment(s->serializeProperties());
            made_.push_back(again);
            EXPECT_EQ(itemtools::dumpEquipment(*again), itemtools::dumpEquipment(*s));
        }
    }
}

TEST_F(ShieldTest, AStarterShieldHasNoBonuses) {
    for (int32_t seed = 0; seed < 50; ++seed) {
        EXPECT_TRUE(make(seed, 1 + seed % 6, seed % 3, 0, 0)->statBonuses.empty()) << seed;
    }
}

TEST_F(ShieldTest, AForgedShieldTakesTheForgedStatTables) {
    const Equipment* source = make(7, 6, 1);
    auto* item = new Equipment();
    made_.push_back(item);
    item->randSeed = 3;
    item->raceType = 0;
    item->forgedStatsData = source->serializeProperties();
    item->generate(1, Equipment::kLeftHand);
    EXPECT_EQ(item->getName(), source->getName());
    EXPECT_EQ(item->iconName, source->iconName);
    EXPECT_EQ(item->statBonuses, source->statBonuses);
    EXPECT_FALSE(item->statBonuses.empty());
    // The look stays the item's own.
    EXPECT_EQ(item->modelName.rfind("human_equipment_shield", 0), 0u);
}

TEST_F(ShieldTest, AForgedShieldWithoutARaceKeepsTheRaceItDrew) {
    auto* item = new Equipment();
    made_.push_back(item);
    item->randSeed = 3;
    item->raceType = 0;
    item->forgedStatsData = packStringMap({{"randSeed", "31"}, {"level", "4"}, {"baseType", "1"}});
    const int32_t before = syncRandomDrawCount();
    item->generate(1, Equipment::kLeftHand);
    EXPECT_EQ(syncRandomDrawCount() - before, 1);
    for (int32_t load = 0; load < 3; ++load) {
        auto* again = new Equipment(item->serializeProperties());
        made_.push_back(again);
        EXPECT_EQ(again->getName(), item->getName());
        EXPECT_EQ(again->iconName, item->iconName);
    }
    EXPECT_EQ(syncRandomDrawCount() - before, 1);
}

// A saved item without a race (an older save, or one cut short) loads
// between two turns: the synchronised stream stays where it was, and every
// load finds the same race.
TEST_F(ShieldTest, LoadingAnItemWithoutARaceNeverMovesTheSynchronisedStream) {
    const int32_t savedSyncSeed = getRandomSeed();
    const std::string forgedWithoutRace = packStringMap({{"randSeed", "31"}, {"level", "4"}, {"baseType", "1"}});
    const struct {
        const char* what;
        std::string saved;
        int32_t low;
    } rows[] = {
        {"shield", packStringMap({{"randSeed", "31"}, {"level", "4"}, {"baseType", "1"}}), 0},
        {"evil shield", packStringMap({{"randSeed", "8"}, {"level", "2"}, {"baseType", "1"}, {"evil", "1"}}), 100},
        {"armour", packStringMap({{"randSeed", "5"}, {"level", "3"}, {"baseType", "2"}}), 0},
        {"forged shield", packStringMap({{"randSeed", "3"}, {"level", "1"}, {"baseType", "1"}, {"raceType", "0"},
                                         {"forgedStatsData", forgedWithoutRace}}),
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        seedRandom(2024);
        randomInt(0, 9);
        const int32_t drawsBefore = syncRandomDrawCount();
        std::set<int32_t> races;
        for (int32_t load = 0; load < 3; ++load) {
            auto* loaded = new Equipment(row.saved);
            made_.push_back(loaded);
            races.insert(loaded->raceType);
            EXPECT_GE(loaded->raceType, row.low);
            EXPECT_LE(loaded->raceType, row.low + 2);
        }
        EXPECT_EQ(races.size(), 1u) << "each load finds the same race";
        EXPECT_EQ(syncRandomDrawCount(), drawsBefore);
        const int32_t next = randomInt(0, 1000000);
        seedRandom(2024);
        randomInt(0, 9);
        EXPECT_EQ(randomInt(0, 1000000), next) << "the stream's next value is the one it had";
        clear();
    }
    seedRandom(savedSyncSeed);
}

float shieldFactorDraw(RandomGenerator& g, float lo, float hi) {
    return static_cast<float>(static_cast<double>(lo) + (static_cast<double>(hi) - lo) * g.next());
}

struct ShieldReplay {
    int32_t n = 0;
    int32_t variant = 0;
    std::map<std::string, float> bonuses;
    size_t perks = 0;
};

// A human shield from a fresh generator of its seed, in the branch's order
// of draws, then the perk rolls of the frame.
ShieldReplay replayHumanShield(int32_t seed, int32_t level) {
    RandomGenerator g(seed);
    const float L = static_cast<float>(level);
    const float qf = level < 3 ? 0.0f : static_cast<float>(0.1 + (level - 3) * 0.15);
    ShieldReplay r;
    g.next();  // the one-entry race table
    r.n = level >= 3 ? g.nextInt(1, 6) : g.nextInt(1, 5);
    if (r.n == 2 || r.n == 3) {
        r.variant = g.nextInt(0, 1);
    } else {
        r.variant = qf > 0 && g.next() <= qf ? 1 : 0;
    }
    float hp = 0, armor = 0, block = 0.5f;
    std::vector<int> candidates = {0, 1, 2};  // hp, armour, block
    const int32_t count = g.nextInt(1, 2);
    const float share = 1.0f / static_cast<float>(count);
    for (int32_t i = 0; i < count; ++i) {
        const auto at = static_cast<size_t>(g.nextInt(0, static_cast<int32_t>(candidates.size()) - 1));
        if (candidates[at] == 0) hp = 25 * L * share;
        if (candidates[at] == 1) armor = 6 * L * share;
        if (candidates[at] == 2) block += L * share;
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (g.next() <= 0.25) {
        const bool first = g.next() <= 0.5;
        if (first && (hp > 0 || armor > 0)) {
            block += 0.75f * L;
            if (g.next() <= 0.5 && hp > 0 && armor > 0) {
                hp *= 0.8f;
                armor *= 0.8f;
            } else if (g.next() <= 0.5 && hp > 0) {
                hp *= 0.5f;
            } else if (armor > 0) {
                armor *= 0.5f;
            }
        } else {
            block *= 0.5f;
            if (g.next() <= 0.5) {
                hp += 6 * L;
                armor += 2 * L;
            } else if (g.next() <= 0.5) {
                hp += 12 * L;
            } else {
                armor += 4 * L;
            }
        }
    }
    block = std::max(block, 0.5f);
    // Key order: armour, block, hp.
    if (armor != 0) r.bonuses["armorStat"] = armor * shieldFactorDraw(g, 0.9f, 1.1f);
    r.bonuses["blockTimeStat"] = block * shieldFactorDraw(g, 0.9f, 1.1f);
    if (hp != 0) r.bonuses["hpStat"] = hp * shieldFactorDraw(g, 0.9f, 1.1f);
    const float perkChance = level == 3 ? 0.25f : 1.0f;
    if (level >= 3 && g.next() <= perkChance) r.perks = 1;
    return r;
}

TEST_F(ShieldTest, HumanShieldsMatchTheirHandReplay) {
    std::vector<int32_t> seeds = {1, 7, 123456};
    for (int32_t s = 0; s < 200; ++s) seeds.push_back(s);
    for (int32_t seed : seeds) {
        for (int32_t level : {1, 3, 6}) {
            const ShieldReplay r = replayHumanShield(seed, level);
            const Equipment* s = make(seed, level, 0);
            const std::string where = std::to_string(seed) + " level " + std::to_string(level);
            EXPECT_EQ(s->modelName, "human_equipment_shield" + std::to_string(r.n) + ".rkm2") << where;
            EXPECT_EQ(s->extraInt, r.variant) << where;
            ASSERT_EQ(s->statBonuses.size(), r.bonuses.size()) << where;
            for (const auto& [stat, amount] : r.bonuses) EXPECT_FLOAT_EQ(s->statBonuses.at(stat), amount) << where << stat;
            EXPECT_EQ(s->perks.size(), r.perks) << where;
        }
        clear();
    }
}

}  // namespace
}  // namespace keld
