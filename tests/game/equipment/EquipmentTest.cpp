// Equipment items: saved values, construction and destruction, the weight
// tables and tints, the generator's frame (seed, runes, perks, names,
// reseed), forged stats, the stat text and the sell value.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "game/equipment/Equipment.h"
#include "game/services/IPerk.h"
#include "game/weapons/SVWeapon.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"
#include "tools/item_generator/ItemDump.h"

namespace keld {
namespace {

int64_t equipmentTestClock() { return 1000; }
int64_t equipmentLaterClock() { return 2000; }

class EquipmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSeed_ = getLocalRandomSeed();
        setEquipmentClock(&equipmentTestClock);
        seedLocalRandom(99);
    }
    void TearDown() override {
        for (Equipment* item : made_) item->destroy();
        deleteDeferredObjects();
        setEquipmentClock(nullptr);
        currentEquipmentVersion = 1;
        seedLocalRandom(savedSeed_);
    }
    Equipment* make(int32_t seed, int32_t level, int32_t location) {
        auto* item = new Equipment();
        item->randSeed = seed;
        item->generate(level, location);
        made_.push_back(item);
        return item;
    }
    Equipment* load(const std::string& saved) {
        auto* item = new Equipment(saved);
        made_.push_back(item);
        return item;
    }

    test::TestGameState state_;
    test::TestCampaign campaign_;
    std::vector<Equipment*> made_;

private:
    int32_t savedSeed_ = 0;
};

TEST_F(EquipmentTest, AFreshItemHasTheDefaultsAndSavesItsElevenKeys) {
    Equipment item;
    EXPECT_EQ(item.getClassName(), "Equipment");
    EXPECT_EQ(item.getName(), "Piece of Equipment");
    EXPECT_EQ(item.level, 1);
    EXPECT_EQ(item.baseType, -1);
    EXPECT_EQ(item.randSeed, -1);
    EXPECT_EQ(item.getEffectiveLevel(), 1);
    EXPECT_TRUE(item.pieces.empty());
    EXPECT_EQ(item.extraColor, 0xFFFFFF);
    const auto saved = unpackStringMap(item.serializeProperties());
    std::vector<std::string> keys;
    for (const auto& [key, value] : saved) keys.push_back(key);
    const std::vector<std::string> expected = {"baseType",         "equipLocation", "equipmentType", "equippedOnUnitId",
                                               "evil",             "forgedStatsData", "level",       "raceType",
                                               "randSeed",         "starterEquipmentForRace", "version"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(saved.at("version"), "1");
    EXPECT_EQ(saved.at("starterEquipmentForRace"), "-1");
}

TEST_F(EquipmentTest, TheVersionDefaultIsTheCurrentVersionWhenMade) {
    currentEquipmentVersion = 4;
    Equipment item;
    EXPECT_EQ(item.version, 4);
}

TEST_F(EquipmentTest, RunesFollowTheirLevelTable) {
    const struct {
        int32_t level;
        const char* icon;
        size_t fewest;
        size_t most;
    } rows[] = {{0, "rune1", 1, 1}, {1, "rune1", 1, 1}, {2, "rune2", 1, 1}, {3, "rune3", 1, 2},
                {4, "rune4", 1, 2}, {5, "rune5", 1, 2}, {6, "rune5", 1, 2}, {INT_MAX, "rune5", 1, 2}};
    for (const auto& row : rows) {
        size_t fewest = 99, most = 0;
        for (int32_t seed = 1; seed <= 40; ++seed) {
            Equipment* rune = make(seed, row.level, Equipment::kRune);
            EXPECT_EQ(rune->iconName, row.icon) << row.level;
            EXPECT_EQ(rune->baseName, "Rune");
            EXPECT_TRUE(rune->pieces.empty());
            EXPECT_EQ(rune->slotName, "rune");
            fewest = std::min(fewest, rune->perks.size());
            most = std::max(most, rune->perks.size());
            if (rune->perks.size() == 2) EXPECT_NE(rune->perks[0]->perkId(), rune->perks[1]->perkId());
        }
        EXPECT_EQ(fewest, row.fewest) << row.level;
        EXPECT_EQ(most, row.most) << row.level;
    }
}

// The names, words, perks and chances replayed by hand from a fresh generator
// of the item's seed, in the generator's order of draws.
struct ReplayedItem {
    std::string name;
    std::vector<int32_t> perkIds;
};

int32_t replayPerkId(RandomGenerator& g, int32_t location, int32_t level, int32_t excluded) {
    std::vector<int32_t> pool;
    for (int32_t id = 0; id <= 25; ++id) {
        if (id == 9 || id == 15 || id == excluded) continue;
        if (location < 3 && (id == 11 || id == 12 || (id >= 18 && id <= 24))) continue;
        if (location == 3 && level <= 4 && (id == 19 || id == 23)) continue;
        pool.push_back(id);
    }
    return pool[static_cast<size_t>(g.nextInt(0, static_cast<int32_t>(pool.size()) - 1))];
}

ReplayedItem replayItem(int32_t seed, int32_t level, int32_t location, const std::string& baseName) {
    static const std::vector<std::vector<std::string>> kSuffix = {
        {"Halvery", "Longdale", "Vostrel", "Chance", "Weakness", "Whimper"},
        {"Ulmarch", "Light", "Mercy", "Ashes", "Winter"},
        {"Devotion", "Osric", "Ferocity", "Vengeance", "Grace", "Warden"},
        {"Twighlight", "Glory", "Belmoor", "Kragg", "Ashrune", "Honor", "Brotherhood"},
        {"Justice", "Draygon", "Destiny", "Decimation", "Quarne", "Nisk"}};
    static const std::vector<std::vector<std::string>> kPrefix = {
        {"Lesser", "Rusty", "Salvaged", "Shoddy", "Peasant's", "Nameless"},
        {"Bronze", "Dog", "Conscript", "Pellam's", "Dresden", "Wormwood"},
        {"Hawk", "Wolf", "Raven", "Holy", "Warrior", "Crescent", "Shadow", "Beta"},
        {"Lion", "Chimera", "Medusa", "Serpent", "Breaker", "Guardian", "King's", "Phantom", "Alpha", "Widow"},
        {"Titan", "Doom", "Dragon", "Hydra", "Emperor's", "Omega", "Ruskell"}};
    RandomGenerator g(seed);
    ReplayedItem out;
    int32_t count = 0;
    if (location == 3) {
        const float two[] = {0.0f, 0.0f, 0.0f, 0.1f, 0.25f, 0.5f, 0.5f};
        count = level <= 2 ? 1 : (g.next() <= two[std::min(level, 6)] ? 2 : 1);
    } else if (level >= 2) {
        const float one[] = {0.0f, 0.0f, 0.1f, 0.25f, 0.65f, 1.0f, 1.0f};
        count = g.next() <= one[std::min(level, 6)] ? 1 : 0;
    }
    int32_t previous = -1;
    for (int32_t i = 0; i < count; ++i) {
        previous = replayPerkId(g, location, level, previous);
        out.perkIds.push_back(previous);
    }
    const bool suffix = g.next() <= 0.5;
    std::vector<std::string> words = (suffix ? kSuffix : kPrefix)[static_cast<size_t>(std::min(level, 5) - 1)];
    std::sort(words.begin(), words.end());
    const float r = static_cast<float>(static_cast<double>(0.99f) * g.next());
    const float each = 1.0f / static_cast<float>(words.size());
    float running = 0.0f;
    std::string word;
    for (const std::string& w : words) {
        running += each;
        if (running > r) {
            word = w;
            break;
        }
    }
    out.name = suffix ? baseName + " of " + word : word + " " + baseName;
    return out;
}

TEST_F(EquipmentTest, GoldenSeedsGiveTheHandWorkedNamesAndPerks) {
    for (int32_t location : {3, 5}) {
        for (int32_t seed : {1, 7, 123456}) {
            for (int32_t level = 1; level <= 6; ++level) {
                Equipment* item = make(seed, level, location);
                const ReplayedItem expected = replayItem(seed, level, location, location == 3 ? "Rune" : "Piece of Equipment");
                EXPECT_EQ(item->getName(), expected.name) << location << " " << seed << " " << level;
                std::vector<int32_t> ids;
                for (IPerk* perk : item->perks) {
                    ids.push_back(perk->perkId());
                    EXPECT_EQ(perk->perkLevel(), level);
                }
                EXPECT_EQ(ids, expected.perkIds) << location << " " << seed << " " << level;
            }
        }
    }
}

TEST_F(EquipmentTest, PerksFollowTheLocationRows) {
    // Right hand never, left hand and armour at level 1 never, at level 5
    // always one.
    const struct {
        int32_t location;
        int32_t level;
        size_t perks;
    } rows[] = {{0, 1, 0}, {0, 6, 0}, {1, 1, 0}, {2, 1, 0}, {1, -5, 0}, {1, 5, 1}, {2, 6, 1}, {7, 5, 1}};
    for (const auto& row : rows) {
        for (int32_t seed : {3, 8, 21}) {
            EXPECT_EQ(make(seed, row.level, row.location)->perks.size(), row.perks) << row.location << " " << row.level;
        }
    }
}

TEST_F(EquipmentTest, PerksAreBuiltForTheItemsVersion) {
    struct VersionCampaign : test::TestCampaign {
        std::vector<int32_t> seen;
        IPerk* createPerk(int32_t id, int32_t level, float value) override {
            seen.push_back(currentEquipmentVersion);
            return TestCampaign::createPerk(id, level, value);
        }
    } campaign;
    auto* rune = new Equipment();
    made_.push_back(rune);
    rune->version = 7;
    rune->randSeed = 5;
    rune->generate(1, Equipment::kRune);
    EXPECT_EQ(campaign.seen, std::vector<int32_t>{7});
    EXPECT_EQ(currentEquipmentVersion, 1);
}

TEST_F(EquipmentTest, ALevelTwoRuneIsNamedWithALevelTwoWord) {
    const std::vector<std::string> suffixes = {"Ulmarch", "Light", "Mercy", "Ashes", "Winter"};
    const std::vector<std::string> prefixes = {"Bronze", "Dog", "Conscript", "Pellam's", "Dresden", "Wormwood"};
    bool sawSuffix = false, sawPrefix = false;
    for (int32_t seed = 1; seed <= 30; ++seed) {
        const std::string name = make(seed, 2, Equipment::kRune)->getName();
        const bool suffix = name.rfind("Rune of ", 0) == 0 &&
                            std::count(suffixes.begin(), suffixes.end(), name.substr(8)) == 1;
        const bool prefix = name.size() > 5 && name.substr(name.size() - 5) == " Rune" &&
                            std::count(prefixes.begin(), prefixes.end(), name.substr(0, name.size() - 5)) == 1;
        EXPECT_TRUE(suffix || prefix) << name;
        sawSuffix |= suffix;
        sawPrefix |= prefix;
    }
    EXPECT_TRUE(sawSuffix);
    EXPECT_TRUE(sawPrefix);
}

TEST_F(EquipmentTest, ANewItemDrawsASeedThatItsSavedTextRebuilds) {
    auto* item = new Equipment();
    made_.push_back(item);
    item->generate(3, Equipment::kRune);
    EXPECT_GE(item->randSeed, 0);
    EXPECT_LE(item->randSeed, 2147483646);
    const std::string saved = item->serializeProperties();
    EXPECT_EQ(unpackStringMap(saved).at("randSeed"), std::to_string(item->randSeed));
    Equipment* copy = load(saved);
    EXPECT_EQ(itemtools::dumpEquipment(*copy), itemtools::dumpEquipment(*item));
    EXPECT_FALSE(copy->seedDrawnOnLoad);
}

TEST_F(EquipmentTest, AnItemLoadedWithoutASeedAsksToBeSaved) {
    Equipment* item = load(packStringMap({{"level", "2"}, {"baseType", "3"}}));
    EXPECT_TRUE(item->seedDrawnOnLoad);
    EXPECT_GE(item->randSeed, 0);
    Equipment* again = load(item->serializeProperties());
    EXPECT_FALSE(again->seedDrawnOnLoad);
    EXPECT_EQ(again->getName(), item->getName());
}

TEST_F(EquipmentTest, ACopyFromSavedTextKeepsEverythingAndTheWearer) {
    Equipment* item = make(77, 5, Equipment::kRune);
    item->equippedOnUnitId = 12;
    Equipment* copy = load(item->serializeProperties());
    EXPECT_EQ(itemtools::dumpEquipment(*copy), itemtools::dumpEquipment(*item));
    EXPECT_EQ(copy->equippedOnUnitId, 12);
    EXPECT_EQ(copy->slotName, "rune");
}

TEST_F(EquipmentTest, GenerationDrawsOnlyTheLocalStreamAndReseedsItPastTheItem) {
    const int32_t syncDraws = syncRandomDrawCount();
    Equipment* first = make(4242, 5, Equipment::kRune);
    EXPECT_EQ(syncRandomDrawCount(), syncDraws);
    EXPECT_EQ(getLocalRandomSeed(), 99 + 1000);
    const float afterFirst = localRandomFloat(0.0f, 1.0f);

    seedLocalRandom(99);
    setEquipmentClock(&equipmentLaterClock);
    Equipment* second = make(4242, 5, Equipment::kRune);
    EXPECT_EQ(itemtools::dumpEquipment(*second), itemtools::dumpEquipment(*first));
    EXPECT_NE(localRandomFloat(0.0f, 1.0f), afterFirst);
}

TEST_F(EquipmentTest, TheReseedWrapsInsteadOfOverflowing) {
    const struct {
        int32_t before;
        int32_t expected;
    } rows[] = {{2147483000, 353}, {2147482647, 0}, {-5, 995}, {0, 1000}};
    for (const auto& row : rows) {
        seedLocalRandom(row.before);
        make(1, 1, Equipment::kRune);
        EXPECT_EQ(getLocalRandomSeed(), row.expected) << row.before;
    }
}

TEST_F(EquipmentTest, EverySavedLevelAndLocationGeneratesWithoutFault) {
    for (int32_t level : {INT_MAX, INT_MIN, -5, 0, 7}) {
        for (int32_t location : {INT_MIN, -7, -1, 0, 1, 2, 3, 4, INT_MAX}) {
            for (int32_t seed : {INT_MAX, 0, -2, INT_MIN}) {
                Equipment* item = load(packStringMap({{"level", std::to_string(level)},
                                                      {"baseType", std::to_string(location)},
                                                      {"randSeed", std::to_string(seed)}}));
                EXPECT_EQ(item->level, level);
                EXPECT_FALSE(item->getName().empty());
            }
        }
    }
}

TEST_F(EquipmentTest, TheSlotNameFollowsTheLocationOnlyWhenEmpty) {
    const struct {
        int32_t location;
        const char* before;
        const char* after;
    } rows[] = {{0, "", "rhand"}, {1, "", "lhand"}, {2, "", "armor"}, {3, "", "rune"}, {5, "", ""}, {3, "lhand", "lhand"}};
    for (const auto& row : rows) {
        auto* item = new Equipment();
        made_.push_back(item);
        item->slotName = row.before;
        item->randSeed = 1;
        item->generate(1, row.location);
        EXPECT_EQ(item->slotName, row.after) << row.location;
    }
}

TEST_F(EquipmentTest, TheQualityFactorFollowsTheLevelForEverySavedLevel) {
    EXPECT_FLOAT_EQ(equipmentQualityFactor(6), 0.55f);
    EXPECT_FLOAT_EQ(equipmentQualityFactor(3), 0.1f);
    EXPECT_EQ(equipmentQualityFactor(2), 0.0f);
    EXPECT_FLOAT_EQ(equipmentQualityFactor(INT_MIN), 0.0f);
    EXPECT_GT(equipmentQualityFactor(INT_MAX), 1.0f);
}

TEST_F(EquipmentTest, DestructionQueuesPiecesWeaponsAndPerks) {
    auto* item = new Equipment();
    Equipment* piece = item->addPiece("helmet.rkm2", "head");
    auto* weapon = new SVWeapon();
    item->weapon.reset(weapon);
    IPerk* perk = campaign_.createPerk(4, 2, 0.0f);
    item->perks.push_back(perk);
    Reference pieceAlive(piece), weaponAlive(weapon), perkAlive(perk);
    item->destroy();
    ASSERT_TRUE(pieceAlive.get() && weaponAlive.get() && perkAlive.get());
    EXPECT_TRUE(piece->isReleased());
    EXPECT_TRUE(weapon->isReleased());
    EXPECT_TRUE(perk->isReleased());
    deleteDeferredObjects();
    EXPECT_FALSE(pieceAlive.get() || weaponAlive.get() || perkAlive.get());
}

TEST_F(EquipmentTest, GenerationRemovesTheOldPieces) {
    auto* item = new Equipment();
    made_.push_back(item);
    Equipment* piece = item->addPiece("blade.rkm2", "r_hand");
    Reference alive(piece);
    item->randSeed = 1;
    item->generate(1, Equipment::kRune);
    EXPECT_TRUE(item->pieces.empty());
    EXPECT_TRUE(piece->isReleased());
}

TEST_F(EquipmentTest, WeightsAreLoweredWhenAddedAndRaisedWhenPicked) {
    Equipment item;
    item.addNameWeight("a", 0.5f);
    item.addNameWeight("b", 0.5f);
    item.addNameWeight("c", 0.5f);
    EXPECT_FLOAT_EQ(item.weightedNames["a"], 0.25f);
    EXPECT_FLOAT_EQ(item.weightedNames["b"], 0.25f);
    EXPECT_FLOAT_EQ(item.weightedNames["c"], 0.5f);
    // An existing key counts with its old weight; weights may go negative.
    item.clearValueWeights();
    item.addValueWeight(1.0f, 0.9f);
    item.addValueWeight(2.0f, 0.9f);
    EXPECT_FLOAT_EQ(item.weightedValues[1.0f], 0.1f);
    item.addValueWeight(3.0f, 1.5f);
    EXPECT_FLOAT_EQ(item.weightedValues[1.0f], 0.1f - 0.75f);
    EXPECT_FLOAT_EQ(item.weightedValues[2.0f], 0.9f - 0.75f);

    item.clearValueWeights();
    item.addValueWeight(5.0f, 0.2f);
    item.addValueWeight(6.0f, 0.2f);
    seedLocalRandom(3);
    item.pickValue();
    EXPECT_FLOAT_EQ(item.weightedValues[5.0f], 0.5f);
    EXPECT_FLOAT_EQ(item.weightedValues[6.0f], 0.5f);
}

TEST_F(EquipmentTest, PicksWalkTheKeysInOrderWithOneDraw) {
    Equipment item;
    for (const char* key : {"zeta", "Alpha", "beta"}) item.addNameWeight(key, 0.0f);
    // Byte order: "Alpha" (draws below 1/3), "beta", "zeta".
    int32_t counts[3] = {};
    seedLocalRandom(11);
    for (int32_t i = 0; i < 300; ++i) {
        const int32_t before = localRandomDrawCount();
        const std::string name = item.pickName();
        EXPECT_EQ(localRandomDrawCount(), before + 1);
        counts[name == "Alpha" ? 0 : name == "beta" ? 1 : 2]++;
    }
    for (int32_t c : counts) EXPECT_GT(c, 60);

    Equipment empty;
    const int32_t before = localRandomDrawCount();
    EXPECT_EQ(empty.pickValue(), 0.0f);
    EXPECT_EQ(empty.pickName(), "");
    EXPECT_EQ(localRandomDrawCount(), before + 2);
}

TEST_F(EquipmentTest, TintsComeFromTheirPalettes) {
    const struct {
        int32_t palette;
        std::vector<float> colours;
    } rows[] = {{12, {0x000000, 0x97F1FF, 0xA6FFAA, 0xEEFFAF, 0xFFAAAB, 0xFFFFFF}},
                {13, {0x000000, 0x97F1FF, 0xA6FFAA, 0xEEFFAF, 0xFFAAAB, 0xFFFFFF}},
                {11, {0x2E2E2E, 0x9C6839, 0xA8915E, 0xFFFFFF}},
                {29, {0x2E2E2E, 0x9C6839, 0xA8915E, 0xFFFFFF}},
                {33, {0x2E2E2E, 0x9C6839, 0xA8915E, 0xFFFFFF}},
                {37, {0x0000FF, 0xFF0000, 0xFFFF00}},
                {0, {0x0000FF, 0xFF0000, 0xFFFF00}}};
    for (const auto& row : rows) {
        Equipment item;
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < 60; ++i) {
            const int32_t tint = item.randomTint(row.palette);
            EXPECT_TRUE(std::count(row.colours.begin(), row.colours.end(), static_cast<float>(tint))) << row.palette;
            if (!std::count(seen.begin(), seen.end(), tint)) seen.push_back(tint);
        }
        EXPECT_EQ(seen.size(), row.colours.size()) << row.palette;
        std::vector<float> keys;
        for (const auto& [colour, weight] : item.weightedValues) {
            keys.push_back(colour);
            EXPECT_FLOAT_EQ(weight, 1.0f / static_cast<float>(row.colours.size()));
        }
        EXPECT_EQ(keys, row.colours) << row.palette;
    }
}

TEST_F(EquipmentTest, SellingGivesOneCrystalButNothingForAStarterItem) {
    Equipment item;
    GameCurrencyAmount* value = item.getSellValue();
    EXPECT_EQ(value->getAmount("crystals"), 1);
    value->destroy();
    item.starterEquipmentForRace = 2;
    value = item.getSellValue();
    EXPECT_EQ(value->getAmount("crystals"), 0);
    value->destroy();
}

TEST_F(EquipmentTest, TheEffectiveLevelIsTheGeneratedOneWhenSet) {
    Equipment item;
    item.level = 4;
    EXPECT_EQ(item.getEffectiveLevel(), 4);
    item.generatedLevel = 2;
    EXPECT_EQ(item.getEffectiveLevel(), 2);
}

}  // namespace
}  // namespace keld
