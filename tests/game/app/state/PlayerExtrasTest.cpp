// The profile's extras: the saved arena run, the developer settings, New
// Game+, the versus reset, the map-land queries and the test set-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/app/AppConfig.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "framework/currency/GameCurrency.h"
#include "framework/levels/GameLevel.h"
#include "game/app/state/ArenaSaveData.h"
#include "game/app/state/CampaignRules.h"
#include "game/app/state/DeveloperSettings.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/app/state/Player.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/heroes/HeroData.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"
#include "support/PlayerScope.h"
#include "support/ServiceDoubles.h"

namespace keld {
namespace {
namespace player_extras {

const char* const kScoresMessage =
    "Due to the many balance changes, Endless, Arena, Coop, and Versus scores have been reset and the "
    "leaderboards have been wiped.";

// A scratch documents folder, gone with the object.
class ConfigFolder {
public:
    explicit ConfigFolder(const std::string& name)
        : path_((std::filesystem::temp_directory_path() /
                 ("keld_devsettings_" + name + "_" + std::to_string(::getpid())))
                    .string() +
                "/") {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ConfigFolder() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// What the reader makes of a config_app.json of that text.
DeveloperSettings settingsFrom(const char* file, bool built) {
    const ConfigFolder folder("read");
    std::ofstream(folder.path() + AppConfig::kFileName) << file;
    AppConfig config;
    EXPECT_TRUE(config.load(folder.path()));
    return readDeveloperSettings(&config, built);
}

// Counts the unlock updates New Game+ asks for.
struct CountingRules : CampaignRules {
    std::vector<int32_t> unlockLevels;
    void updateDataUnlocks(int32_t level, int32_t, int32_t) override { unlockLevels.push_back(level); }
};

// A new profile "ann" on the experience curve of the game-state double.
class PlayerExtrasTest : public ::testing::Test {
protected:
    void SetUp() override {
        setCampaignRules(&rules);
        scope = std::make_unique<test::PlayerScope>("ann", std::make_unique<test::CountingSaveIO>(&writes), 45.0f);
        player = scope->player;
        state.registry = g().contentRegistry;
        writes = 0;
    }
    void TearDown() override {
        scope.reset();
        setCampaignRules(nullptr);
    }

    static GameGlobals& g() { return gameGlobals(); }
    static MapLandData* land(int32_t id) { return dynamic_cast<MapLandData*>(getDataById(id)); }
    static Level* level(int32_t id) { return findLevel(id); }
    // The first unit record of the side.
    static SVData* unitOfSide(int32_t side) {
        for (int32_t id = GameGlobals::kFirstUnitId; id <= GameGlobals::kLastUnitId; ++id) {
            SVData* unit = getDataById(id);
            if (unit && unit->ownerTeam == side) return unit;
        }
        return nullptr;
    }
    // Every land hidden and idle, so a test shows only the lands it sets.
    static void hideAllLands() {
        for (int32_t id = GameGlobals::kFirstMapLandId; id <= GameGlobals::kLastMapLandId; ++id) {
            MapLandData* l = land(id);
            l->isHidden = true;
            l->daysHeld = 0;
            l->underAttack = -1;
        }
    }
    static void showLand(int32_t id, int32_t kind, int32_t daysHeld, int32_t underAttack) {
        MapLandData* l = land(id);
        l->isHidden = false;
        l->landKind = kind;
        l->daysHeld = daysHeld;
        l->underAttack = underAttack;
    }

    test::TestGameState state;
    test::LogCapture log;
    int writes = 0;
    CountingRules rules;
    std::unique_ptr<test::PlayerScope> scope;
    Player* player = nullptr;
};

}  // namespace player_extras

using player_extras::PlayerExtrasTest;

// --- The arena run --------------------------------------------------------------

TEST(ArenaSaveDataTest, SavesItsFourValuesAndRestoresThemIntoAFreshRecord) {
    ArenaSaveData saved;
    EXPECT_EQ(saved.getClassName(), "ArenaSaveData");
    saved.currentRound = 3;
    saved.selectedHeroIndex = 2;
    saved.heroHp = 0.75f;
    saved.heroMana = 12.5f;
    const std::map<std::string, std::string> keys = unpackStringMap(saved.serializeProperties());
    EXPECT_EQ(keys.size(), 4u);

    ArenaSaveData restored;
    EXPECT_EQ(restored.currentRound, 0);
    EXPECT_EQ(restored.selectedHeroIndex, 0);
    EXPECT_EQ(restored.heroHp, 0.0f);
    EXPECT_EQ(restored.heroMana, 0.0f);
    restored.deserializeProperties(saved.serializeProperties());
    EXPECT_EQ(restored.currentRound, 3);
    EXPECT_EQ(restored.selectedHeroIndex, 2);
    EXPECT_EQ(restored.heroHp, 0.75f);
    EXPECT_EQ(restored.heroMana, 12.5f);
}

TEST(ArenaSaveDataTest, TakesZeroAndUpAndRefusesDamagedValuesOneByOne) {
    struct Case {
        const char* key;
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"currentRound", "0", true},       {"selectedHeroIndex", "0", true}, {"heroHp", "0", true},
        {"heroMana", "0.25", true},        {"currentRound", "-1", false},    {"currentRound", "2x", false},
        {"currentRound", "1.5", false},    {"currentRound", "99999999999", false},
        {"selectedHeroIndex", "-3", false}, {"selectedHeroIndex", "", false}, {"heroHp", "nan", false},
        {"heroHp", "inf", false},          {"heroHp", "-0.5", false},        {"heroMana", "1e40", false},
        {"heroMana", "abc", false},
    };
    test::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        ArenaSaveData run;
        run.currentRound = 4;
        run.selectedHeroIndex = 1;
        run.heroHp = 5.0f;
        run.heroMana = 6.0f;
        std::map<std::string, std::string> values = {
            {"currentRound", "7"}, {"selectedHeroIndex", "2"}, {"heroHp", "8"}, {"heroMana", "9"}};
        values[c.key] = c.text;
        run.deserializeProperties(packStringMap(values));
        const std::string key = c.key;
        EXPECT_EQ(run.currentRound, key != "currentRound" ? 7 : c.accepted ? 0 : 4);
        EXPECT_EQ(run.selectedHeroIndex, key != "selectedHeroIndex" ? 2 : c.accepted ? 0 : 1);
        EXPECT_EQ(run.heroHp, key != "heroHp" ? 8.0f : c.accepted ? 0.0f : 5.0f);
        EXPECT_EQ(run.heroMana, key != "heroMana" ? 9.0f : c.accepted ? 0.25f : 6.0f);
        EXPECT_EQ(log.matching("refused").size(), c.accepted ? 0u : 1u);
        log.take();
    }
}

TEST(ArenaSaveDataTest, TextThatIsNoPackedMapChangesNothing) {
    test::LogCapture log;
    for (const char* text : {"", "garbage", "\x01\x02"}) {
        ArenaSaveData run;
        run.currentRound = 2;
        run.deserializeProperties(text);
        EXPECT_EQ(run.currentRound, 2) << text;
    }
}


// --- New Game+ --------------------------------------------------------------------

TEST_F(PlayerExtrasTest, NewGamePlusKeepsHeroesItemsAndEnemyUnitsAndStartsTheCampaignAgain) {
    g().difficulty = 0;
    g().totalDays = 40;
    g().mainMissionTimer = 5000000000LL;
    g().mainMissionDelay = 2;
    g().mainMissionIndex = 12;
    g().mainMissionLosses = 3;
    g().numDestroyedObelisks = 4;
    g().lastSelectedMap = 6012;
    g().lastSelectedLevel = 12;
    HeroData* hero = g().heroList.at(0);
    hero->level = 14;
    hero->levelCompletion[3] = 1;
    const size_t items = g().inventory.size();
    SVData* enemyUnit = unitOfSide(3);
    SVData* ownUnit = unitOfSide(1);
    ASSERT_TRUE(enemyUnit && ownUnit);
    enemyUnit->level = 4;
    enemyUnit->unlocked = 1;
    ownUnit->level = 4;
    MapLandData* castle = land(6000);
    const size_t castleBuildings = castle->buildings.size();
    ASSERT_GT(castleBuildings, 0u);
    castle->daysHeld = 9;
    land(6012)->daysHeld = 3;
    level(300)->completed = 1;
    level(300)->played = 2;
    level(300)->losses = 1;
    level(300)->highScore = 50.0f;
    g().messageQueue = {"a"};
    g().storyMessages = {"b"};
    g().unlockedDataIds = {1001};
    g().relockMessages = {"c"};
    g().pendingBuilds.push_back(PendingBuild{});

    player->startNewGamePlus();

    EXPECT_EQ(g().newGamePlusCount, 1);
    EXPECT_EQ(g().difficulty, 1);
    EXPECT_EQ(g().totalDays, 0);
    EXPECT_EQ(g().mainMissionTimer, 0);
    EXPECT_EQ(g().mainMissionDelay, 0);
    EXPECT_EQ(g().mainMissionIndex, 0);
    EXPECT_EQ(g().mainMissionLosses, 0);
    EXPECT_EQ(g().numDestroyedObelisks, 0);
    EXPECT_EQ(g().lastSelectedMap, 6000);
    EXPECT_EQ(g().lastSelectedLevel, 0);
    EXPECT_EQ(g().currentMapLand, castle);
    EXPECT_EQ(GameLevel::currentLevelType(), 0);

    ASSERT_EQ(g().heroList.size(), 1u);
    EXPECT_EQ(g().heroList[0], hero);
    EXPECT_EQ(hero->level, 14);
    EXPECT_EQ(hero->levelCompletion[3], 0);
    EXPECT_EQ(g().inventory.size(), items);
    EXPECT_EQ(enemyUnit->level, 4);
    EXPECT_EQ(enemyUnit->unlocked, 1);
    EXPECT_EQ(ownUnit->level, 1);
    EXPECT_EQ(castle->buildings.size(), castleBuildings);
    EXPECT_EQ(castle->daysHeld, 0);
    EXPECT_EQ(land(6012)->daysHeld, 0);

    EXPECT_EQ(level(300)->completed, 0);
    EXPECT_EQ(level(300)->played, 0);
    EXPECT_EQ(level(300)->losses, 0);
    EXPECT_EQ(level(300)->highScore, 0.0f);
    EXPECT_EQ(rules.unlockLevels, std::vector<int32_t>{-1});
    EXPECT_TRUE(g().messageQueue.empty());
    EXPECT_TRUE(g().storyMessages.empty());
    EXPECT_TRUE(g().unlockedDataIds.empty());
    EXPECT_TRUE(g().relockMessages.empty());
    EXPECT_TRUE(g().pendingBuilds.empty());
    EXPECT_EQ(writes, 1);
}

// --- Versus and scores ------------------------------------------------------------

TEST_F(PlayerExtrasTest, VersusAndScoresResetAnnouncedOnlyWhenSomethingWasThere) {
    struct Case {
        int32_t elo;
        float coop;
        float endless;
        float arena;
        bool announced;
    };
    const Case cases[] = {
        {1000, 0.0f, 0.0f, 0.0f, false}, {1100, 0.0f, 0.0f, 0.0f, true}, {1001, 0.0f, 0.0f, 0.0f, true},
        {900, 0.0f, 0.0f, 0.0f, false},  {1000, 5.0f, 0.0f, 0.0f, true}, {1000, 0.0f, 0.5f, 0.0f, true},
        {1000, 0.0f, 0.0f, 7.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.elo << " " << c.coop << " " << c.endless << " " << c.arena);
        g().messageQueue.clear();
        g().vsElo = c.elo;
        g().vsWins = 3;
        g().vsLosses = 2;
        level(300)->highScore = c.coop;
        level(400)->highScore = c.endless;
        level(600)->highScore = c.arena;
        level(0)->highScore = 8.0f;
        writes = 0;
        player->resetVersusAndScores();
        EXPECT_EQ(g().messageQueue,
                  c.announced ? std::vector<std::string>{player_extras::kScoresMessage} : std::vector<std::string>{});
        EXPECT_EQ(g().vsElo, 1000);
        EXPECT_EQ(g().vsWins, 0);
        EXPECT_EQ(g().vsLosses, 0);
        EXPECT_EQ(level(300)->highScore, 0.0f);
        EXPECT_EQ(level(400)->highScore, 0.0f);
        EXPECT_EQ(level(600)->highScore, 0.0f);
        EXPECT_EQ(level(0)->highScore, 8.0f);
        EXPECT_EQ(writes, 1);
    }
}

// --- Developer settings ---------------------------------------------------------------

TEST(DeveloperSettingsTest, ReaderAnswersOnlyInADeveloperBuild) {
    struct Case {
        const char* file;
        bool built;
        bool freePurchases;
        bool testSetUp;
    };
    const Case cases[] = {
        {R"({"developerFreePurchases": 0, "developerTestSetUp": 0})", true, false, false},
        {R"({"developerFreePurchases": 1, "developerTestSetUp": 0})", true, true, false},
        {R"({"developerFreePurchases": 0, "developerTestSetUp": 1})", true, false, true},
        {R"({"developerFreePurchases": 1, "developerTestSetUp": 1})", false, false, false},
        {R"({})", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.built ? " built" : " release"));
        const DeveloperSettings settings = player_extras::settingsFrom(c.file, c.built);
        EXPECT_EQ(settings.freePurchases, c.freePurchases);
        EXPECT_EQ(settings.testSetUp, c.testSetUp);
    }
    const DeveloperSettings none = readDeveloperSettings(nullptr, true);
    EXPECT_FALSE(none.freePurchases || none.testSetUp);
}

TEST(DeveloperSettingsTest, NewConfigFileHasBothKeysOff) {
    const player_extras::ConfigFolder folder("new");
    AppConfig config;
    ASSERT_TRUE(config.load(folder.path()));
    ASSERT_TRUE(config.tree().has("developerFreePurchases"));
    ASSERT_TRUE(config.tree().has("developerTestSetUp"));
    EXPECT_EQ(config.getInt("developerFreePurchases"), 0);
    EXPECT_EQ(config.getInt("developerTestSetUp"), 0);
}

TEST_F(PlayerExtrasTest, FreePurchasesOnlyWithTheSettingAndOutsideAMatch) {
    struct Case {
        const char* name;
        const char* file;
        bool built;
        int32_t networkGameMode;
        bool free;
    };
    const Case cases[] = {
        {"off", R"({"developerFreePurchases": 0})", true, 0, false},
        {"on", R"({"developerFreePurchases": 1})", true, 0, true},
        {"on in a match", R"({"developerFreePurchases": 1})", true, 2, false},
        {"release build", R"({"developerFreePurchases": 1})", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g().developerFreePurchases = player_extras::settingsFrom(c.file, c.built).freePurchases;
        g().networkGameMode = c.networkGameMode;
        // At a load and at a match start alike.
        for (bool atLoad : {true, false}) {
            SCOPED_TRACE(atLoad ? "load" : "match start");
            if (atLoad) {
                player->load();
            } else {
                GameCurrency::freePurchases = !c.free;
                g().testNameMode = !c.free;
                applyFreePurchaseSwitch();
            }
            GameCurrency::setAmount("crystals", 10, -1);
            EXPECT_EQ(g().testNameMode, c.free);
            EXPECT_EQ(GameCurrency::spendAmount("crystals", 50, -1), c.free);
            EXPECT_TRUE(GameCurrency::spendAmount("crystals", 4, -1));
            EXPECT_EQ(GameCurrency::getAmount("crystals", -1), c.free ? 10 : 6);
        }
    }
}

TEST_F(PlayerExtrasTest, StartUpCopiesThisBuildsSettingsIntoTheGameWideState) {
    g().developerFreePurchases = true;
    g().developerTestSetUp = true;
    // No platform plug-in in this test: nothing to read, both off.
    loadDeveloperSettings();
    EXPECT_FALSE(g().developerFreePurchases);
    EXPECT_FALSE(g().developerTestSetUp);
}

// --- The test set-up ------------------------------------------------------------------

TEST_F(PlayerExtrasTest, TestSetUpRaisesTheProfileAndBeginsNewGamePlus) {
    g().developerTestSetUp = true;
    seedLocalRandom(11);
    const int32_t syncDraws = syncRandomDrawCount();
    DataManager::eraseAll();
    EXPECT_FALSE(player->load());
    EXPECT_EQ(syncRandomDrawCount(), syncDraws);

    EXPECT_EQ(GameCurrency::getAmount("crystals", -1), 150);
    struct HeroCase {
        int32_t type;
        int32_t level;
    };
    const HeroCase heroes[] = {{0, 45}, {2, 20}, {1, 10}};
    ASSERT_EQ(g().heroList.size(), std::size(heroes));
    for (size_t i = 0; i < std::size(heroes); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g().heroList[i]->type, heroes[i].type);
        EXPECT_EQ(g().heroList[i]->level, heroes[i].level);
        EXPECT_EQ(g().heroList[i]->heroId, static_cast<int32_t>(i) + 1);
    }

    MapLandData* castle = land(6000);
    std::set<int32_t> towerSlots;
    for (size_t i = 0; i < castle->buildings.size(); ++i) {
        const BuildingData* b = castle->buildingAt(static_cast<int32_t>(i));
        ASSERT_TRUE(b);
        SCOPED_TRACE(b->type);
        if (b->isTowerRecord()) {
            EXPECT_GE(b->type, 2003);
            EXPECT_LE(b->type, 2005);
            EXPECT_EQ(b->level, std::min(3, b->maxLevel));
            towerSlots.insert(b->buildingIndex);
        } else {
            EXPECT_EQ(b->level, std::min(7, b->maxLevel));
            EXPECT_GT(b->level, 1);
        }
    }
    EXPECT_EQ(towerSlots, (std::set<int32_t>{0, 1, 2, 3}));

    for (int step = 0; step < Player::kTutorialStepCount; ++step) EXPECT_TRUE(isTutorialStepComplete(step)) << step;
    for (int32_t id = GameGlobals::kFirstUnitId; id <= GameGlobals::kLastUnitId; ++id) {
        const SVData* unit = getDataById(id);
        if (unit->ownerTeam != g().playerTeam) EXPECT_EQ(unit->unlocked, 2) << id;
    }
    EXPECT_EQ(g().newGamePlusCount, 1);
}

TEST_F(PlayerExtrasTest, NewProfileWithoutTheSettingGetsNoTestSetUp) {
    DataManager::eraseAll();
    EXPECT_FALSE(player->load());
    EXPECT_EQ(g().heroList.size(), 1u);
    EXPECT_EQ(g().newGamePlusCount, 0);
    EXPECT_EQ(GameCurrency::getAmount("crystals", -1), 0);
}

// --- Map lands --------------------------------------------------------------------------

TEST_F(PlayerExtrasTest, LandCountsSkipHiddenLandsAndCountHeldOnes) {
    hideAllLands();
    showLand(6000, MapLandData::kCastle, 0, 1);
    showLand(6001, MapLandData::kEnemyKeep, 0, -1);
    showLand(6002, MapLandData::kOutpost, 2, 2);
    showLand(6003, MapLandData::kOutpost, 1, -1);
    showLand(6004, MapLandData::kOutpost, 0, 0);
    showLand(6005, MapLandData::kOutpost, 1, 0);
    land(6005)->isHidden = true;
    showLand(6006, MapLandData::kOutpost, 3, 0);
    // An outpost not held may be under attack, but it does not count.
    EXPECT_EQ(player->countOutposts(), 4);
    EXPECT_EQ(player->countHeldOutposts(), 3);
    EXPECT_FLOAT_EQ(player->getConquestRatio(), 3.0f / 5.0f);
    EXPECT_EQ(player->countLandsUnderAttack(false), 2);
    EXPECT_EQ(player->countLandsUnderAttack(true), 3);

    // The keep held: its share counts and the castle, in the endless phase, does not.
    land(6001)->daysHeld = 1;
    EXPECT_FLOAT_EQ(player->getConquestRatio(), 4.0f / 5.0f);
    EXPECT_EQ(player->countLandsUnderAttack(true), 2);

    land(6000)->underAttack = -1;
    land(6001)->daysHeld = 0;
    EXPECT_EQ(player->countLandsUnderAttack(true), 2);
}

TEST_F(PlayerExtrasTest, NoOutpostOrKeepGivesRatioZeroAndNoPick) {
    hideAllLands();
    showLand(6000, MapLandData::kCastle, 5, -1);
    EXPECT_EQ(player->getConquestRatio(), 0.0f);
    EXPECT_EQ(player->getRandomHeldOutpost(), nullptr);
    EXPECT_EQ(player->getRandomAttackedOutpost(0), nullptr);
    showLand(6002, MapLandData::kOutpost, 0, 3);
    EXPECT_EQ(player->getConquestRatio(), 0.0f);
    EXPECT_EQ(player->getRandomHeldOutpost(), nullptr);
}

TEST_F(PlayerExtrasTest, RandomPicksDrawOnlyHeldShownOutpostsFromTheLocalStream) {
    hideAllLands();
    showLand(6002, MapLandData::kOutpost, 1, 2);
    showLand(6003, MapLandData::kOutpost, 1, -1);
    showLand(6004, MapLandData::kOutpost, 0, 5);
    showLand(6007, MapLandData::kOutpost, 4, 0);
    showLand(6008, MapLandData::kEnemyKeep, 4, 3);
    seedLocalRandom(5);
    const int32_t syncDraws = syncRandomDrawCount();
    std::set<int32_t> held;
    std::set<int32_t> attacked;
    for (int i = 0; i < 60; ++i) {
        held.insert(player->getRandomHeldOutpost()->type);
        attacked.insert(player->getRandomAttackedOutpost(0)->type);
        EXPECT_EQ(player->getRandomAttackedOutpost(1)->type, 6002);
    }
    EXPECT_EQ(held, (std::set<int32_t>{6002, 6003, 6007}));
    EXPECT_EQ(attacked, (std::set<int32_t>{6002, 6007}));
    EXPECT_EQ(player->getRandomAttackedOutpost(3), nullptr);
    EXPECT_EQ(syncRandomDrawCount(), syncDraws);

    // The same seed, the same picks.
    seedLocalRandom(5);
    const int32_t first = player->getRandomHeldOutpost()->type;
    seedLocalRandom(5);
    EXPECT_EQ(player->getRandomHeldOutpost()->type, first);
}

TEST_F(PlayerExtrasTest, DataUnlockedByTheRecordOrByFreePurchases) {
    SVData* unit = getDataById(1000);
    struct Case {
        int32_t unlocked;
        bool free;
        bool expected;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, false, true}, Case{0, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.unlocked << " " << c.free);
        unit->unlocked = c.unlocked;
        g().testNameMode = c.free;
        EXPECT_EQ(player->isDataUnlocked(1000), c.expected);
    }
    g().testNameMode = false;
    EXPECT_FALSE(player->isDataUnlocked(999));
}

}  // namespace
}  // namespace keld
