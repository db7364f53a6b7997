// The game's fixed vocabularies (rarities, races, classes, slots, card
// categories, stat names and modification texts, weapon type ids) and the
// default hero names with their numbered fall-backs.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "game/app/GameStateService.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameNames.h"
#include "game/data/GameTexts.h"
#include "game/heroes/HeroData.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {
namespace game_texts_cases {

TEST(GameTextsTest, RaritiesHaveTheirNamesAndColours) {
    struct Case {
        int32_t rarity;
        const char* name;
        int32_t color;
    };
    const Case cases[] = {
        {0, "???", 0xFFFFFF},     {1, "Common", 0xE0E0E0},    {2, "Uncommon", 0xD9D2B3}, {3, "Rare", 0xD9AFAE},
        {4, "Epic", 0xB1D9BD},    {5, "Legendary", 0xCCEEF5}, {6, "Godly", 0xFF9944},    {7, "???", 0xFFFFFF},
        {-1, "???", 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getRarityName(c.rarity), c.name) << c.rarity;
        EXPECT_EQ(getRarityColor(c.rarity), c.color) << c.rarity;
    }
}

TEST(GameTextsTest, RacesClassesAndSlotsReadTheirNames) {
    const std::pair<int32_t, const char*> races[] = {
        {0, "Human"},   {1, "Dwarf"},  {2, "Elf"},    {3, "Other"},  {100, "Skeleton"}, {101, "Goblin"},
        {102, "Mummy"}, {200, "Orc"},  {201, "Ghoul"}, {202, "Spider"}, {-1, "Other"},   {207, "Other"},
    };
    for (const auto& [race, name] : races) EXPECT_EQ(getRaceName(race), name) << race;
    const std::pair<int32_t, const char*> classes[] = {
        {-1, "Hero"},     {0, "Knight"},    {1, "Paladin"}, {2, "Mage"},        {3, "Engineer"}, {4, "Berzerker"},
        {5, "Runesmith"}, {6, "Ranger"},    {7, "Grandmaster"}, {8, "Druid"}, {9, "Hero"},
    };
    for (const auto& [heroClass, name] : classes) EXPECT_EQ(getHeroClassName(heroClass), name) << heroClass;
    const std::pair<int32_t, const char*> slots[] = {{-1, ""},     {0, "rhand"}, {1, "lhand"},
                                                     {2, "armor"}, {3, "rune"},  {4, ""}};
    for (const auto& [location, name] : slots) {
        EXPECT_EQ(getEquipSlotName(location), name) << location;
        EXPECT_EQ(getEquipLocationName(location), name) << location;
    }
}

TEST(GameTextsTest, CardCategoriesSayHeroesForTheHeroCards) {
    struct Case {
        int32_t kind;
        int32_t category;
        const char* text;
    };
    const Case cases[] = {
        {5, 0, "Research"},   {5, 9, "Research"}, {2, 0, "Structures"}, {2, 3, "Towers"},  {2, 1, "Undefined"},
        {1, 0, "Ground"},     {1, 1, "Wall"},     {1, 2, "Support"},    {1, 4, "Heroes"},  {1, 3, "Undefined"},
        {3, 0, "Undefined"},  {0, 4, "Undefined"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getDataCategoryName(c.kind, c.category), c.text) << c.kind << "/" << c.category;
        EXPECT_EQ(getGroupName(c.kind, c.category), c.text);
    }
}

TEST(GameTextsTest, StatDescriptionsAndAbbreviations) {
    struct Case {
        const char* key;
        const char* description;
        const char* abbreviation;
    };
    const Case cases[] = {
        {"hpStat", "Max Health.", "HP"},
        {"manaStat", "Max Mana.", "MANA"},
        {"damageStat", "Damage.", "DMG"},
        {"weaponSkill", "Weapon Skill. Chance to block melee attacks.", "WS"},
        {"criticalChance", "Chance to deal 3x damage.", "CRIT"},
        {"armorPiercingStat", "Armor Piercing. Reduces enemy armor save.", "AP"},
        {"defenseStat", "Defense. Reduces damage taken.", "DEF"},
        {"armorStat", "Armor. Chance to block attacks.", "ARM"},
        {"dodgeStat", "Dodge. Chance to dodge attacks.", "DGE"},
        {"staminaStat", "Max Stamina. Used to attack, run, dash.", "STA"},
        {"staminaRecoveryPerSecStat", "Stamina Regen.", "ST.REG"},
        {"blockTimeStat", "Block Time.", "BLK"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getStatDescription(c.key), c.description) << c.key;
        EXPECT_EQ(getStatDisplayName(c.key, true), c.abbreviation) << c.key;
    }
    EXPECT_EQ(getStatDescription("speedStat"), "???");
    EXPECT_EQ(getStatDescription(""), "???");
}

TEST(GameTextsTest, StatKeysTurnIntoWords) {
    struct Case {
        const char* key;
        bool abbreviated;
        const char* name;
    };
    const Case cases[] = {
        {"", false, ""},
        {"", true, ""},
        {"Stat", false, ""},
        {"hpStat", false, "HP"},
        {"goldIncome", false, "Command Points Income"},
        {"runSpeedStat", false, "Run Speed"},
        {"speedStat", false, "Speed"},
        {"speedStat", true, "Speed"},
        {"startingGold", false, "Starting Command Points"},
        {"staminaRecoveryPerSecStat", false, "Stamina Recovery"},
        {"techDiscount", false, "Research Time"},
        {"techDiscount", true, "Research Time"},
        {"dodgeStat", true, "DGE"},
        {"dodgeStat", false, "Dodge"},
        {"criticalChance", false, "Critical Chance"},
        {"x", false, "X"},
        {"abc", false, "Abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(getStatDisplayName(c.key, c.abbreviated), c.name) << c.key;
}

TEST(GameTextsTest, StatModificationsShowSignAmountUnitAndName) {
    struct Case {
        const char* key;
        bool multiplier;
        bool abbreviated;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {"damageStat", true, false, 1.25f, "+25% Damage"},
        {"damageStat", true, false, 0.8f, "-20% Damage"},
        {"damageStat", true, true, 1.0f, "+0% DMG"},
        {"blockTimeStat", false, false, 1.5f, "+1.5s Block Time"},
        {"criticalChance", false, true, 0.05f, "+5% CRIT"},
        {"criticalDamageStat", false, false, 0.5f, "+50% Critical Damage"},
        {"mobilityStat", false, false, 0.1f, "+10% Mobility"},
        {"dodgeStat", false, false, -0.02f, "-2% Dodge"},
        {"ailmentResistanceStat", false, false, 0.25f, "+25% Ailment Resistance"},
        {"speedStat", false, false, 0.3f, "+1 Speed"},
        {"speedStat", false, false, 2.6f, "+3 Speed"},
        {"speedStat", false, false, -2.0f, "-2 Speed"},
        {"speedStat", false, false, 0.0f, "+0 Speed"},
        {"techDiscount", false, false, 0.25f, "-25% Research Time"},
        {"goldIncome", false, false, 0.5f, "+0.5 Command Points Income"},
        {"hpStat", false, true, 20.0f, "+20 HP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getStatModificationText(c.key, c.multiplier, c.abbreviated, c.value), c.text) << c.key;
    }
}

TEST(GameTextsTest, WeaponTypeIdsFollowTheirFamilies) {
    struct Case {
        int32_t family;
        bool variant;
        bool flag;
        int32_t id;
    };
    const Case cases[] = {
        {15, false, false, 30}, {15, true, true, 30}, {20, true, false, 40}, {0, false, false, 0},
        {0, true, false, 1},    {1, true, false, 3},  {1, false, true, 2},   {3, true, false, 7},
        {9, true, false, 19},   {10, true, false, 21}, {10, false, false, 20}, {4, false, false, 6},
        {4, true, false, 7},    {14, true, false, 7}, {14, false, true, 6},  {6, false, true, 12},
        {6, true, false, 10},   {2, true, true, 4},   {5, true, true, 10},   {13, true, false, 26},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getWeaponTypeId(c.family, c.variant, c.flag), c.id) << c.family << c.variant << c.flag;
    }
}

TEST(GameTextsTest, TheGameStateAnswersWithTheseTexts) {
    GameStateService& service = gameStateService();
    EXPECT_EQ(service.getStatModificationText("damageStat", 1, false, 1.25f), "+25% Damage");
    EXPECT_EQ(service.getStatModificationText("damageStat", 0, true, 4.0f), "+4 DMG");
    EXPECT_EQ(service.getStatModificationText("damageStat", 2, false, 1.25f), "+1 Damage");
    EXPECT_EQ(service.getWeaponTypeId(6, false, 1), 12);
    EXPECT_EQ(service.getWeaponTypeId(6, true, 0), 10);
    EXPECT_EQ(service.getWeaponTypeId(1, true, 0), 3);
    EXPECT_EQ(service.getRaceName(202), "Spider");
    EXPECT_EQ(service.getHeroClassName(7), "Grandmaster");
    EXPECT_EQ(service.getRarityName(6), "Godly");
    EXPECT_EQ(service.getRarityColor(3), 0xD9AFAE);
}

// Heroes with given names in the hero list.
class GameNamesTest : public ::testing::Test {
protected:
    GameNamesTest() {
        resetGameGlobals();
        seedLocalRandom(7);
    }
    ~GameNamesTest() override {
        for (HeroData* hero : gameGlobals().heroList) hero->destroy();
        resetGameGlobals();
        deleteDeferredObjects();
    }
    void addHero(int32_t race, const std::string& name) {
        auto* hero = new HeroData(race, true);
        hero->name = name;
        gameGlobals().heroList.push_back(hero);
    }
    static std::set<std::string> numbered(const std::string& race, int32_t from, int32_t to) {
        std::set<std::string> names;
        for (int32_t n = from; n <= to; ++n) names.insert(race + std::to_string(n));
        return names;
    }
    // Every name the call gives over many draws.
    static std::set<std::string> drawn(int32_t race, bool excludeUsed) {
        std::set<std::string> names;
        for (int32_t i = 0; i < 400; ++i) names.insert(getDefaultHeroName(race, excludeUsed));
        return names;
    }

    test::TestGameState state_;
};

const std::set<std::string> kDwarfNames = {"Graknar", "Burlock", "Fulgrim", "Binter", "Kragnar", "Balder",
                                           "Dagfinn", "Kazeem",  "Gunnar",  "Hagen",  "Ronaldo", "Viggo"};

TEST_F(GameNamesTest, EachRaceDrawsFromItsOwnList) {
    EXPECT_EQ(drawn(1, true), kDwarfNames);
    EXPECT_EQ(drawn(0, true), (std::set<std::string>{"Gregor", "Edgar", "Osric", "Burion", "Kain", "Solomon",
                                                     "Samson", "Torrier", "Michael", "Tobren"}));
    EXPECT_EQ(drawn(2, false).size(), 12u);
    EXPECT_EQ(drawn(2, false).count("Respen"), 1u);
}

TEST_F(GameNamesTest, UsedNamesAreLeftOutOnlyWhenAsked) {
    for (const std::string& name : kDwarfNames) {
        if (name != "Hagen") addHero(1, name);
    }
    EXPECT_EQ(drawn(1, true), std::set<std::string>{"Hagen"});
    EXPECT_EQ(drawn(1, false), kDwarfNames);
}

TEST_F(GameNamesTest, RunOutNamesFallBackToNumberedOnesThenTheFirstFreeNumber) {
    for (const std::string& name : kDwarfNames) addHero(1, name);
    EXPECT_EQ(drawn(1, true), numbered("Dwarf", 1, 19));
    for (int32_t n = 1; n <= 19; ++n) {
        if (n != 7) addHero(1, "Dwarf" + std::to_string(n));
    }
    EXPECT_EQ(drawn(1, true), std::set<std::string>{"Dwarf7"});
    addHero(1, "Dwarf7");
    const int32_t draws = localRandomDrawCount();
    EXPECT_EQ(getDefaultHeroName(1, true), "Dwarf20");
    EXPECT_EQ(localRandomDrawCount(), draws);
    addHero(1, "Dwarf20");
    addHero(1, "Dwarf22");
    EXPECT_EQ(getDefaultHeroName(1, true), "Dwarf21");
}

TEST_F(GameNamesTest, RacesWithoutAListUseTheNumberedNames) {
    EXPECT_EQ(drawn(100, true), numbered("Skeleton", 1, 19));
    EXPECT_EQ(drawn(7, false), numbered("Other", 1, 19));
}

TEST_F(GameNamesTest, TheDrawIsLocalAndRepeatsFromTheSameSeed) {
    const int32_t syncDraws = syncRandomDrawCount();
    std::vector<std::string> first;
    seedLocalRandom(11);
    for (int32_t i = 0; i < 20; ++i) first.push_back(getDefaultHeroName(i % 3, true));
    seedLocalRandom(11);
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(getDefaultHeroName(i % 3, true), first[size_t(i)]);
    EXPECT_EQ(syncRandomDrawCount(), syncDraws);
}

}  // namespace game_texts_cases
}  // namespace
}  // namespace keld
