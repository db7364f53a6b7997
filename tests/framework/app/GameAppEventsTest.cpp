// GameApplication's set-up and service events with recording doubles:
// construction and destruction, the screens of states -100 and 5981, the
// match events and their messages, redeemed rewards, the store's restore
// events, first-boot statistics and the rating request.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Analytics.h"
#include "engine/app/Store.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/ui/windows/TopLayer.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/app/GameApplication.h"
#include "framework/levels/GameLevel.h"
#include "framework/profile/GamePlayer.h"
#include "support/ServiceDoubles.h"
#include "tests/framework/app/GameAppTestSupport.h"

namespace keld {
namespace {

using test::GameAppLayer;

// Keeps the rewards it is handed; answers from `answers` by name.
class EventsTestApplication : public GameApplication {
public:
    std::vector<std::string> rewards;
    std::map<std::string, bool> answers;
    GameAppLayer* top = nullptr;

    bool applyRedeemReward(const std::string& name, const Data& reward) override {
        rewards.push_back(name + "=" + reward.text());
        return answers[name];
    }
    LayerSlot* createTopLayer() override { return top; }
};

// A lockstep that has found a sync error (turn 12).
struct EventsTestSyncError : ILockstep {
    EventsTestSyncError() { syncErrorTurn_ = 12; }
    void resetLockstep() override {}
};

// The recording top layer that also keeps the confirmation's functor.
class EventsTestTopLayer : public test::RecordingTopLayer {
public:
    std::unique_ptr<GenericFunctor> confirmed;
    Object* showConfirm(const std::string& text, const GenericFunctor& onConfirm, int mode) override {
        confirmed = onConfirm.clone();
        return RecordingTopLayer::showConfirm(text, onConfirm, mode);
    }
};

class GameAppEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetGameAppState();
        setFrameRate(30.0f);
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<test::CountingSaveIO>(&writes));
        DataManager::eraseAll();
        Profile::deviceFacts().appVersion = "2.1";
        network = new test::RecordingGameNetwork;
        IGameNetwork::setInstance(network);
        networking = new test::RecordingNetworking;
        INetworking::setInstance(networking);
        store = new test::RecordingStore;
        IStore::setInstance(store);
        analytics = new test::RecordingAnalytics;
        IAnalytics::setInstance(analytics);
        app = new EventsTestApplication();
        app->top = &top;
    }
    void TearDown() override {
        test::resetGameAppState();
        Profile::setSingleton(nullptr);
        Profile::setName("");
        IStore::resetInstance();
        IAnalytics::resetInstance();
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        Profile::deviceFacts() = ProfileDeviceFacts();
        deleteDeferredObjects();
    }
    void dispatch(EventDispatcher* source, int type, const char* key = nullptr, int value = 0,
                  const char* textKey = nullptr, const std::string& text = {}) {
        DataEvent event(type);
        if (key) event.setInt(key, value);
        if (textKey) event.setString(textKey, text);
        source->dispatch(event);
    }
    void useProfile() {
        Profile::setSingleton(new Profile());
        Profile::setName("ann");
        writes = 0;
    }

    int writes = 0;
    test::RecordingGameNetwork* network = nullptr;
    test::RecordingNetworking* networking = nullptr;
    test::RecordingStore* store = nullptr;
    test::RecordingAnalytics* analytics = nullptr;
    EventsTestApplication* app = nullptr;
    GameAppLayer top{"top"};
    EventsTestTopLayer messages;
    test::TopLayerScope messageScope{&messages};
};

TEST_F(GameAppEventsTest, ConstructionListensBindsAndSeedsDestructionUndoesIt) {
    struct Source {
        EventDispatcher* dispatcher;
        std::vector<int> ids;
    };
    const Source sources[] = {
        {network, {288, 289, 290, 291, 292, 286, 293}},
        {networking, {4326, 4325}},
        {store, {1233, 1236, 1237}},
    };
    for (const Source& s : sources) {
        for (int id : s.ids) EXPECT_TRUE(s.dispatcher->hasEventListener(id)) << id;
    }
    EXPECT_NE(app->actionController(), nullptr);
    EXPECT_EQ(lockstep().lockstepApplication(), app->actionController());
    EXPECT_NE(getLocalRandomSeed(), 0);
    EXPECT_EQ(getRandomSeed(), getLocalRandomSeed());
    EXPECT_EQ(app->connectionBuffer, 10.0f);
    EXPECT_EQ(app->crossfadeMusic, 1);
    EXPECT_EQ(app->gameSetUp, 0);

    new GameLevel(3);
    GameAchievement::registerAchievement(new GameAchievement(5));
    delete app;
    app = nullptr;
    for (const Source& s : sources) {
        for (int id : s.ids) EXPECT_FALSE(s.dispatcher->hasEventListener(id)) << id;
    }
    EXPECT_EQ(lockstep().lockstepApplication(), nullptr);
    EXPECT_TRUE(GameLevel::allLevels().empty());
    EXPECT_TRUE(GameAchievement::registered().empty());
}

TEST_F(GameAppEventsTest, TheDefaultStateShowsTheOpeningLoadingWindowThenTheMainMenu) {
    test::RecordingGameScreens screens;
    test::GameScreensScope scope(&screens);
    ASSERT_TRUE(app->setState(KeldApplication::DEFAULT_STATE));
    EXPECT_EQ(app->topLayer(), &top);
    ASSERT_NE(screens.loading, nullptr);
    EXPECT_EQ(top.blockingWindow, static_cast<void*>(screens.loading));
    EXPECT_EQ(app->sceneLayer2D(), nullptr);
    EXPECT_EQ(app->sceneLayer3D(), nullptr);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"openingLoading"}));

    app->setUpGame();
    EXPECT_EQ(app->gameSetUp, 1);
    ASSERT_NE(Profile::current(), nullptr);
    EXPECT_NE(dynamic_cast<GamePlayer*>(Profile::current()), nullptr);
    // Asked again (the game sets itself up as it is made, and the loading
    // window asks too): one profile, one set-up.
    const Profile* made = Profile::current();
    app->setUpGame();
    EXPECT_EQ(Profile::current(), made);
    ASSERT_TRUE(app->setState(GameApplication::OPTIONS_STATE));
    EXPECT_EQ(app->sceneLayer2D(), &screens.options);
    EXPECT_EQ(app->sceneLayer3D(), nullptr);
    ASSERT_TRUE(app->setState(KeldApplication::DEFAULT_STATE));
    EXPECT_EQ(app->sceneLayer2D(), &screens.mainMenu);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"openingLoading", "options", "mainMenu"}));
}

TEST_F(GameAppEventsTest, TheFrameworksOwnTopLayerIsANewTopLayer) {
    LayerSlot* made = app->GameApplication::createTopLayer();
    auto* top = dynamic_cast<TopLayer*>(made);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->destroyWhenReplaced());
    top->destroy();
}

TEST_F(GameAppEventsTest, AMatchStartFixesTheRateAndItsEndRestoresTheBase) {
    setFrameRate(60.0f);
    setBaseFrameRate(60.0f);
    app->connectionBuffer = 3.0f;
    dispatch(network, IGameNetwork::GAME_NETWORK_MATCH_BEGAN);
    EXPECT_EQ(app->connectionBuffer, 10.0f);
    EXPECT_EQ(app->getState(), GameApplication::BATTLE_STATE);
    EXPECT_EQ(frameRate(), 30.0f);
    app->connectionBuffer = 3.0f;
    dispatch(network, IGameNetwork::GAME_NETWORK_MATCH_ENDED, "reason", 7);
    EXPECT_EQ(app->connectionBuffer, 10.0f);
    EXPECT_EQ(frameRate(), 60.0f);
}

TEST_F(GameAppEventsTest, AnInvitationIsAcceptedSixTenthsOfASecondLater) {
    dispatch(network, IGameNetwork::GAME_NETWORK_INVITE_RECEIVED);
    for (int f = 0; f < 17; ++f) app->runFrame();
    EXPECT_EQ(network->count("acceptInvite"), 0);
    app->runFrame();
    app->runFrame();
    EXPECT_EQ(network->count("acceptInvite"), 1);
}

TEST_F(GameAppEventsTest, MatchEndMessagesByReason) {
    struct Row {
        int reason;
        bool syncError;
        bool busy;
        std::vector<std::string> shown;
    };
    const std::string outOfSync = "message The game is out of sync with other players and had to be disconnected. -1 2.0";
    const std::string networkError = "message The game has ended due to a network error. -1 2.0";
    const Row rows[] = {
        {2250, false, false, {outOfSync}},
        {2251, false, false, {networkError}},
        {50, false, false, {networkError}},
        {46, false, false, {"message The connection timed out. -1 2.0"}},
        {7, false, false, {}},
        {2251, true, false, {outOfSync}},
        {46, false, true, {}},
    };
    for (const Row& row : rows) {
        messages.calls.clear();
        EventsTestSyncError syncError;
        if (row.syncError) setLockstep(&syncError);
        top.blocking = row.busy;
        app->setTopLayer(row.busy ? &top : nullptr);
        app->connectionBuffer = 1.0f;
        dispatch(network, IGameNetwork::GAME_NETWORK_MATCH_ENDED, "reason", row.reason);
        EXPECT_EQ(messages.calls, row.shown) << row.reason;
        EXPECT_EQ(app->connectionBuffer, 10.0f);
        setLockstep(nullptr);
        app->setTopLayer(nullptr);
        top.blocking = false;
    }
}

TEST_F(GameAppEventsTest, APlayerLeavingIsAnnouncedUnlessOutOfSync) {
    dispatch(network, IGameNetwork::GAME_NETWORK_PLAYER_LEFT, nullptr, 0, "name", "Bo");
    EXPECT_EQ(messages.calls, (std::vector<std::string>{"message Bo has disconnected. -1 2.0"}));
    messages.calls.clear();
    EventsTestSyncError syncError;
    setLockstep(&syncError);
    app->connectionBuffer = 1.0f;
    dispatch(network, IGameNetwork::GAME_NETWORK_PLAYER_LEFT, nullptr, 0, "name", "Bo");
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_EQ(app->connectionBuffer, 10.0f);
    setLockstep(nullptr);
}

TEST_F(GameAppEventsTest, RestoringPurchasesShowsItsOutcome) {
    dispatch(store, IStore::RESTORE_PURCHASES_FINISHED_EVENT);
    dispatch(store, IStore::RESTORE_PURCHASES_FAILED_EVENT, nullptr, 0, "error", "");
    dispatch(store, IStore::RESTORE_PURCHASES_FAILED_EVENT, nullptr, 0, "error", "x");
    EXPECT_EQ(messages.calls, (std::vector<std::string>{
                                  "prompt IAP.purchaseComplete",
                                  "alert Purchases failed to restore! Make sure you are on the correct iTunes "
                                  "account and have an internet connection.",
                                  "alert Error: x",
                              }));
}

TEST_F(GameAppEventsTest, RedeemedRewardsGoToTheGameInNameOrder) {
    useProfile();
    struct Row {
        const char* what;
        bool withChildren;
        std::map<std::string, bool> answers;
        std::vector<std::string> rewards;
        int saves;
    };
    const Row rows[] = {
        {"one applied", true, {{"a", false}, {"b", true}}, {"a=1", "b=2"}, 1},
        {"none applied", true, {}, {"a=1", "b=2"}, 0},
        {"no children", false, {{"a", true}}, {}, 0},
    };
    for (const Row& row : rows) {
        Data& reply = networking->data();
        reply.clear();
        Data& rewards = reply.child("redeem").child("data");
        if (row.withChildren) {
            rewards.child("b").setText("2");
            rewards.child("a").setText("1");
        }
        app->rewards.clear();
        app->answers = row.answers;
        writes = 0;
        dispatch(networking, INetworking::REDEEM_SUCCESS);
        EXPECT_EQ(app->rewards, row.rewards) << row.what;
        EXPECT_EQ(writes, row.saves) << row.what;
    }
}

TEST_F(GameAppEventsTest, TheFirstSuspendReportsTheFirstBootOnce) {
    ASSERT_TRUE(app->isFirstStart());
    useProfile();
    Profile::current()->playTime = 75.8f;
    for (int i = 0; i < 2; ++i) {
        Profile::current()->lastTimeChecked = 99;
        app->suspend();
        app->afterSuspend();
        app->resume();
        EXPECT_EQ(Profile::current()->lastTimeChecked, 0);
    }
    EXPECT_EQ(analytics->calls, (std::vector<std::string>{"logEvent First Boot Up Playtime (Seconds)=75"}));
    EXPECT_FALSE(app->isFirstStart());
}

TEST_F(GameAppEventsTest, TheRatingRequestAsksOncePerVersion) {
    useProfile();
    GameApplication::storeAppId = 4711;
    requestRatingPrompt("");
    EXPECT_EQ(messages.calls, (std::vector<std::string>{
                                  "confirm We hope you're enjoying the game! If so, please let people know what "
                                  "you think with a 5-star rating!",
                              }));
    EXPECT_EQ(analytics->calls, (std::vector<std::string>{"logEvent App Review Prompt Version=2.1"}));
    EXPECT_EQ(Profile::current()->reviewPromptShown, "2.1");
    ASSERT_NE(messages.confirmed, nullptr);
    Event confirm(5600);
    messages.confirmed->call(&confirm);
    EXPECT_EQ(store->calls, (std::vector<std::string>{"requestReview", "requestReview"}));
    EXPECT_EQ(networking->calls, (std::vector<std::string>{"openRatePage 4711"}));
    EXPECT_EQ(analytics->calls.back(), "logEvent App Review Version=2.1");

    messages.calls.clear();
    store->calls.clear();
    requestRatingPrompt("");
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_TRUE(store->calls.empty());
}

TEST_F(GameAppEventsTest, ThePlatformsOwnRatingRequestNeedsNoConfirmation) {
    useProfile();
    store->reviewAvailable = true;
    requestRatingPrompt("Rate us");
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_EQ(store->calls, (std::vector<std::string>{"requestReview"}));
    EXPECT_EQ(analytics->calls, (std::vector<std::string>{"logEvent App Review Prompt Version=2.1"}));
}

}  // namespace
}  // namespace keld
