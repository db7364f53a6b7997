// The ads service: placements, timed ads, cooldowns on the clock, the
// start-up ad rule, the rewarded-video state, and the network's callbacks
// from another thread handed out by update on this one (the sound paused and
// resumed there, windows opened and closed through the top layer).
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Ads.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataManager.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/windows/TopLayer.h"
#include "engine/ui/windows/Window.h"
#include "support/ServiceDoubles.h"
#include "support/TestClock.h"
#include "support/UiTestSupport.h"

namespace keld::test {
namespace {

// What the network hooks were asked, and on which thread the sound hooks ran.
class RecordingAds : public IAds {
public:
    std::vector<std::string> calls;
    void showAd(int placementId, int kind) override {
        calls.push_back("showAd " + std::to_string(placementId) + " " + std::to_string(kind));
    }
    void setAdVisible(bool visible) override { calls.push_back(visible ? "visible" : "hidden"); }
    void retryAd() override { calls.push_back("retry"); }
    void prepareAd(const std::string& location) override { calls.push_back("prepare " + location); }
    void cancelAdRequest() override {
        calls.push_back("cancel");
        IAds::cancelAdRequest();
    }
};

// One line per event the service dispatched: the id and its values.
class AdsEventLog : public ReferenceObject {
public:
    void listen(IAds& ads) {
        ads.addEventListenerForAll(SpecificFunctor<AdsEventLog, Event*>(this, &AdsEventLog::hear));
    }
    std::vector<std::string> lines;

private:
    void hear(Event* event) {
        std::string line = std::to_string(event->type);
        if (const auto* data = dynamic_cast<const DataEvent*>(event)) {
            for (const auto& [key, value] : data->strings) line += " " + key + "=" + value;
            for (const auto& [key, value] : data->ints) line += " " + key + "=" + std::to_string(value);
        }
        lines.push_back(line);
    }
};

// The top layer's helpers, with the window-sound mutes recorded.
class AdsTopLayer : public RecordingTopLayer {
public:
    void muteWindowSounds() override { calls.push_back("mute"); }
    void unmuteWindowSounds() override { calls.push_back("unmute"); }
};

struct SoundCalls {
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
};
SoundCalls gAdsSoundCalls;
void adsTestPause() {
    gAdsSoundCalls.calls.push_back("pause");
    gAdsSoundCalls.threads.push_back(std::this_thread::get_id());
}
void adsTestResume() {
    gAdsSoundCalls.calls.push_back("resume");
    gAdsSoundCalls.threads.push_back(std::this_thread::get_id());
}

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataManager::setIO(std::make_unique<CountingSaveIO>(&writes_));
        DataManager::setBackgroundSave(false);
        previousSection_ = DataManager::currentSection();
        DataManager::setSection("Keld.Player.ads");
        previousLayer_ = topLayerInterface();
        setTopLayerInterface(&layer);
        gAdsSoundCalls = {};
        previousPause_ = IAds::pauseSoundHook();
        previousResume_ = IAds::resumeSoundHook();
        IAds::setSoundHooks(&adsTestPause, &adsTestResume);
        ads = std::make_unique<RecordingAds>();
        events.listen(*ads);
    }
    void TearDown() override {
        ads.reset();
        globalDelayObject().cancelAll();
        IAds::setSoundHooks(previousPause_, previousResume_);
        setTopLayerInterface(previousLayer_);
        DataManager::eraseAll();
        DataManager::setSection(previousSection_);
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
    }
    void advance(float seconds) {
        clock.clock.advance(seconds);
        globalDelayObject().advance(seconds);
    }
    int64_t wallSeconds() const { return clock.clock.wallMicroseconds() / 1000000; }

    FakeClockScope clock;
    AdsTopLayer layer;
    std::unique_ptr<RecordingAds> ads;
    AdsEventLog events;

private:
    int writes_ = 0;
    std::string previousSection_;
    ITopLayer* previousLayer_ = nullptr;
    IAds::SoundHook previousPause_ = nullptr;
    IAds::SoundHook previousResume_ = nullptr;
};

TEST_F(AdsTest, PlacementsByIdAndByExactName) {
    EXPECT_EQ(ads->getPlacementName(13), "Default");
    EXPECT_EQ(ads->getPlacementName(-1), "Default");
    const std::pair<int, const char*> named[] = {
        {0, "Default"},   {2, "Quests"},       {4, "Item Store"},   {12, "Leaderboard"},
        {16, "Startup"},  {17, "Home Screen"}, {18, "IAP Store"},   {19, "Settings"},
    };
    for (const auto& [id, name] : named) {
        EXPECT_EQ(ads->getPlacementName(id), name) << id;
        EXPECT_EQ(ads->getPlacementId(name), id) << name;
    }
    EXPECT_EQ(ads->getPlacementId("quests"), -1);
    EXPECT_EQ(ads->getPlacementId(""), -1);
    // The lowest id of a name given twice.
    ads->setPlacementName(30, "Quests");
    EXPECT_EQ(ads->getPlacementId("Quests"), 2);
    ads->setPlacementName(2, "Daily");
    EXPECT_EQ(ads->getPlacementId("Quests"), 30);
}

TEST_F(AdsTest, ATimedAdIsHiddenOnceAfterItsSeconds) {
    ads->showAdFor(-5, 0.0f);
    advance(100.0f);
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"showAd 0 0"}));

    ads->calls.clear();
    ads->timedAdShown = true;
    ads->showAdFor(3, 2.0f);
    advance(1.9f);
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"showAd 3 0"}));
    EXPECT_TRUE(ads->timedAdShown);
    advance(0.2f);
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"showAd 3 0", "hidden"}));
    EXPECT_FALSE(ads->timedAdShown);

    // Hidden early: the pending hide goes with it.
    ads->calls.clear();
    ads->showAdFor(1, 5.0f);
    ads->hideTimedAd();
    advance(10.0f);
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"showAd 1 0", "hidden"}));
}

TEST_F(AdsTest, CooldownsRunOnTheClockAndRepairAClockThatWentBack) {
    EXPECT_TRUE(ads->tryMark("x", 60));
    EXPECT_EQ(DataManager::getValue("IAds.x"), std::to_string(wallSeconds()));
    advance(59.0f);
    EXPECT_FALSE(ads->tryMark("x", 60));
    EXPECT_EQ(ads->secondsUntil("x", 60), 1);
    EXPECT_FALSE(ads->hasElapsed("x", 60));
    advance(1.0f);
    EXPECT_TRUE(ads->hasElapsed("x", 60));
    EXPECT_EQ(ads->secondsUntil("x", 60), 0);
    EXPECT_TRUE(ads->tryMark("x", 60));

    // A start in the future restarts the cooldown now.
    for (const char* query : {"tryMark", "secondsUntil", "hasElapsed"}) {
        DataManager::setValue("IAds.x", std::to_string(wallSeconds() + 5000));
        const std::string q = query;
        if (q == "tryMark") EXPECT_TRUE(ads->tryMark("x", 60));
        if (q == "secondsUntil") EXPECT_EQ(ads->secondsUntil("x", 60), 60);
        if (q == "hasElapsed") EXPECT_FALSE(ads->hasElapsed("x", 60));
        EXPECT_EQ(DataManager::getValue("IAds.x"), std::to_string(wallSeconds())) << query;
    }

    EXPECT_EQ(ads->secondsUntil("never", 10), 0);
    EXPECT_TRUE(ads->hasElapsed("never", 10));
    ads->markTime("y");
    ads->clearTime("y");
    EXPECT_EQ(DataManager::getValue("IAds.y"), "");
    EXPECT_TRUE(ads->tryMark("y", 60));
}

TEST_F(AdsTest, LongCooldownsDoNotOverflow) {
    ads->markTime("long");
    EXPECT_EQ(ads->secondsUntil("long", INT32_MAX), INT32_MAX);
    EXPECT_FALSE(ads->hasElapsed("long", INT32_MAX));
    EXPECT_FALSE(ads->tryMark("long", INT32_MAX));
    // Never started: the whole span since 1970 is shorter than the duration.
    EXPECT_EQ(ads->secondsUntil("unset", INT32_MAX), int64_t(INT32_MAX) - wallSeconds());
    EXPECT_FALSE(ads->hasElapsed("unset", INT32_MAX));
    // A start far in the past: the span since then is past any int.
    for (const char* query : {"tryMark", "secondsUntil", "hasElapsed"}) {
        DataManager::setValue("IAds.old", "-2000000000");
        const std::string q = query;
        if (q == "tryMark") EXPECT_TRUE(ads->tryMark("old", 60));
        if (q == "secondsUntil") EXPECT_EQ(ads->secondsUntil("old", 60), 0);
        if (q == "hasElapsed") EXPECT_TRUE(ads->hasElapsed("old", 60));
    }
}

TEST_F(AdsTest, SavedValuesThatAreNotNumbersReadAsZero) {
    const char* values[] = {"abc", "12abc", "1e12", "99999999999999999999", " 5", ""};
    for (const char* value : values) {
        DataManager::setValue("IAds.bad", value);
        EXPECT_EQ(ads->secondsUntil("bad", 10), 0) << value;
        DataManager::setValue("IAds.bad", value);
        EXPECT_TRUE(ads->tryMark("bad", 10)) << value;
        DataManager::setValue(IAds::kRewardStateKey, value);
        EXPECT_FALSE(ads->hasPendingReward()) << value;
    }
}

TEST_F(AdsTest, CooldownsBelongToTheCurrentSection) {
    EXPECT_TRUE(ads->tryMark("daily", 3600));
    DataManager::setSection("Keld.Player.other");
    EXPECT_TRUE(ads->tryMark("daily", 3600));
    EXPECT_FALSE(ads->tryMark("daily", 3600));
    DataManager::setSection("Keld.Player.ads");
    EXPECT_FALSE(ads->tryMark("daily", 3600));
}

TEST_F(AdsTest, TheStartUpAdRule) {
    ads->disableBootUpAds();
    EXPECT_EQ(DataManager::getValue(IAds::kDisableBootUpKey, IAds::kDeviceSection), "1");
    EXPECT_FALSE(ads->bootUpAdsEnabled);
    EXPECT_FALSE(ads->shouldShowBootUpAd());

    ads->enableBootUpAds();
    EXPECT_EQ(DataManager::getValue(IAds::kDisableBootUpKey, IAds::kDeviceSection), "0");
    struct Row {
        int minLaunches;
        const char* launches;
        float pause;
        const char* disabled;
        bool shown;
    };
    const Row rows[] = {
        {3, "2", 0.0f, "0", false}, {3, "3", 0.0f, "0", true},   {3, "4", 0.0f, "0", true},
        {0, "", 0.0f, "0", true},   {-1, "", 0.0f, "0", true},    {3, "x3", 0.0f, "0", false},
        {0, "", 300.0f, "0", false}, {0, "", -1.0f, "0", true},   {0, "", 0.0f, "1", false},
    };
    for (const Row& row : rows) {
        ads->minLaunchesForBootUpAd = row.minLaunches;
        ads->adPauseTimer = row.pause;
        DataManager::setValue(IAds::kLaunchCountKey, row.launches, IAds::kDeviceSection);
        DataManager::setValue(IAds::kDisableBootUpKey, row.disabled, IAds::kDeviceSection);
        EXPECT_EQ(ads->shouldShowBootUpAd(), row.shown)
            << row.minLaunches << " " << row.launches << " " << row.pause << " " << row.disabled;
    }
    ads->adPauseTimer = 0.0f;
    ads->bootUpAdsEnabled = false;
    EXPECT_FALSE(ads->shouldShowBootUpAd());
}

TEST_F(AdsTest, ARewardNeedsThirtySecondsOfVideo) {
    struct Row {
        float watched;
        bool earned;
    };
    for (const Row row : {Row{10.0f, false}, Row{29.5f, false}, Row{31.0f, true}}) {
        ads->onRewardedVideoShown();
        EXPECT_EQ(DataManager::getInt(IAds::kRewardStateKey), 1);
        ads->update();
        advance(row.watched);
        EXPECT_EQ(ads->onRewardedVideoClosed(), row.earned) << row.watched;
        EXPECT_EQ(DataManager::getInt(IAds::kRewardStateKey), 0);
        ads->update();
        advance(60.0f);  // a late mark finds no video
        EXPECT_EQ(DataManager::getInt(IAds::kRewardStateKey), 0);
    }
    // The 30 seconds start when the frame takes the video's event.
    ads->onRewardedVideoShown();
    advance(31.0f);
    EXPECT_FALSE(ads->hasPendingReward());
    ads->update();
    advance(30.0f);
    EXPECT_TRUE(ads->hasPendingReward());
}

TEST_F(AdsTest, TheNetworksRewardIsDispatchedInTheNextFrame) {
    ads->onRewardedVideoShown();
    ads->update();
    advance(30.0f);
    events.lines.clear();
    EXPECT_TRUE(ads->onRewardEarned(3, "", ""));
    EXPECT_TRUE(events.lines.empty());
    ads->update();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"0 location= rewardType= reward=3"}));
    EXPECT_FALSE(ads->onRewardEarned(1, "gold", "end"));
}

TEST_F(AdsTest, EachCallbackQueuesItsEvents) {
    const std::string error = getLabel(1441);
    struct Row {
        const char* name;
        void (*call)(IAds&);
        std::vector<std::string> events;
        std::vector<std::string> layer;
        std::vector<std::string> hooks;
    };
    const std::vector<Row> rows = {
        {"requested", [](IAds& a) { a.onAdRequested(false); }, {"-999 openAlert=loading"}, {"prompt loading"}, {}},
        {"requested quietly", [](IAds& a) { a.onAdRequested(true); }, {}, {}, {}},
        {"location", [](IAds& a) { a.onAdLocation("menu"); }, {"8 location=menu"}, {}, {"prepare menu"}},
        {"shown", [](IAds& a) { a.onAdShown(); }, {"5"}, {}, {}},
        {"closed", [](IAds& a) { a.onAdClosed(); }, {"6 closeAlert=loading", "9"}, {"closeWindow loading"}, {}},
        {"failed quietly",
         [](IAds& a) { a.onAdFailed(false, true); },
         {"7 closeAlert=loading", "9"},
         {"closeWindow loading"},
         {}},
        {"failed",
         [](IAds& a) { a.onAdFailed(false, false); },
         {"7 closeAlert=loading message=" + error + " IMGBK", "9"},
         {"closeWindow loading", "alert " + error + " IMGBK"},
         {}},
        {"failed, retried", [](IAds& a) { a.onAdFailed(true, false); }, {}, {}, {"retry"}},
        {"finished", [](IAds& a) { a.onAdFinished(); }, {"10", "9"}, {}, {}},
        {"video failed",
         [](IAds& a) { a.onRewardedVideoFailed("", false); },
         {"3 closeAlert=loading message=" + error, "4"},
         {"closeWindow loading", "alert " + error},
         {}},
        {"video failed quietly",
         [](IAds& a) { a.onRewardedVideoFailed("No fill", true); },
         {"3 closeAlert=loading message=", "4"},
         {"closeWindow loading"},
         {}},
        {"shown at", [](IAds& a) { EXPECT_EQ(a.onAdShownAt("pause"), 300); }, {"15 location=pause"}, {}, {}},
        {"extra shown", [](IAds& a) { a.onExtraAdShown(); }, {"11"}, {}, {}},
        {"extra closed", [](IAds& a) { a.onExtraAdClosed(); }, {"12 closeAlert=loading"}, {"closeWindow loading"}, {}},
        {"extra failed", [](IAds& a) { a.onExtraAdFailed(""); }, {"14"}, {}, {}},
        {"extra failed, said", [](IAds& a) { a.onExtraAdFailed("Nope"); }, {"14 message=Nope"}, {"alert Nope"}, {}},
        {"currency", [](IAds& a) { a.onCurrencyEarned("gems", 7); }, {"13 currency=gems reward=7"}, {}, {}},
        {"state on", [](IAds& a) { a.onAdsStateChanged(true); }, {"16"}, {}, {}},
        {"state off", [](IAds& a) { a.onAdsStateChanged(false); }, {"17"}, {}, {}},
    };
    for (const Row& row : rows) {
        events.lines.clear();
        layer.calls.clear();
        ads->calls.clear();
        row.call(*ads);
        EXPECT_TRUE(events.lines.empty()) << row.name;
        EXPECT_TRUE(layer.calls.empty()) << row.name;
        ads->update();
        EXPECT_EQ(events.lines, row.events) << row.name;
        std::vector<std::string> expectedLayer;
        if (!row.events.empty()) {
            expectedLayer.push_back("mute");
            expectedLayer.insert(expectedLayer.end(), row.layer.begin(), row.layer.end());
            expectedLayer.push_back("unmute");
        }
        EXPECT_EQ(layer.calls, expectedLayer) << row.name;
        EXPECT_EQ(ads->calls, row.hooks) << row.name;
    }
}

TEST_F(AdsTest, CallbacksFromAnotherThreadTouchTheSoundOnlyInUpdate) {
    std::thread network([this] {
        ads->onAdShown();
        ads->onAdClosed();
        ads->onRewardedVideoShown();
        ads->onRewardedVideoClosed();
    });
    network.join();
    EXPECT_TRUE(gAdsSoundCalls.calls.empty());
    EXPECT_FLOAT_EQ(ads->adPauseTimer.load(), 300.0f);
    EXPECT_FALSE(ads->adShowing);
    EXPECT_EQ(ads->queuedEventCount(), 6);
    ads->update();
    EXPECT_EQ(gAdsSoundCalls.calls, (std::vector<std::string>{"pause", "resume", "pause", "resume"}));
    for (std::thread::id id : gAdsSoundCalls.threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(events.lines, (std::vector<std::string>{"5", "6 closeAlert=loading", "9", "1",
                                                      "2 closeAlert=loading", "4"}));
    EXPECT_EQ(ads->queuedEventCount(), 0);
}

TEST_F(AdsTest, AnEventQueuedDuringUpdateWaitsForTheNextFrame) {
    struct Relay : ReferenceObject {
        IAds* ads = nullptr;
        void onShown(Event*) {
            std::thread network([this] { ads->onAdClosed(); });
            network.join();
        }
    } relay;
    relay.ads = ads.get();
    ads->addEventListener(IAds::AD_SHOWN, SpecificFunctor<Relay, Event*>(&relay, &Relay::onShown));
    ads->onAdShown();
    ads->update();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"5"}));
    EXPECT_EQ(ads->queuedEventCount(), 2);
    // The service hears the scene update of each frame.
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"5", "6 closeAlert=loading", "9"}));
    EXPECT_EQ(ads->queuedEventCount(), 0);
}

TEST_F(AdsTest, TheDefaultIsCurrentUntilAnotherIsInstalled) {
    IAds* fallback = IAds::getDefault();
    EXPECT_EQ(IAds::getInstance(), fallback);
    auto* installed = new IAds();
    IAds::setInstance(installed);
    EXPECT_EQ(IAds::getInstance(), installed);
    IAds::resetInstance();
    EXPECT_EQ(IAds::getInstance(), fallback);
    EXPECT_FALSE(fallback->bootUpAdsEnabled);
    EXPECT_EQ(fallback->minLaunchesForBootUpAd, 0);
    EXPECT_TRUE(fallback->launchNoticed);
    EXPECT_TRUE(fallback->coldLaunch);
    fallback->onAppForeground(false);
    EXPECT_FALSE(fallback->coldLaunch);
    fallback->onAppForeground(true);
}

// The loading message on a real top layer.
class AdsLoadingTest : public keld::testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        DataManager::setIO(std::make_unique<CountingSaveIO>(&writes_));
        DataManager::setBackgroundSave(false);
        top = new TopLayer();
        top->setDestroyWhenReplaced(true);
        application->setTopLayer(top);
        ads = std::make_unique<RecordingAds>();
    }
    void TearDown() override {
        ads.reset();
        UiTest::TearDown();
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
    }
    std::unique_ptr<RecordingAds> ads;
    TopLayer* top = nullptr;

private:
    int writes_ = 0;
};

TEST_F(AdsLoadingTest, ClosingTheLoadingMessageCancelsTheRequest) {
    ads->onAdRequested(false);
    EXPECT_TRUE(ads->adLoading);
    EXPECT_EQ(top->getWindowByName("loading"), nullptr);
    ads->update();
    Window* loading = top->getWindowByName("loading");
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isOpen());
    EXPECT_TRUE(top->windowSoundsEnabled());
    loading->close(false);
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"cancel"}));
    frames().run(0.5);
    deleteDeferredObjects();

    // Closed by the network: no cancel.
    ads->calls.clear();
    ads->onAdRequested(false);
    ads->update();
    loading = top->getWindowByName("loading");
    ASSERT_NE(loading, nullptr);
    ads->onAdClosed();
    ads->update();
    EXPECT_TRUE(loading->isClosing() || !loading->isOpen());
    EXPECT_TRUE(ads->calls.empty());
}

}  // namespace
}  // namespace keld::test
