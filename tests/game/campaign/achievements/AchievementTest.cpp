// The heroes' achievements: the table, completion and progress by id, the
// per-battle counting on the current level, the helpers on the selected hero
// with their notices, saving and loading with the hero (refused counters
// among it), and the hero's ownership against the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataCollection.h"
#include "framework/achievements/AchievementsCollection.h"
#include "framework/levels/GameLevel.h"
#include "game/campaign/achievements/Achievement.h"
#include "game/heroes/HeroData.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

// The campaign's own achievements on the recording doubles.
class AchievementCampaign : public test::TestCampaign {
public:
    GameAchievement* createHeroAchievement(int32_t id, HeroData* hero) override { return new Achievement(id, hero); }
};

const std::string kNamedNotice = " has completed an achievement! Talk to the Scribe to collect the reward!";
const std::string kPlainNotice = "You've completed an achievement! Talk to the Scribe to collect your reward!";

class AchievementTest : public ::testing::Test {
protected:
    AchievementTest() {
        hero = std::make_unique<HeroData>(0, false);
        hero->name = "Bram";
        state.selectedHero = hero.get();
    }
    ~AchievementTest() override {
        state.selectedHero = nullptr;
        hero.reset();
        levels.clear();
        deleteDeferredObjects();
    }

    Achievement& held(int32_t id) { return dynamic_cast<Achievement&>(*hero->achievements.at(id)); }
    // Makes the level of the type current, making it first when needed.
    void playLevel(int32_t type) {
        auto made = std::find_if(levels.begin(), levels.end(), [type](const auto& l) { return l->type == type; });
        if (made == levels.end()) levels.push_back(std::make_unique<GameLevel>(type));
        GameLevel::setCurrentLevel(type);
        ASSERT_EQ(GameLevel::currentLevelType(), type);
    }

    test::TestGameState state;
    AchievementCampaign campaignDouble;
    std::vector<std::unique_ptr<GameLevel>> levels;
    std::unique_ptr<HeroData> hero;
};

struct RowCase {
    int32_t id;
    const char* idName;
    int32_t goal;
    int32_t gameLevel;
    int32_t reward;
    const char* description;
};

TEST_F(AchievementTest, HeroHoldsTheTwentyOneRows) {
    const std::string waves = " campaign Waves on Normal.";
    const RowCase rows[] = {
        {1000, "grp.HERO_ACH_LEVEL1", 15, -1, 5, "Reach Level 15"},
        {1001, "grp.HERO_ACH_LEVEL2", 50, -1, 15, "Reach Level 50"},
        {1002, "grp.HERO_ACH_EXTRA_MISSIONS1", 10, -1, 3, "Capture or defend 10 lands."},
        {1003, "grp.HERO_ACH_EXTRA_MISSIONS2", 50, -1, 10, "Capture or defend 50 lands."},
        {1004, "grp.HERO_ACH_BLOCK_MELEE1", 500, -1, 5, "Block 500 melee attacks."},
        {1005, "grp.HERO_ACH_SMASH_BLOCK1", 500, -1, 5, "Smash through 500 blocking enemies."},
        {1006, "grp.HERO_ACH_LEVELS_COMPLETED1", 15, -1, 15, "Complete/replay History of 15 campaign Waves on Normal."},
        {1007, "grp.HERO_ACH_LEVELS_COMPLETED2", 30, -1, 50, "Complete/replay History of 30 campaign Waves on Normal."},
        {1008, "grp.HERO_ACH_KILL_WALLS1", 30, -1, 5, "Destroy 30 walls."},
        {1009, "grp.HERO_ACH_KILL_UNITS1", 1000, -1, 5, "Kill 1,000 enemy units."},
        {1010, "grp.HERO_ACH_KILL_UNITS2", 10000, -1, 30, "Kill 10,000 enemy units."},
        {1011, "grp.HERO_ACH_NO_UNITS1", 1, 4, 5, "Complete Wave 5 without building any units."},
        {1012, "grp.HERO_ACH_NO_UNITS2", 1, 9, 4, "Complete Wave 10 without building any units."},
        {1013, "grp.HERO_ACH_NO_UNITS3", 1, 14, 5, "Complete Wave 15 without building any units."},
        {1014, "grp.HERO_ACH_NO_HERO_KILLS1", 1, 6, 3,
         "Complete Wave 7 without killing any enemies with this hero."},
        {1015, "grp.HERO_ACH_NO_HERO_KILLS2", 1, 12, 4,
         "Complete Wave 13 without killing any enemies with this hero."},
        {1016, "grp.HERO_ACH_NO_HERO_KILLS3", 1, 17, 5,
         "Complete Wave 18 without killing any enemies with this hero."},
        {1017, "grp.HERO_ACH_ENDLESS1", 300, 400, 5, "Survive for 5 minutes on Endless with this hero."},
        {1018, "grp.HERO_ACH_ENDLESS2", 600, 400, 15, "Survive for 10 minutes on Endless with this hero."},
        {1019, "grp.HERO_ACH_ENEMY_SIEGE", -1, -1, 15, "Destroy the Enemy Castle with only this hero."},
        {1020, "grp.HERO_ACH_LEVELS_COMPLETED3", 50, -1, 100,
         "Complete/replay History of 50 campaign Waves on Normal."},
    };
    ASSERT_EQ(hero->achievements.size(), std::size(rows));
    for (const RowCase& row : rows) {
        SCOPED_TRACE(row.id);
        Achievement& a = held(row.id);
        EXPECT_EQ(a.id, row.id);
        EXPECT_EQ(a.getClassName(), "Achievement");
        EXPECT_EQ(a.idName, row.idName);
        EXPECT_EQ(a.goal, row.goal);
        EXPECT_EQ(a.getIntProperty("gameLevel"), row.gameLevel);
        EXPECT_EQ(a.reward, row.reward);
        EXPECT_EQ(a.crystalReward(), row.reward);
        EXPECT_EQ(a.description, row.description);
        EXPECT_EQ(a.name, "");
        EXPECT_EQ(a.hero, hero.get());
        EXPECT_EQ(a.counter, 0.0f);
        EXPECT_EQ(a.unlocked, 0);
        EXPECT_FALSE(a.isComplete());
    }
    // Outside the table nothing is filled in.
    Achievement outside(999, hero.get());
    EXPECT_EQ(outside.idName, "");
    EXPECT_EQ(outside.goal, -1);
    EXPECT_EQ(outside.reward, 0);
}

TEST_F(AchievementTest, CompletionAndProgressFollowEachIdsMeasure) {
    held(1009).counter = 1234.0f;
    EXPECT_EQ(held(1009).getProgressText(), "(1,234/1,000)");
    EXPECT_FLOAT_EQ(held(1009).getProgress(), 1.234f);  // not clamped
    EXPECT_TRUE(held(1009).isComplete());
    EXPECT_TRUE(held(1009).isGoalReached());
    held(1010).counter = 9999.0f;
    EXPECT_FALSE(held(1010).isComplete());

    // The hero's level, not the counter.
    held(1000).counter = 100.0f;
    hero->level = 14;
    EXPECT_FALSE(held(1000).isComplete());
    EXPECT_EQ(held(1000).getProgressText(), "(14/15)");
    hero->level = 15;
    EXPECT_TRUE(held(1000).isComplete());

    // Levels won on Normal: a win at another difficulty does not count.
    state.profile["difficulty"] = 2;
    for (int32_t level = 0; level < 15; ++level) hero->completeLevel(level);
    EXPECT_FALSE(held(1006).isComplete());
    EXPECT_TRUE(state.globalMessages.empty());
    state.profile["difficulty"] = 1;
    for (int32_t level = 0; level < 14; ++level) hero->completeLevel(level);
    EXPECT_FLOAT_EQ(held(1006).getProgress(), 14.0f / 15.0f);
    EXPECT_TRUE(state.globalMessages.empty());
    hero->completeLevel(14);
    EXPECT_TRUE(held(1006).isComplete());
    EXPECT_EQ(held(1006).getProgressText(), "(15/15)");
    EXPECT_EQ(state.globalMessages, std::vector<std::string>{"Bram" + kNamedNotice});

    // 1019: any count at all, and never a progress text.
    EXPECT_FALSE(held(1019).isComplete());
    held(1019).counter = 0.5f;
    EXPECT_TRUE(held(1019).isComplete());
    EXPECT_FLOAT_EQ(held(1019).getProgress(), -0.5f);
    for (int32_t id = 1011; id <= 1019; ++id) EXPECT_EQ(held(id).getProgressText(), "") << id;
}

TEST_F(AchievementTest, WithoutHeroNothingIsCompleteOrShown) {
    Achievement orphan(1009, nullptr);
    orphan.counter = 5000.0f;
    EXPECT_FALSE(orphan.isComplete());
    EXPECT_EQ(orphan.getProgress(), 0.0f);
    EXPECT_EQ(orphan.getProgressText(), "");
    playLevel(4);
    Achievement wave(1011, nullptr);
    EXPECT_FALSE(wave.update());
    EXPECT_EQ(wave.counter, 0.0f);
}

TEST_F(AchievementTest, WonWaveCountsOnlyOnItsLevelWithoutAStreak) {
    playLevel(4);
    EXPECT_FALSE(checkHeroAchievement(1011));
    EXPECT_EQ(held(1011).counter, 1.0f);
    EXPECT_EQ(state.globalMessages, std::vector<std::string>{"Bram" + kNamedNotice});

    // A unit built in the battle breaks the streak.
    EXPECT_FALSE(addHeroAchievementCount(1012, false, 1.0f));
    EXPECT_EQ(held(1012).streak, 1.0f);
    playLevel(9);
    EXPECT_FALSE(checkHeroAchievement(1012));
    EXPECT_EQ(held(1012).counter, 0.0f);
    // The next battle's hero starts the streak again.
    resetHeroAchievementStreak(1012);
    EXPECT_EQ(held(1012).streak, 0.0f);
    checkHeroAchievement(1012);
    EXPECT_EQ(held(1012).counter, 1.0f);

    // Another level: nothing.
    checkHeroAchievement(1013);
    EXPECT_EQ(held(1013).counter, 0.0f);
    EXPECT_EQ(state.globalMessages.size(), 2u);
}

TEST_F(AchievementTest, EndlessSurvivalCountsEveryUpdatePastTheGoal) {
    playLevel(400);
    for (int step = 0; step < 2; ++step) EXPECT_FALSE(addHeroAchievementCount(1017, true, 149.5f));
    EXPECT_EQ(held(1017).counter, 0.0f);
    addHeroAchievementCount(1017, true, 1.0f);
    EXPECT_EQ(held(1017).counter, 1.0f);
    for (int step = 1; step < 299; ++step) addHeroAchievementCount(1017, true, 0.016f);
    EXPECT_EQ(held(1017).counter, 299.0f);
    EXPECT_TRUE(state.globalMessages.empty());
    addHeroAchievementCount(1017, true, 0.016f);
    EXPECT_TRUE(held(1017).isComplete());
    addHeroAchievementCount(1017, true, 0.016f);
    EXPECT_EQ(held(1017).counter, 301.0f);
    EXPECT_EQ(state.globalMessages, std::vector<std::string>{"Bram" + kNamedNotice});
    // Without the check flag only the streak grows.
    addHeroAchievementCount(1018, false, 700.0f);
    EXPECT_EQ(held(1018).counter, 0.0f);
    // Off the endless level nothing counts; the counter stays between battles.
    playLevel(4);
    addHeroAchievementCount(1017, true, 1.0f);
    EXPECT_EQ(held(1017).counter, 301.0f);
}

TEST_F(AchievementTest, ProgressAnnouncesOnlyTheChangeToComplete) {
    addHeroAchievementProgress(1019, 1.0f);
    EXPECT_TRUE(held(1019).isComplete());
    EXPECT_EQ(state.globalMessages, std::vector<std::string>{"Bram" + kNamedNotice});
    addHeroAchievementProgress(1019, 1.0f);
    EXPECT_EQ(held(1019).counter, 2.0f);
    EXPECT_EQ(state.globalMessages.size(), 1u);

    for (int kill = 0; kill < 999; ++kill) addHeroAchievementProgress(1009, 1.0f);
    EXPECT_EQ(state.globalMessages.size(), 1u);
    addHeroAchievementProgress(1009, 1.0f);
    EXPECT_EQ(state.globalMessages.size(), 2u);

    // Ids the hero does not hold, and no selected hero: ignored.
    addHeroAchievementProgress(1021, 1.0f);
    EXPECT_FALSE(checkHeroAchievement(1021));
    state.selectedHero = nullptr;
    addHeroAchievementProgress(1002, 1.0f);
    EXPECT_FALSE(addHeroAchievementCount(1017, true, 1.0f));
    resetHeroAchievementStreak(1017);
    EXPECT_EQ(held(1002).counter, 0.0f);
    EXPECT_EQ(state.globalMessages.size(), 2u);
}

TEST_F(AchievementTest, CheckOfAnotherIdUnlocksOnceWhenComplete) {
    EXPECT_FALSE(checkHeroAchievement(1008));
    EXPECT_EQ(held(1008).unlocked, 0);
    held(1008).counter = 30.0f;
    EXPECT_TRUE(held(1008).update());
    EXPECT_EQ(held(1008).unlocked, 1);
    EXPECT_FALSE(held(1008).update());
}

TEST_F(AchievementTest, NoticeNamesTheHeroOrThePlayer) {
    held(1004).announceCompletion();
    Achievement orphan(1004, nullptr);
    orphan.announceCompletion();
    EXPECT_EQ(state.globalMessages, (std::vector<std::string>{"Bram" + kNamedNotice, kPlainNotice}));
}

TEST_F(AchievementTest, HeroSavesAndLoadsUnlockedAndCounter) {
    held(1002).counter = 7.0f;
    held(1017).counter = 12.5f;
    held(1017).streak = 40.0f;
    hero->unlockAchievement(1004);
    const std::string saved = hero->serializeProperties();
    const auto child = unpackStringMap(unpackStringMap(saved).at(HeroData::achievementKey(1017)));
    EXPECT_EQ(child.size(), 2u);  // "unlocked" and "counter" only
    EXPECT_EQ(child.count("counter"), 1u);

    const int before = achievementsCollection().size();
    HeroData loaded(0, false);
    EXPECT_EQ(achievementsCollection().size(), before + 21);
    loaded.deserializeProperties(saved);
    for (const auto& [id, achievement] : loaded.achievements) {
        auto& a = dynamic_cast<Achievement&>(*achievement);
        SCOPED_TRACE(id);
        EXPECT_EQ(a.counter, held(id).counter);
        EXPECT_EQ(a.unlocked, held(id).unlocked);
        EXPECT_EQ(a.streak, 0.0f);
        EXPECT_EQ(a.hero, &loaded);
        EXPECT_TRUE(achievementsCollection().contains(achievement));
    }
    EXPECT_TRUE(loaded.isAchievementUnlocked(1004));
    EXPECT_EQ(loaded.serializeProperties(), saved);
}

TEST_F(AchievementTest, SavedCounterThatCannotBeRightIsRefused) {
    const char* refused[] = {"nan", "-nan", "inf", "-inf", "-1", "-0.5", "1e39", "many"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        test::LogCapture log;
        Achievement a(1009, hero.get());
        a.deserializeProperties(packStringMap({{"counter", text}, {"unlocked", "1"}}));
        EXPECT_EQ(a.counter, 0.0f);
        EXPECT_EQ(a.unlocked, 1);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    for (const char* text : {"0", "12.5", "3e6"}) {
        SCOPED_TRACE(text);
        test::LogCapture log;
        Achievement a(1009, hero.get());
        a.deserializeProperties(packStringMap({{"counter", text}}));
        EXPECT_EQ(a.counter, std::stof(text));
        EXPECT_TRUE(log.lines().empty());
    }
    // Through the hero, as a profile loads it.
    HeroData loaded(0, false);
    loaded.deserializeProperties(packStringMap({{HeroData::achievementKey(1003), packStringMap({{"counter", "inf"}})}}));
    EXPECT_EQ(dynamic_cast<Achievement&>(*loaded.achievements.at(1003)).counter, 0.0f);
}

TEST_F(AchievementTest, HeroOwnsItsAchievementsAgainstTheRegistry) {
    std::vector<TypedReference<GameAchievement>> watched;
    for (const auto& [id, a] : hero->achievements) watched.emplace_back(a);
    auto* registered = new GameAchievement(1009);
    GameAchievement::registerAchievement(registered);
    TypedReference<GameAchievement> registeredRef(registered);

    Achievement::destroyAllAchievements();
    deleteDeferredObjects();
    EXPECT_EQ(registeredRef.get(), nullptr);
    EXPECT_EQ(GameAchievement::findRegistered(1009), nullptr);
    for (const auto& ref : watched) {
        ASSERT_NE(ref.get(), nullptr);
        EXPECT_FALSE(ref->isReleased());
    }

    // The hero's death releases each once; an achievement outliving it in
    // the deferred pass forgets it.
    Achievement* last = &held(1009);
    state.selectedHero = nullptr;
    hero.reset();
    ASSERT_NE(watched.front().get(), nullptr);
    EXPECT_EQ(last->hero, nullptr);
    last->announceCompletion();
    EXPECT_EQ(state.globalMessages, std::vector<std::string>{kPlainNotice});
    deleteDeferredObjects();
    for (const auto& ref : watched) EXPECT_EQ(ref.get(), nullptr);
}

}  // namespace
}  // namespace keld
