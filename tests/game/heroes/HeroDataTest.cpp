// Hero records: stats by type and level, experience, won levels,
// achievements, recovery, summoning, portraits, saving and loading, refused
// saved values, and draws from the local stream only.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "framework/teams/GameTeam.h"
#include "game/heroes/HeroData.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

class HeroDataTest : public ::testing::Test {
protected:
    ~HeroDataTest() override { deleteDeferredObjects(); }

    test::TestGameState state;
    test::TestCampaign campaignDouble;
};

TEST_F(HeroDataTest, NewHumanHeroAtLevelOne) {
    HeroData hero(0, false);
    EXPECT_EQ(hero.getClassName(), "Hero");  // no points spent: no class yet
    EXPECT_EQ(hero.Object::getClassName(), "HeroData");
    EXPECT_EQ(hero.type, 0);
    EXPECT_EQ(hero.level, 1);
    EXPECT_EQ(hero.getStat("hpStat"), 150.0f);
    EXPECT_EQ(hero.getStat("weaponSkill"), 5.0f);
    EXPECT_EQ(hero.getStat("blockAngleStat"), 180.0f);
    EXPECT_EQ(hero.getStat("rotationStat"), 12.0f);  // not in the table: the block's default
    EXPECT_EQ(hero.cost.getAmount("gold"), 55);
    EXPECT_EQ(hero.maxLevel, 100);
    EXPECT_EQ(hero.groundPopulation, 1);
    EXPECT_EQ(hero.wallPopulation, 0);
    EXPECT_EQ(hero.race, 0);
    EXPECT_EQ(hero.category, 4);
    EXPECT_EQ(hero.recordKind, SVData::RecordKind::kUnitOrHero);
    EXPECT_EQ(hero.ownerTeam, 1);
    EXPECT_EQ(hero.unlocked, 1);
    EXPECT_EQ(hero.levelCompletion.size(), 51u);
    EXPECT_EQ(hero.achievements.size(), 21u);
    EXPECT_EQ(hero.selectVoices.size(), 10u);
    EXPECT_EQ(hero.battleVoices.size(), 6u);
    EXPECT_EQ(hero.sounds, hero.battleVoices);
    EXPECT_FALSE(hero.name.empty());
    EXPECT_EQ(hero.icon.rfind("hero_human", 0), 0u);

    state.profile["newGamePlusCount"] = 2;
    HeroData later(0, false);
    EXPECT_EQ(later.maxLevel, 130);
    hero.setUpData();
    EXPECT_EQ(hero.maxLevel, 130);
}

TEST_F(HeroDataTest, OtherSideTypesTakeBaseStatsOfTheirPartner) {
    struct Case {
        int32_t type;
        int32_t partner;
    };
    for (const Case c : {Case{101, 2}, Case{102, 1}, Case{100, 0}}) {
        HeroData hero(c.type, false);
        HeroData partner(c.partner, false);
        for (const auto& info : ISVCharacterStats::kStats)
            EXPECT_EQ(hero.getStat(info.key), partner.getStat(info.key)) << c.type << " " << info.key;
        EXPECT_EQ(hero.ownerTeam, 3);
        EXPECT_EQ(hero.race, c.type);
        EXPECT_TRUE(hero.icon.empty());
        EXPECT_TRUE(hero.selectVoices.empty());
        EXPECT_TRUE(hero.battleVoices.empty());
        EXPECT_TRUE(hero.sounds.empty());
        hero.addExperience(1000);
        EXPECT_EQ(hero.level, 5);
        EXPECT_TRUE(hero.levelUpData.empty());
        EXPECT_EQ(hero.getStat("hpStat"), partner.getStat("hpStat"));
    }
    HeroData dwarf(1, false);
    EXPECT_EQ(dwarf.getStat("forceStat"), 50.0f);
    EXPECT_EQ(dwarf.getStat("defenseStat"), 10.0f);
    EXPECT_EQ(dwarf.getStat("weaponSkill"), 15.0f);
    EXPECT_EQ(dwarf.ownerTeam, 1);
    HeroData elf(2, false);
    EXPECT_EQ(elf.getStat("staminaStat"), 125.0f);
    EXPECT_EQ(elf.getStat("runSpeedStat"), 8.5f);
    // Unknown type: no base stats, no portrait, no voices.
    HeroData stranger(7, false);
    EXPECT_EQ(stranger.getStat("hpStat"), 10.0f);
    EXPECT_TRUE(stranger.icon.empty());
    EXPECT_TRUE(stranger.sounds.empty());
}

TEST_F(HeroDataTest, ExperienceRaisesLevelsAndAddsTheGains) {
    HeroData hero(0, false);
    EXPECT_EQ(hero.getLevelStartExperience(), 0.0f);
    EXPECT_EQ(hero.getNextLevelExperience(), 100.0f);
    hero.addExperience(350);
    EXPECT_EQ(hero.level, 3);
    EXPECT_EQ(hero.skillPoints, 2);
    EXPECT_EQ(hero.experience, 350.0f);
    EXPECT_EQ(hero.previousExperience, 0.0f);
    EXPECT_EQ(hero.getStat("hpStat"), 154.0f);
    EXPECT_FLOAT_EQ(hero.getStat("staminaStat"), 100.5f);
    EXPECT_FLOAT_EQ(hero.getStat("weaponSkill"), 5.3f);
    EXPECT_FLOAT_EQ(hero.getStat("manaStat"), 52.0f);
    EXPECT_EQ(hero.levelUpData.at("hpStat"), "4.000000");
    EXPECT_EQ(hero.levelUpData.at("staminaStat"), "0.500000");
    EXPECT_EQ(hero.cost.getAmount("gold"), 65);
    EXPECT_EQ(hero.getLevelStartExperience(), 300.0f);
    EXPECT_EQ(hero.getNextLevelExperience(), 600.0f);
    // Set-up again keeps the same stats.
    hero.setUpData();
    hero.setUpData();
    EXPECT_EQ(hero.getStat("hpStat"), 154.0f);
    hero.addExperience(250);
    EXPECT_EQ(hero.level, 4);
    EXPECT_EQ(hero.previousExperience, 350.0f);

    // At the cap experience still grows.
    HeroData capped(2, false);
    capped.addExperience(1e7f);
    EXPECT_EQ(capped.level, 100);
    EXPECT_EQ(capped.skillPoints, 99);
    capped.addExperience(1e7f);
    EXPECT_EQ(capped.level, 100);
    EXPECT_EQ(capped.experience, 2e7f);
    // New Game+ lifts the cap at the next set-up.
    state.profile["newGamePlusCount"] = 1;
    capped.setUpData();
    capped.addExperience(0.0f);
    EXPECT_EQ(capped.level, 115);
}

TEST_F(HeroDataTest, EachTypeGainsItsOwnStatsPerLevel) {
    struct Gain {
        const char* key;
        const char* text;
    };
    const std::vector<std::vector<Gain>> gains = {
        {{"hpStat", "2.000000"}, {"manaStat", "1.000000"}, {"staminaStat", "0.250000"}, {"weaponSkill", "0.150000"}},
        {{"defenseStat", "0.250000"}, {"hpStat", "1.500000"}, {"manaStat", "1.000000"}, {"staminaStat", "0.100000"},
         {"weaponSkill", "0.250000"}},
        {{"hpStat", "1.000000"}, {"manaStat", "1.000000"}, {"staminaStat", "0.500000"}, {"weaponSkill", "0.300000"}},
    };
    for (int32_t type = 0; type < 3; ++type) {
        HeroData hero(type, false);
        HeroData fresh(type, false);
        hero.levelUp();
        ASSERT_EQ(hero.levelUpData.size(), gains[type].size()) << type;
        for (const Gain& g : gains[type]) {
            EXPECT_EQ(hero.levelUpData.at(g.key), g.text) << type << " " << g.key;
            EXPECT_FLOAT_EQ(hero.getStat(g.key), fresh.getStat(g.key) + std::stof(g.text)) << type << " " << g.key;
        }
    }
}

TEST_F(HeroDataTest, GroundPopulationIsOnePerTenLevels) {
    HeroData hero(0, false);
    for (int32_t level : {10, 11, 20, 21}) {
        hero.level = level;
        hero.setUpData();
        EXPECT_EQ(hero.groundPopulation, (level + 9) / 10) << level;
    }
}

TEST_F(HeroDataTest, RecoveryDaysByLevelAndWhenNoneAreNeeded) {
    HeroData hero(0, false);
    const std::pair<int32_t, int32_t> cases[] = {{1, 3}, {4, 3}, {5, 4}, {9, 4}, {100, 23}, {500, 99}};
    for (const auto& [level, days] : cases) {
        hero.level = level;
        hero.startRecovery();
        EXPECT_EQ(hero.recoveryTime, days) << level;
    }
    hero.recoveryTime = 5;
    EXPECT_EQ(hero.getRecoveryDaysLeft(), 5);
    campaignDouble.endlessDefence = true;
    EXPECT_EQ(hero.getRecoveryDaysLeft(), 0);
    campaignDouble.endlessDefence = false;
    campaignDouble.daysHeld[6001] = 1;
    EXPECT_EQ(hero.getRecoveryDaysLeft(), 0);
    campaignDouble.daysHeld[6001] = 0;
    state.freePurchase = true;
    EXPECT_EQ(hero.getRecoveryDaysLeft(), 0);
    state.freePurchase = false;
    EXPECT_EQ(hero.getRecoveryDaysLeft(), 5);
}

TEST_F(HeroDataTest, WonLevelsByDifficulty) {
    HeroData hero(0, false);
    EXPECT_TRUE(hero.completeLevel(7));
    EXPECT_EQ(hero.levelCompletion.at(7), 1);
    EXPECT_TRUE(hero.isLevelComplete(7, 1));
    EXPECT_EQ(hero.getLevelCompletion(7), 1);
    state.profile["difficulty"] = 0;
    EXPECT_TRUE(hero.completeLevel(7));
    EXPECT_EQ(hero.levelCompletion.at(7), 2);
    EXPECT_FALSE(hero.isLevelComplete(7, 1));
    EXPECT_TRUE(hero.isLevelComplete(7, 0));
    EXPECT_TRUE(hero.isLevelComplete(7, 5));
    EXPECT_EQ(hero.getLevelCompletion(7), 0);

    EXPECT_FALSE(hero.completeLevel(50));
    EXPECT_EQ(hero.getLevelCompletion(50), -1);
    EXPECT_FALSE(hero.isLevelComplete(50, 0));
    EXPECT_EQ(hero.getLevelCompletion(8), -1);
    // Level 100 has an entry but is not counted.
    EXPECT_TRUE(hero.completeLevel(100));
    EXPECT_TRUE(hero.completeLevel(49));
    EXPECT_TRUE(hero.completeLevel(0));
    EXPECT_EQ(hero.countCompletedLevels(0), 3);
    EXPECT_EQ(hero.countCompletedLevels(1), 0);
    hero.clearLevelCompletion();
    EXPECT_EQ(hero.countCompletedLevels(2), 0);
    EXPECT_EQ(hero.getLevelCompletion(100), -1);
}

TEST_F(HeroDataTest, LevelAchievementIsAnnouncedOnceWhenReached) {
    campaignDouble.achievementTable[1006] = {3, 10};
    campaignDouble.achievementTable[1007] = {10, 10};
    campaignDouble.achievementTable[1020] = {0, 10};  // complete from the start
    HeroData hero(0, false);
    for (int32_t id : {1, 2, 3, 4}) hero.completeLevel(id);
    EXPECT_EQ(campaignDouble.calls, std::vector<std::string>{"announce 1006"});
    // Winning the same level again does not announce either.
    hero.completeLevel(1);
    EXPECT_EQ(campaignDouble.calls.size(), 1u);
}

TEST_F(HeroDataTest, AchievementRewardIsPaidOnce) {
    campaignDouble.achievementTable[1003] = {1, 25};
    HeroData hero(0, false);
    EXPECT_FALSE(hero.isAchievementUnlocked(1003));
    EXPECT_TRUE(hero.unlockAchievement(1003));
    EXPECT_FALSE(hero.unlockAchievement(1003));
    EXPECT_TRUE(hero.isAchievementUnlocked(1003));
    EXPECT_EQ(state.crystals, 25);
    EXPECT_EQ(state.calls, std::vector<std::string>{"addCrystals 25"});
    EXPECT_FALSE(hero.unlockAchievement(999));
    EXPECT_FALSE(hero.isAchievementUnlocked(999));
}

TEST_F(HeroDataTest, PortraitTakesAFreeNumberAndDrawsOnlyWhenAllAreTaken) {
    std::vector<std::unique_ptr<HeroData>> listed;
    for (int32_t n = 1; n <= 10; ++n) {
        listed.push_back(std::make_unique<HeroData>(0, true));
        listed.back()->icon = "hero_human" + std::to_string(n);
        state.heroes.push_back(listed.back().get());
    }
    // A dwarf with a human's number takes nothing from the humans.
    listed.push_back(std::make_unique<HeroData>(1, true));
    listed.back()->icon = "hero_human11";
    state.heroes.push_back(listed.back().get());

    seedLocalRandom(77);
    HeroData eleventh(0, true);
    EXPECT_EQ(eleventh.icon, "hero_human11");
    // The name is the only draw.
    EXPECT_EQ(localRandomDrawCount(), 1);

    state.heroes.push_back(&eleventh);
    seedLocalRandom(77);
    HeroData twelfth(0, true);
    EXPECT_EQ(localRandomDrawCount(), 2);
    const std::string number = twelfth.icon.substr(std::string("hero_human").size());
    EXPECT_GE(std::stoi(number), 1);
    EXPECT_LE(std::stoi(number), 11);
}

TEST_F(HeroDataTest, SummoningRefusesASummonedHeroAndAFullPopulation) {
    GameTeam team(1, false);
    state.teams[1] = &team;
    HeroData hero(0, false);
    team.populationCap = 50;
    team.population = 49;
    EXPECT_TRUE(hero.canBuild(1, 1));
    EXPECT_EQ(hero.refusalCode, 0);

    team.population = 50;
    EXPECT_FALSE(hero.canBuild(1, 1));
    EXPECT_EQ(hero.refusalCode, 3);
    EXPECT_EQ(hero.refusalMessage, "Ground population maxed!");
    state.inBattle = true;
    EXPECT_EQ(hero.getCost(1, 1).getAmount("gold"), 55);

    team.population = 0;
    hero.battleTime = 1.0f;
    EXPECT_FALSE(hero.canBuild(1, 1));
    EXPECT_EQ(hero.refusalCode, 4);
    EXPECT_EQ(hero.refusalMessage, "This hero has already been summoned!");
    EXPECT_EQ(hero.getCost(1, 1).getAmount("gold"), 0);
    state.inBattle = false;
    EXPECT_EQ(hero.getCost(1, 1).getAmount("gold"), 55);

    // No team: nothing to count against.
    hero.battleTime = 0.0f;
    EXPECT_TRUE(hero.canBuild(2, 1));
    EXPECT_EQ(hero.refusalMessage, "");
}

TEST_F(HeroDataTest, LightHeroSavesNoLevelsAchievementsOrVoices) {
    HeroData hero(0, true);
    EXPECT_TRUE(hero.isLight());
    EXPECT_TRUE(hero.achievements.empty());
    EXPECT_TRUE(hero.sounds.empty());
    const auto saved = unpackStringMap(hero.serializeProperties());
    for (const auto& [key, value] : saved) {
        EXPECT_NE(key.rfind("lvl", 0), 0u) << key;
        EXPECT_NE(key.rfind("ach", 0), 0u) << key;
    }
    EXPECT_EQ(saved.size(), 13u);
    EXPECT_FALSE(hero.completeLevel(3));
    hero.deserializeProperties(hero.serializeProperties());
    EXPECT_TRUE(hero.sounds.empty());
}

TEST_F(HeroDataTest, SavedHeroLoadsBackWhole) {
    campaignDouble.achievementTable[1006] = {1, 10};
    HeroData hero(2, false);
    hero.addExperience(700);
    hero.heroId = 3;
    hero.numFreeStatResets = 2;
    hero.recoveryTime = 4;
    hero.completeLevel(12);
    state.profile["difficulty"] = 0;
    hero.completeLevel(13);
    hero.unlockAchievement(1004);
    dynamic_cast<test::TestHeroAchievement&>(*hero.achievements.at(1002)).counter = 2.5f;
    const std::string saved = hero.serializeProperties();
    const auto map = unpackStringMap(saved);
    EXPECT_EQ(map.size(), 13u + 51u + 21u);
    EXPECT_EQ(map.at("type"), "2");
    EXPECT_EQ(map.count("canBuild"), 0u);

    HeroData loaded(0, false);
    loaded.deserializeProperties(saved);
    loaded.setUpData();
    EXPECT_EQ(loaded.type, 2);
    EXPECT_EQ(loaded.level, hero.level);
    EXPECT_EQ(loaded.experience, 700.0f);
    EXPECT_EQ(loaded.skillPoints, hero.skillPoints);
    EXPECT_EQ(loaded.name, hero.name);
    EXPECT_EQ(loaded.icon, hero.icon);
    EXPECT_EQ(loaded.heroId, 3);
    EXPECT_EQ(loaded.numFreeStatResets, 2);
    EXPECT_EQ(loaded.recoveryTime, 4);
    EXPECT_EQ(loaded.levelUpData, hero.levelUpData);
    EXPECT_EQ(loaded.levelCompletion, hero.levelCompletion);
    EXPECT_TRUE(loaded.isAchievementUnlocked(1004));
    EXPECT_FALSE(loaded.isAchievementUnlocked(1005));
    EXPECT_EQ(dynamic_cast<test::TestHeroAchievement&>(*loaded.achievements.at(1002)).counter, 2.5f);
    EXPECT_EQ(loaded.race, 2);
    EXPECT_EQ(loaded.selectVoices, hero.selectVoices);
    EXPECT_EQ(loaded.sounds, hero.battleVoices);
    for (const auto& info : ISVCharacterStats::kStats)
        EXPECT_EQ(loaded.getStat(info.key), hero.getStat(info.key)) << info.key;
    EXPECT_EQ(loaded.serializeProperties(), saved);
    // The record's own saved string is the hero's saved text.
    loaded.updateSaveString();
    EXPECT_EQ(loaded.saveString, saved);
}

TEST_F(HeroDataTest, MalformedSavedValuesKeepTheirDefaults) {
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"experience", "nan"},  {"experience", "-5"},   {"experience", "1e99"}, {"experience", "12abc"},
        {"skillPoints", "-1"},  {"recoveryTime", "-3"}, {"level", "0"},         {"level", "-7"},
        {"heroId", "x"},        {"skillPoints", ""},
    };
    for (const Case& c : cases) {
        HeroData hero(0, false);
        test::LogCapture log;
        hero.deserializeProperties(packStringMap({{c.key, c.text}, {"name", "Kept"}}));
        EXPECT_EQ(hero.name, "Kept") << c.key;
        EXPECT_EQ(hero.experience, 0.0f) << c.key << " " << c.text;
        EXPECT_EQ(hero.skillPoints, 0) << c.key << " " << c.text;
        EXPECT_EQ(hero.recoveryTime, 0) << c.key << " " << c.text;
        EXPECT_EQ(hero.level, 1) << c.key << " " << c.text;
        EXPECT_EQ(hero.heroId, 0) << c.key << " " << c.text;
        EXPECT_EQ(log.matching(std::string("HeroData 0: saved \"") + c.key + "\" refused").size(), 1u)
            << c.key << " " << c.text;
    }
    // Gains: a text that is no finite number is dropped, the rest apply.
    HeroData hero(0, false);
    {
        test::LogCapture log;
        const std::string gains =
            packStringMap({{"hpStat", "4.000000"}, {"manaStat", "inf"}, {"weaponSkill", "x"}, {"armorStat", "500"},
                           {"rotationStat", "5"}});
        hero.deserializeProperties(packStringMap({{"levelUpDataString", gains}}));
        EXPECT_EQ(hero.getStat("hpStat"), 154.0f);
        EXPECT_EQ(hero.getStat("manaStat"), 50.0f);
        EXPECT_EQ(hero.getStat("weaponSkill"), 5.0f);
        EXPECT_EQ(hero.getStat("armorStat"), 95.0f);
        EXPECT_EQ(hero.getStat("rotationStat"), 17.0f);
        EXPECT_EQ(hero.levelUpData.size(), 3u);
        EXPECT_EQ(log.matching("refused").size(), 2u);
        // Set-up again does not pile the clamped gain up.
        hero.setUpData();
        EXPECT_EQ(hero.getStat("armorStat"), 95.0f);
        EXPECT_EQ(hero.getStat("hpStat"), 154.0f);
        EXPECT_EQ(hero.getStat("rotationStat"), 17.0f);
    }
    // An unreadable packed string leaves the gains empty.
    hero.deserializeProperties(packStringMap({{"levelUpDataString", "@@not packed@@"}}));
    EXPECT_TRUE(hero.levelUpData.empty());
    EXPECT_EQ(hero.getStat("hpStat"), 150.0f);
}

TEST_F(HeroDataTest, RecordsDrawOnlyFromTheLocalStream) {
    seedRandom(99);
    const int32_t before = syncRandomDrawCount();
    std::vector<std::unique_ptr<HeroData>> heroes;
    for (int i = 0; i < 20; ++i) {
        heroes.push_back(std::make_unique<HeroData>(i % 3, false));
        state.heroes.push_back(heroes.back().get());
        heroes.back()->addExperience(static_cast<float>(150 * i));
        heroes.back()->completeLevel(i);
        heroes.back()->canBuild(1, 1);
        heroes.back()->startRecovery();
    }
    HeroData loaded(0, false);
    loaded.deserializeProperties(heroes.back()->serializeProperties());
    EXPECT_EQ(syncRandomDrawCount(), before);
}

}  // namespace
}  // namespace keld
