// New Game+ and difficulty: the cycle's factors, buff and label, the levels
// it reaches, the match's settings on every device, when a new cycle may
// begin, and what Easy refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "framework/levels/GameLevel.h"
#include "framework/stats/StatModification.h"
#include "game/app/GameStateService.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/app/state/NewGamePlus.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"
#include "game/heroes/HeroData.h"
#include "tests/support/FrameworkTestSupport.h"
#include "tests/support/PlayerScope.h"
#include "tests/support/ServiceDoubles.h"

namespace keld::test::new_game_plus_cases {

class NewGamePlusTest : public ::testing::Test {
protected:
    NewGamePlusTest() {
        resetGameGlobals();
        installGameStateService();
        createLevels();
    }
    ~NewGamePlusTest() override {
        resetGameGlobals();
        for (Object* object : made_) object->destroy();
        destroyLevels();
        GameLevel::setCurrentLevel(-1);
        uninstallGameStateService();
        deleteDeferredObjects();
    }
    static GameGlobals& g() { return gameGlobals(); }
    template <class T>
    T* keep(T* object) {
        made_.push_back(object);
        return object;
    }
    HeroData* hero(int32_t finalWin) {
        auto* data = keep(new HeroData(0, true));
        if (finalWin >= 0) data->levelCompletion[HeroData::kExtraLevel] = finalWin;
        g().heroList.push_back(data);
        return data;
    }

private:
    std::vector<Object*> made_;
};

TEST_F(NewGamePlusTest, MultiplierGrowsHpAndDamageWithTheCount) {
    struct Case {
        int32_t count;
        bool network;
        const char* stat;
        float expected;
    };
    const Case kCases[] = {
        {2, false, "hpStat", 2.0f},   {2, false, "damageStat", 1.5f}, {2, false, "armorStat", 1.0f},
        {0, false, "hpStat", 1.0f},   {0, false, "damageStat", 1.0f}, {4, false, "hpStat", 3.0f},
        {2, true, "hpStat", 1.0f},    {-3, false, "hpStat", 1.0f},
    };
    for (const Case& c : kCases) {
        g().newGamePlusCount = c.count;
        g().isNetworkBattle = c.network;
        EXPECT_FLOAT_EQ(getNewGamePlusMultiplier(7, c.stat), c.expected) << c.count << " " << c.stat;
    }
}

TEST_F(NewGamePlusTest, BuffAddsPermanentHpThenDamageFactors) {
    struct Case {
        int32_t count;
        bool network;
        std::vector<std::string> expected;
    };
    const Case kCases[] = {
        {2, false, {"hpStat 2.00", "damageStat 1.50"}},
        {0, false, {}},
        {2, true, {}},
    };
    // One frame a second: a few hundred frames run the holder's clock past any timer.
    SimStepper sim(1.0f);
    for (const Case& c : kCases) {
        g().newGamePlusCount = c.count;
        g().isNetworkBattle = c.network;
        auto* unit = keep(new SVData(1000));
        const size_t before = unit->statModifications.size();
        const float hp = unit->getStat("hpStat");
        const int32_t localDraws = localRandomDrawCount();
        const int32_t syncDraws = syncRandomDrawCount();
        gameState().applyNewGamePlusBuff(nullptr);
        applyNewGamePlusBuff(unit);
        // Added on every device in step: no stream may move.
        EXPECT_EQ(localRandomDrawCount(), localDraws);
        EXPECT_EQ(syncRandomDrawCount(), syncDraws);
        // The buff lasts the whole battle.
        sim.frames(600);
        std::vector<std::string> added;
        for (size_t i = before; i < unit->statModifications.size(); ++i) {
            const StatModification* m = unit->statModifications[i];
            EXPECT_EQ(m->source, "newGamePlusBuff");
            EXPECT_TRUE(m->isPercent);
            char text[32];
            std::snprintf(text, sizeof text, " %.2f", 1.0f + m->value);
            added.push_back(m->statName + text);
        }
        EXPECT_EQ(added, c.expected) << c.count << " " << c.network;
        if (!c.expected.empty() && hp > 0.0f) EXPECT_FLOAT_EQ(unit->getStat("hpStat"), hp * 2.0f);
    }
}

TEST_F(NewGamePlusTest, LabelNamesTheCycleFromTwoOn) {
    struct Case {
        int32_t count;
        int32_t offset;
        const char* expected;
    };
    const Case kCases[] = {{0, 0, "New Game+"}, {1, 0, "New Game+"}, {3, 0, "New Game+3"}, {1, 1, "New Game+2"},
                           {0, 1, "New Game+"}, {10, 0, "New Game+10"}};
    for (const Case& c : kCases) {
        g().newGamePlusCount = c.count;
        EXPECT_EQ(getNewGamePlusLabel(c.offset), c.expected) << c.count << " " << c.offset;
    }
}

TEST_F(NewGamePlusTest, BuffStaysOffOnEndlessMatchAndArenaLevels) {
    struct Case {
        int32_t count;
        int32_t level;
        bool expected;
    };
    const Case kCases[] = {{3, 400, false}, {3, 300, false}, {3, 500, false}, {3, 600, false},
                           {3, 5, true},    {0, 5, false},   {1, 49, true}};
    for (const Case& c : kCases) {
        g().newGamePlusCount = c.count;
        GameLevel::setCurrentLevel(c.level);
        ASSERT_NE(getCurrentLevel(), nullptr) << c.level;
        EXPECT_EQ(isNewGamePlusBuffActive(), c.expected) << c.count << " " << c.level;
        EXPECT_EQ(gameState().isNewGamePlusBuffActive(), c.expected);
        EXPECT_EQ(isNewGamePlusBuffActive(findLevel(c.level)), c.expected);
        EXPECT_EQ(isNewGamePlusEligibleLevel(), c.level == 5 || c.level == 49);
    }
    GameLevel::setCurrentLevel(-1);
    g().newGamePlusCount = 3;
    EXPECT_FALSE(isNewGamePlusBuffActive());
    EXPECT_FALSE(isNewGamePlusEligibleLevel());
}

TEST_F(NewGamePlusTest, MatchSettingsHoldOnEveryDevice) {
    struct Case {
        bool network;
        int32_t mode;
        int32_t difficulty;
        int32_t count;
        int32_t team;
    };
    // A profile on Easy at New Game+ 3.
    const Case kCases[] = {{false, 0, 1, 3, 3}, {true, 1, 1, 0, IGameState::kNoBuffTeam},
                           {true, 2, 1, 0, IGameState::kNoBuffTeam}};
    for (const Case& c : kCases) {
        // Not the default team: offline the buff follows the player's own.
        g().playerTeam = 3;
        g().difficulty = 0;
        g().newGamePlusCount = 3;
        g().isNetworkBattle = c.network;
        g().networkGameMode = c.mode;
        EXPECT_EQ(difficultyInForce(), c.network ? 1 : 0) << c.mode;
        EXPECT_EQ(gameState().newGamePlusCount(), c.count) << c.mode;
        EXPECT_EQ(gameState().newGamePlusBuffTeam(), c.team) << c.mode;
    }
}

TEST_F(NewGamePlusTest, NewCycleNeedsTheKeepAndAHeroThatWonOnNormal) {
    auto* keepLand = keep(new MapLandData(GameGlobals::kEnemyKeepLand));
    registerData(GameGlobals::kEnemyKeepLand, keepLand);
    struct Case {
        const char* name;
        int32_t count;
        int32_t keepDays;
        std::vector<int32_t> heroes;  // each hero's final win state; -1 none recorded
        bool expected;
    };
    const Case kCases[] = {
        {"count 10, keep held", 10, 1, {}, false},
        {"keep not held", 0, 0, {}, false},
        {"no heroes", 0, 1, {}, true},
        {"a hero won on Normal", 2, 1, {2, 1}, true},
        {"only won on Easy", 0, 1, {2, 0, -1}, false},
        {"none won", 9, 3, {0, -1}, true},
    };
    for (const Case& c : kCases) {
        g().heroList.clear();
        for (int32_t state : c.heroes) hero(state);
        g().newGamePlusCount = c.count;
        keepLand->daysHeld = c.keepDays;
        EXPECT_EQ(canStartNewGamePlus(), c.expected) << c.name;
    }
}

TEST_F(NewGamePlusTest, EasyRefusesTheFeatureWithAnAlert) {
    RecordingTopLayer layer;
    TopLayerScope scope(&layer);
    g().difficulty = 1;
    EXPECT_TRUE(requireNormalDifficulty("Arena"));
    EXPECT_TRUE(layer.calls.empty());
    g().difficulty = 0;
    EXPECT_FALSE(requireNormalDifficulty("Arena"));
    EXPECT_EQ(layer.calls,
              (std::vector<std::string>{"closeAllWindows",
                                        "alert Arena is not available while Easy difficulty is enabled, change to "
                                        "Normal difficulty to play!"}));
}

TEST_F(NewGamePlusTest, NewCycleWithoutAPlayerDoesNothing) {
    g().newGamePlusCount = 2;
    startNewGamePlusBattle();
    EXPECT_EQ(g().newGamePlusCount, 2);
}

// Keeps the state requests instead of switching.
class StateRequests : public KeldApplication {
public:
    std::vector<int> requested;
    bool setState(int state) override {
        requested.push_back(state);
        return true;
    }
};

TEST_F(NewGamePlusTest, NewCycleBeginsAndAsksForTheBattleState) {
    int writes = 0;
    test::PlayerScope scope("ann", std::make_unique<test::CountingSaveIO>(&writes));
    auto app = std::make_unique<StateRequests>();
    g().newGamePlusCount = 1;
    startNewGamePlusBattle();
    EXPECT_EQ(g().newGamePlusCount, 2);
    EXPECT_EQ(app->requested, (std::vector<int>{5980}));
}

}  // namespace keld::test::new_game_plus_cases
