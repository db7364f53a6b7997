#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "ApplicationTestSupport.h"
#include "support/TestClock.h"
#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/core/os/Log.h"

namespace keld {
namespace {

std::mutex logMutex;
std::string logText;
void captureLog(const std::string& line) {
    std::lock_guard<std::mutex> hold(logMutex);
    logText += line + "\n";
}

struct PlainBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override { return new KeldApplication(); }
};

struct ReadyPlugin : OSPlugin {
    bool isBootUpGraphicsReady() override { return true; }
};

struct NeverReadyPlugin : OSPlugin {};

// Waits in real time for a condition the game thread brings about; a broken
// hand-over fails the test instead of hanging it.
template <class Condition>
bool eventually(Condition condition, FakeClock* advance = nullptr) {
    for (int i = 0; i < 20000; ++i) {
        if (condition()) return true;
        if (advance) advance->advance(0.05);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

class OSPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetApplicationFrame();
        KeldApplication::setBootUpInterface(&bootUp);
        logText.clear();
        setLogSink(&captureLog);
    }
    void TearDown() override {
        setLogSink(nullptr);
        testing::resetApplicationFrame();
    }
    PlainBootUp bootUp;
};

TEST_F(OSPluginTest, GraphicsThatNeverGetReadyEndTheStartWithAMessage) {
    FakeClockScope clock;
    NeverReadyPlugin plugin;
    plugin.setGraphicsReadyTimeout(5.0);
    ASSERT_TRUE(plugin.startGameThread());
    ASSERT_TRUE(eventually([&] { return plugin.gameThreadFinished(); }, &clock.clock));
    EXPECT_TRUE(plugin.startFailed());
    EXPECT_TRUE(isQuitRequested()) << "the main loop is told to end too";
    EXPECT_TRUE(plugin.quitAndWait(5.0));
    std::lock_guard<std::mutex> hold(logMutex);
    EXPECT_NE(logText.find("graphics were not ready"), std::string::npos) << logText;
}

TEST_F(OSPluginTest, QuitWhileWaitingForGraphicsEndsTheGameThread) {
    NeverReadyPlugin plugin;
    ASSERT_TRUE(plugin.startGameThread());
    EXPECT_TRUE(plugin.quitAndWait(10.0));
    EXPECT_TRUE(plugin.gameThreadFinished());
    EXPECT_FALSE(plugin.startFailed()) << "a quit is not a failed start";
}

TEST_F(OSPluginTest, InterruptWaitsForTheGameThreadToHandleIt) {
    NeverReadyPlugin plugin;  // handles interrupts while it waits for graphics
    plugin.setInterruptWaitSeconds(30.0);
    ASSERT_TRUE(plugin.startGameThread());
    plugin.interrupt(OSPlugin::kInterruptSuspend, true);
    EXPECT_TRUE(plugin.isSuspended());
    plugin.interrupt(OSPlugin::kInterruptResume, true);
    EXPECT_FALSE(plugin.isSuspended());
    EXPECT_TRUE(plugin.quitAndWait(10.0));
}

TEST_F(OSPluginTest, QuitReleasesAnInterruptWaitingOnABusyGameThread) {
    // The game thread is held inside a frame, so it cannot take the interrupt.
    static std::mutex gate;
    static std::condition_variable opened;
    static bool open = false;
    static std::atomic<bool> inFrame{false};
    open = false;
    inFrame = false;
    struct Blocking {
        static void hold() {
            inFrame = true;
            std::unique_lock<std::mutex> lock(gate);
            opened.wait_for(lock, std::chrono::seconds(30), [] { return open; });
        }
    };
    FunctionFunctor<void> holdFrame(&Blocking::hold);
    GlobalEvents::addEventListener(GlobalEvents::UPDATE, holdFrame);

    ReadyPlugin plugin;
    plugin.setInterruptWaitSeconds(60.0);
    ASSERT_TRUE(plugin.startGameThread());
    ASSERT_TRUE(eventually([] { return inFrame.load(); }));

    std::atomic<bool> returned{false};
    std::thread mainThread([&] {
        plugin.interrupt(OSPlugin::kInterruptSuspend, true);
        returned = true;
    });
    requestQuit();  // what quitAndWait does first
    plugin.quitAndWait(0.0);
    EXPECT_TRUE(eventually([&] { return returned.load(); })) << "the waiting interrupt was not released";
    {
        std::lock_guard<std::mutex> lock(gate);
        open = true;
    }
    opened.notify_all();
    mainThread.join();
    EXPECT_TRUE(plugin.quitAndWait(10.0));
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE, holdFrame);
}

TEST_F(OSPluginTest, ThreadedRunStartsRunsFramesAndShutsDown) {
    ReadyPlugin plugin;
    setFrameRate(0.0f);  // unpaced: no sleeps between frames
    plugin.setFrameLimit(3);
    testing::GlobalEventRecorder recorder;
    ASSERT_TRUE(plugin.startGameThread());
    ASSERT_TRUE(eventually([&] { return plugin.gameThreadFinished(); }));
    EXPECT_TRUE(plugin.quitAndWait(10.0));
    EXPECT_FALSE(plugin.startFailed());
    EXPECT_EQ(plugin.framesRun(), 3);
    EXPECT_EQ(KeldApplication::current(), nullptr);

    std::vector<int> ids = recorder.ids();
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), GlobalEvents::UPDATE), 3);
    std::vector<int> tail(ids.end() - 6, ids.end());
    EXPECT_EQ(tail, (std::vector<int>{6, 8, 9, 7, 11, 50}));
}

}  // namespace
}  // namespace keld
