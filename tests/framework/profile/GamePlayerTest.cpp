// The framework's player: the keys a save writes (in one store write), what a
// load restores or resets, numbers from the store read without overflow, the
// currency operations' single store write, tutorial steps in and out of a
// match, the sign-in report and the dictionary bindings.
#include "framework/profile/GamePlayer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Functor.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/currency/GameCurrency.h"
#include "framework/levels/GameLevel.h"
#include "support/LogCapture.h"
#include "support/ServiceDoubles.h"

namespace keld {
namespace {

const char* const kPlayerTestSection = "Keld.Player.ann";

int64_t playerTestClock() { return 1700000000; }

std::vector<float>& playerTestPauses() {
    static std::vector<float> pauses;
    return pauses;
}

void playerTestPause(float seconds) { playerTestPauses().push_back(seconds); }

// A level whose saved text is fixed; records what a load gives it.
struct PlayerTestLevel : GameLevel {
    PlayerTestLevel(int32_t levelType, std::string text) : GameLevel(levelType), savedText(std::move(text)) {}
    std::string serializeProperties() const override { return savedText; }
    void deserializeProperties(std::string_view packed) override { loaded.emplace_back(packed); }
    bool isSavedTextIntact(std::string_view) const override { return true; }
    std::string savedText;
    std::vector<std::string> loaded;
};

struct PlayerPropertyRecorder : ReferenceObject {
    void hear(int32_t value) { heard.push_back(value); }
    std::vector<int32_t> heard;
};

class GamePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<test::CountingSaveIO>(&writes));
        DataManager::eraseAll();
        Profile::setClock(&playerTestClock);
        Profile::deviceFacts() = ProfileDeviceFacts();
        Profile::deviceFacts().deviceId = "dev-";
        GamePlayer::setSignInPause(&playerTestPause);
        playerTestPauses().clear();
        network = new test::RecordingGameNetwork;
        IGameNetwork::setInstance(network);
        cloud = new test::RecordingCloud;
        ICloud::setInstance(cloud);

        GameCurrency::resetModule();
        GameCurrency::create("skillPoints", "Skill points", "currency", "skill", 0, 0)->group = 0;
        GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0)->group = 10;
        GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0)->group = 9;
        GameAchievement::destroyAll();
        first = new GameAchievement(1);
        first->idName = "FIRST";
        GameAchievement::registerAchievement(first);
        GameAchievement::registerAchievement(new GameAchievement(12908));
        GameLevel::destroyAll();
        for (const char* text : {"", "x", ""})
            levels.push_back(new PlayerTestLevel(static_cast<int32_t>(levels.size()), text));

        player = new GamePlayer;
        player->bindTutorialFlags(3);
        Profile::setSingleton(player);
        Profile::setName("ann");  // loads nothing, saves the new player
        first->unlocked = 1;
        GamePlayer::vsData() = {{3, 7}};
        network->calls.clear();
        cloud->calls.clear();
        writes = 0;
    }
    void TearDown() override {
        Profile::setSingleton(nullptr);
        Profile::setName("");
        GamePlayer::vsData().clear();
        GamePlayer::dictionaryRegistry().clear();
        GamePlayer::setSignInPause(nullptr);
        GameAchievement::destroyAll();
        GameLevel::destroyAll();
        GameCurrency::resetModule();
        deleteDeferredObjects();
        IGameNetwork::resetInstance();
        ICloud::resetInstance();
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        Profile::setClock(nullptr);
        Profile::deviceFacts() = ProfileDeviceFacts();
    }

    static std::map<std::string, std::string> section() {
        std::map<std::string, std::string> values;
        for (const std::string& key : DataManager::getKeys(kPlayerTestSection))
            values[key] = DataManager::getValue(key, kPlayerTestSection);
        return values;
    }
    static GameCurrency& currency(const char* name) { return *GameCurrency::findCurrency(name); }
    static void eraseSection() {
        DataManager::setSection(kPlayerTestSection);
        DataManager::eraseSection("", true);
    }

    int writes = 0;
    test::RecordingGameNetwork* network = nullptr;
    test::RecordingCloud* cloud = nullptr;
    GameAchievement* first = nullptr;
    std::vector<PlayerTestLevel*> levels;
    GamePlayer* player = nullptr;
};

TEST_F(GamePlayerTest, SaveWritesEveryKeyInOneStoreWrite) {
    eraseSection();
    currency("crystals").ownLow = 5;
    currency("crystals").ownChunks = 1;
    writes = 0;
    ASSERT_TRUE(player->save());
    EXPECT_EQ(writes, 1);
    const std::map<std::string, std::string> expected = {
        {"achievement1", "1"},
        {"achievement12908", "0"},
        {"currencycrystals", "5"},
        {"currencycrystals.loops", "1"},
        {"currencygold", "0"},
        {"currencygold.loops", "0"},
        {"currencyskillPoints", "0"},
        {"currencyskillPoints.loops", "0"},
        {"data", player->serializeProperties()},
        {"level1", "x"},
        {"vsData", packStringMap({{"3", "7"}})},
    };
    EXPECT_EQ(section(), expected);

    // An empty vsData leaves the stored one alone.
    GamePlayer::vsData().clear();
    player->save();
    EXPECT_EQ(section()["vsData"], packStringMap({{"3", "7"}}));
}

TEST_F(GamePlayerTest, TheGuestSavesNothing) {
    Profile::setName("");
    writes = 0;
    const std::vector<std::string> before = DataManager::getKeys(Profile::kGuestSection);
    EXPECT_FALSE(player->save());
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(DataManager::getKeys(Profile::kGuestSection), before);
}

TEST_F(GamePlayerTest, LoadWithoutDataStartsFromNothing) {
    PlayerPropertyRecorder played;
    levels[0]->addPropertyListener("played", SpecificFunctor<PlayerPropertyRecorder, int32_t>(
                                                 &played, &PlayerPropertyRecorder::hear));
    levels[0]->played = 4;  // written behind the property's back: the reset tells
    currency("crystals").ownLow = 5;
    currency("crystals").ownChunks = 3;
    currency("gold").ownLow = 7;
    player->playerId = "someone else";
    eraseSection();

    EXPECT_FALSE(player->load());
    for (const char* name : {"skillPoints", "gold", "crystals"}) {
        EXPECT_EQ(currency(name).ownLow, 0) << name;
        EXPECT_EQ(currency(name).ownChunks, 0) << name << ": no billions inherited";
    }
    for (const auto& [id, a] : GameAchievement::registered()) EXPECT_EQ(a->unlocked, 0) << id;
    EXPECT_TRUE(GamePlayer::vsData().empty());
    EXPECT_EQ(levels[0]->played, 0) << "a level starts from its defaults";
    EXPECT_EQ(played.heard, (std::vector<int32_t>{0}));
    EXPECT_EQ(player->playerId, "dev-1700000000");
    EXPECT_EQ(cloud->calls, (std::vector<std::string>{"setAutoUpload 0", "setAutoDownload 0"}));
}

TEST_F(GamePlayerTest, LoadRestoresTheSave) {
    currency("crystals").ownLow = 5;
    currency("crystals").ownChunks = 1;
    currency("gold").ownLow = 7;
    player->iCloudAutomatic = 1;
    player->playerId = "ann-1";
    player->completeTutorialStep(1);
    player->save();

    currency("crystals").ownLow = 0;
    currency("crystals").ownChunks = 0;
    currency("gold").ownLow = 0;
    first->unlocked = 0;
    GamePlayer::vsData().clear();
    player->iCloudAutomatic = 0;
    player->setIntProperty("tutorial1", 0);
    cloud->calls.clear();
    writes = 0;

    EXPECT_TRUE(player->load());
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(currency("crystals").ownCounter(), 5 + 2147483647LL);
    EXPECT_EQ(currency("gold").ownLow, 7);
    EXPECT_EQ(first->unlocked, 1);
    EXPECT_EQ(GameAchievement::findRegistered(12908)->unlocked, 0);
    EXPECT_EQ(levels[1]->loaded, (std::vector<std::string>{"x"}));
    EXPECT_TRUE(levels[0]->loaded.empty());
    EXPECT_EQ(GamePlayer::vsData(), (std::map<int32_t, int32_t>{{3, 7}}));
    EXPECT_EQ(player->playerId, "ann-1");
    EXPECT_TRUE(player->isTutorialStepComplete(1));
    EXPECT_EQ(cloud->calls, (std::vector<std::string>{"setAutoUpload 1", "setAutoDownload 1"}));
}

// The profiles' extensions take part in the player's load as in every
// profile's: after the sound settings, before the graphics options (the
// stored settings' check reads the section the load read).
struct LoadStepRecorder : ProfileExtension {
    std::vector<std::string> steps;
    void applySoundSettings(Profile&) override { steps.push_back("sound"); }
    void afterLoad(Profile& profile) override { steps.push_back("afterLoad " + Profile::currentPlayerName()); }
    void applyGraphicsOptions(Profile&) override { steps.push_back("graphics"); }
};

TEST_F(GamePlayerTest, TheExtensionsLoadStepsRunInTheLoad) {
    player->save();
    LoadStepRecorder recorder;
    Profile::addExtension(&recorder);
    EXPECT_TRUE(player->load());
    Profile::removeExtension(&recorder);
    EXPECT_EQ(recorder.steps, (std::vector<std::string>{"sound", "afterLoad ann", "graphics"}));
}

// Switching to a player without a save: nothing of the last player shows, and
// nothing of it reaches the new player's section; the last player keeps all.
TEST_F(GamePlayerTest, ANewPlayerStartsFromTheDefaultsNotTheLastPlayersProgress) {
    auto* level = new GameLevel(3);  // a level that saves its own properties
    level->setIntProperty("completed", 1);
    level->setFloatProperty("highScore", 90.0f);
    player->setIntProperty("musicEnabled", 0);
    player->completeTutorialStep(1);
    player->addCurrency("gold", 500);
    ASSERT_EQ(first->unlocked, 1);
    ASSERT_TRUE(player->save());
    const std::map<std::string, std::string> annSection = section();

    Profile::setName("bea");
    EXPECT_EQ(player->musicEnabled, 1);
    EXPECT_FALSE(player->isTutorialStepComplete(1));
    EXPECT_EQ(currency("gold").ownCounter(), 0);
    EXPECT_EQ(first->unlocked, 0);
    EXPECT_EQ(level->completed, 0);
    EXPECT_EQ(level->highScore, 0.0f);
    EXPECT_TRUE(GamePlayer::vsData().empty());

    ASSERT_TRUE(player->save());
    const char* const bea = "Keld.Player.bea";
    const std::map<std::string, std::string> beaData = unpackStringMap(DataManager::getValue("data", bea));
    EXPECT_EQ(beaData.at("musicEnabled"), "1");
    EXPECT_EQ(beaData.at("tutorial1"), "0");
    EXPECT_EQ(DataManager::getValue("currencygold", bea), "0");
    EXPECT_EQ(DataManager::getValue("achievement1", bea), "0");
    const std::map<std::string, std::string> beaLevel = unpackStringMap(DataManager::getValue("level3", bea));
    EXPECT_EQ(beaLevel.at("completed"), "0");
    EXPECT_EQ(beaLevel.at("highScore"), "0");
    EXPECT_EQ(DataManager::getValue("vsData", bea), "");

    Profile::setName("ann");
    EXPECT_EQ(section(), annSection);
    EXPECT_EQ(player->musicEnabled, 0);
    EXPECT_TRUE(player->isTutorialStepComplete(1));
    EXPECT_EQ(currency("gold").ownCounter(), 500);
    EXPECT_EQ(first->unlocked, 1);
    EXPECT_EQ(level->completed, 1);
    EXPECT_EQ(level->highScore, 90.0f);
    EXPECT_EQ(GamePlayer::vsData(), (std::map<int32_t, int32_t>{{3, 7}}));
}

// A "data" value that does not unpack is kept aside; the player's counters,
// achievements and levels, saved under keys of their own, still load.
TEST_F(GamePlayerTest, DamagedDataIsKeptAsideAndTheRestStillLoads) {
    player->setIntProperty("musicEnabled", 0);
    currency("gold").ownLow = 7;
    ASSERT_TRUE(player->save());
    const std::string damaged = DataManager::getValue("data", kPlayerTestSection).substr(0, 9);
    DataManager::setValue("data", damaged, kPlayerTestSection);
    currency("gold").ownLow = 0;

    test::LogCapture log;
    EXPECT_FALSE(player->load());
    EXPECT_EQ(player->musicEnabled, 1);
    EXPECT_EQ(currency("gold").ownLow, 7);
    EXPECT_EQ(first->unlocked, 1);
    EXPECT_EQ(GamePlayer::vsData(), (std::map<int32_t, int32_t>{{3, 7}}));
    EXPECT_EQ(log.matching(kPlayerTestSection).size(), 1u);
    EXPECT_EQ(section()["data.damaged"], damaged);
    ASSERT_TRUE(player->save());
    EXPECT_EQ(section()["data.damaged"], damaged);
}

// A level's value gets the same check: a damaged one is kept aside and read
// as nothing, the other levels and "data" still load.
TEST_F(GamePlayerTest, ADamagedLevelValueIsKeptAsideAndReadAsNothing) {
    auto* level = new GameLevel(3);
    auto* other = new GameLevel(4);
    level->setIntProperty("completed", 1);
    other->setIntProperty("completed", 1);
    player->setIntProperty("musicEnabled", 0);
    ASSERT_TRUE(player->save());
    const std::string whole = DataManager::getValue("level3", kPlayerTestSection);
    ASSERT_FALSE(whole.empty());
    const std::string damaged = whole.substr(0, whole.size() / 2);
    DataManager::setValue("level3", damaged, kPlayerTestSection);

    test::LogCapture log;
    EXPECT_TRUE(player->load());
    EXPECT_EQ(level->completed, 0);
    EXPECT_EQ(other->completed, 1);
    EXPECT_EQ(player->musicEnabled, 0);
    EXPECT_EQ(log.matching("level3").size(), 1u);
    EXPECT_EQ(section()["level3.damaged"], damaged);
    ASSERT_TRUE(player->save());
    EXPECT_EQ(section()["level3.damaged"], damaged);
}

TEST_F(GamePlayerTest, NumbersFromTheStoreReadAsAtoiWithoutOverflow) {
    struct Row {
        std::map<std::string, std::string> stored;
        std::map<int32_t, int32_t> loaded;
    };
    const Row rows[] = {
        {{{"x", "5"}, {"12abc", "2147483648"}}, {{0, 5}, {12, 2147483647}}},
        {{{"-0", "-2147483649"}, {" 4", "+3"}}, {{0, -2147483647 - 1}, {4, 3}}},
        {{{"99999999999", "z"}}, {{2147483647, 0}}},
    };
    for (const Row& row : rows) {
        DataManager::setValue("vsData", packStringMap(row.stored), kPlayerTestSection);
        DataManager::setValue("currencygold", "99999999999", kPlayerTestSection);
        DataManager::setValue("currencygold.loops", "-7x", kPlayerTestSection);
        DataManager::setValue("achievement1", "junk", kPlayerTestSection);
        ASSERT_TRUE(player->load());
        EXPECT_EQ(GamePlayer::vsData(), row.loaded);
        EXPECT_EQ(currency("gold").ownLow, 2147483647);
        EXPECT_EQ(currency("gold").ownChunks, -7);
        EXPECT_EQ(first->unlocked, 0);
    }
    // Damaged packing loads nothing.
    DataManager::setValue("vsData", "\x01garbage", kPlayerTestSection);
    ASSERT_TRUE(player->load());
    EXPECT_TRUE(GamePlayer::vsData().empty());
}

TEST_F(GamePlayerTest, CurrencyOperationsSaveEveryCounterInOneStoreWrite) {
    eraseSection();
    writes = 0;
    player->addCurrency("crystals", 50);
    EXPECT_EQ(currency("crystals").ownCounter(), 50);
    EXPECT_EQ(writes, 1);
    const std::map<std::string, std::string> counters = {
        {"currencycrystals", "50"}, {"currencycrystals.loops", "0"}, {"currencygold", "0"},
        {"currencygold.loops", "0"}, {"currencyskillPoints", "0"}, {"currencyskillPoints.loops", "0"},
    };
    EXPECT_EQ(section(), counters);

    eraseSection();
    writes = 0;
    EXPECT_FALSE(player->spendCurrency("crystals", 500));
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(section().empty());
    EXPECT_EQ(currency("crystals").ownCounter(), 50);

    GameCurrencyAmount price;
    price.setAmount("crystals", 20);
    EXPECT_TRUE(player->spend(&price));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(section()["currencycrystals"], "30");
    EXPECT_FALSE(player->spend(nullptr));

    EXPECT_TRUE(player->spendCurrency("crystals", 30));
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(section()["currencycrystals"], "0");

    // Inside an open batch the counters add no store write of their own.
    DataManager::beginBatch();
    player->addCurrency("gold", 1);
    EXPECT_EQ(writes, 2);
    DataManager::endBatch();
    EXPECT_EQ(writes, 3);
}

TEST_F(GamePlayerTest, ResettingAGroupZeroesOnlyItsCounters) {
    currency("crystals").ownLow = 5;
    currency("crystals").ownChunks = 1;
    currency("gold").ownLow = 7;
    player->resetCurrencyCounters(9);
    EXPECT_EQ(currency("crystals").ownLow, 0);
    EXPECT_EQ(currency("crystals").ownChunks, 0);
    EXPECT_EQ(currency("gold").ownLow, 7);

    // Groups select the keys written too.
    eraseSection();
    player->saveCurrencyCounters(10);
    EXPECT_EQ(section(), (std::map<std::string, std::string>{{"currencygold", "7"}, {"currencygold.loops", "0"}}));
}

TEST_F(GamePlayerTest, TutorialSteps) {
    EXPECT_TRUE(player->completeTutorialStep(1));
    EXPECT_FALSE(player->completeTutorialStep(1));
    EXPECT_FALSE(player->completeTutorialStep(5)) << "never bound";
    EXPECT_EQ(player->getIntProperty("tutorial1"), 1);

    network->inMatch = true;
    EXPECT_FALSE(player->completeTutorialStep(2));
    EXPECT_FALSE(player->isTutorialStepComplete(2));
    EXPECT_TRUE(player->completeTutorialStep(2, true));
    EXPECT_TRUE(player->isTutorialStepComplete(2));
}

TEST_F(GamePlayerTest, SignInReportsUnlockedAchievementsThenPauses) {
    struct Row {
        const char* what;
        bool supported, authenticated, pending, registered;
        std::vector<std::string> reports;
        size_t pauses;
    };
    const Row rows[] = {
        {"signed in", true, true, false, true, {"FIRST 100", "THIRD 100"}, 1},
        {"sign-in only pending", true, false, true, true, {}, 0},
        {"service unsupported", false, true, false, true, {}, 0},
        {"nothing registered", true, true, false, false, {}, 1},
    };
    for (const Row& row : rows) {
        GameAchievement::destroyAll();
        if (row.registered) {
            for (int32_t id : {30, 1, 12908}) {
                auto* a = new GameAchievement(id);
                a->idName = id == 1 ? "FIRST" : "THIRD";
                a->unlocked = id != 12908;
                GameAchievement::registerAchievement(a);
            }
        }
        network->supported = row.supported;
        network->authenticated = row.authenticated;
        network->guestOrPending = row.pending;
        network->calls.clear();
        playerTestPauses().clear();
        network->dispatchEvent(IGameNetwork::GAME_NETWORK_AUTHENTICATED);
        EXPECT_EQ(network->reports(), row.reports) << row.what;
        EXPECT_EQ(playerTestPauses().size(), row.pauses) << row.what;
        if (row.pauses) EXPECT_EQ(playerTestPauses()[0], 0.5f);
    }
}

TEST_F(GamePlayerTest, MarkingAnAchievementStoresItsFlag) {
    writes = 0;
    player->markAchievementUnlocked(77);
    EXPECT_EQ(section()["achievement77"], "1");
    EXPECT_GE(writes, 1);

    first->unlocked = 0;
    player->markAchievementUnlocked(1);
    EXPECT_EQ(first->unlocked, 1);
    EXPECT_EQ(network->reports(), (std::vector<std::string>{"FIRST 100"}));
}

TEST_F(GamePlayerTest, DictionaryEntriesBindAsSavedFlags) {
    GamePlayer::dictionaryRegistry()[5] = {1, 0};
    GamePlayer other;
    EXPECT_EQ(other.getIntProperty("dictionaryData5.viewed"), 1);
    other.setIntProperty("dictionaryData5.unlocked", 1);
    EXPECT_EQ(GamePlayer::dictionaryRegistry()[5].unlocked, 1);
    const auto saved = unpackStringMap(other.serializeProperties());
    EXPECT_EQ(saved.at("dictionaryData5.viewed"), "1");
    EXPECT_EQ(saved.at("dictionaryData5.unlocked"), "1");
}

}  // namespace
}  // namespace keld
