#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationTestSupport.h"
#include "support/BoundedWait.h"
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

struct PresentCountingPlugin : ReadyPlugin {
    int presented = 0;
    void present() override { ++presented; }
};

bool logHas(const std::string& text) {
    std::lock_guard<std::mutex> hold(logMutex);
    return logText.find(text) != std::string::npos;
}

// Holds the game thread inside its frame's update until opened (at most a
// minute, so a broken test cannot hang the run). Open it before the plug-in
// quits.
class FrameGate {
public:
    FrameGate() {
        self() = this;
        GlobalEvents::addEventListener(GlobalEvents::UPDATE, FunctionFunctor<void>(&FrameGate::hold));
    }
    ~FrameGate() {
        open();
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE, FunctionFunctor<void>(&FrameGate::hold));
        self() = nullptr;
    }
    bool entered() const { return entered_.load(); }
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    static FrameGate*& self() {
        static FrameGate* gate = nullptr;
        return gate;
    }
    static void hold() {
        FrameGate* gate = self();
        if (!gate) return;
        gate->entered_ = true;
        std::unique_lock<std::mutex> lock(gate->mutex_);
        gate->opened_.wait_for(lock, std::chrono::seconds(60), [gate] { return gate->open_; });
    }
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    std::atomic<bool> entered_{false};
};

// The real clock, counting reads of the steady time: a thread that reads it
// has reached a bounded wait.
class CountingClock final : public Clock {
public:
    CountingClock() { setProcessClock(this); }
    ~CountingClock() override { setProcessClock(nullptr); }
    double steadySeconds() const override {
        reads_.fetch_add(1);
        return real_.steadySeconds();
    }
    int64_t wallMicroseconds() const override { return real_.wallMicroseconds(); }
    std::chrono::nanoseconds waitSlice(double remaining) const override { return real_.waitSlice(remaining); }
    int64_t reads() const { return reads_.load(); }

private:
    RealClock real_;
    mutable std::atomic<int64_t> reads_{0};
};

// An application that records the focus hooks and whether the game thread
// called them.
struct OSPluginFocusApp : KeldApplication {
    std::mutex mutex;
    std::vector<std::string> calls;
    void record(const char* name) {
        std::lock_guard<std::mutex> hold(mutex);
        calls.push_back(std::string(name) + (isGameThread() ? "" : " (other thread)"));
    }
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> hold(mutex);
        return calls;
    }
    void onFocusLost() override { record("lost"); }
    void onFocusLostLate() override { record("lost late"); }
    void onFocusGained() override { record("gained"); }
    void onFocusGainedLate() override { record("gained late"); }
};

struct FocusBootUp : ApplicationBootUpInterface {
    std::atomic<OSPluginFocusApp*> app{nullptr};
    KeldApplication* createApplication() override {
        app = new OSPluginFocusApp();
        return app.load();
    }
};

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
    ASSERT_TRUE(eventually([&] {
        clock.clock.advance(0.05);
        return plugin.gameThreadFinished();
    }));
    EXPECT_TRUE(plugin.startFailed());
    EXPECT_TRUE(isQuitRequested()) << "the main loop is told to end too";
    EXPECT_TRUE(plugin.quitAndWait(5.0));
    EXPECT_TRUE(logHas("graphics were not ready")) << logText;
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
    FrameGate gate;
    CountingClock clock;
    ReadyPlugin plugin;
    plugin.setInterruptWaitSeconds(60.0);
    ASSERT_TRUE(plugin.startGameThread());
    ASSERT_TRUE(eventually([&] { return gate.entered(); }));

    // The interrupt reads the clock for its deadline and its wait slice just
    // before it blocks (the held game thread reads none): only then is the
    // quit sent, so the quit must wake it.
    const int64_t before = clock.reads();
    std::atomic<bool> returned{false};
    std::thread mainThread([&] {
        plugin.interrupt(OSPlugin::kInterruptSuspend, true);
        returned = true;
    });
    EXPECT_TRUE(eventually([&] { return clock.reads() >= before + 2; }));
    EXPECT_FALSE(returned);
    plugin.quitAndWait(0.0);
    EXPECT_TRUE(eventually([&] { return returned.load(); }, 10.0)) << "the waiting interrupt was not released";
    gate.open();
    mainThread.join();
    EXPECT_TRUE(plugin.quitAndWait(10.0));
}

TEST_F(OSPluginTest, AShutDownOutlastingTheQuitLimitIsWaitedFor) {
    FrameGate gate;
    ReadyPlugin plugin;
    plugin.setQuitWaitSeconds(0.01);
    ASSERT_TRUE(plugin.startGameThread());
    ASSERT_TRUE(eventually([&] { return gate.entered(); }));
    std::atomic<bool> returned{false};
    std::thread mainThread([&] {
        plugin.quitAndWaitUntilEnded();
        returned = true;
    });
    // No ASSERT while the caller thread runs: it must be joined.
    EXPECT_TRUE(eventually([&] { return logHas("the game thread did not finish"); })) << logText;
    EXPECT_FALSE(returned) << "went on while the game thread still ran";
    gate.open();
    mainThread.join();
    EXPECT_TRUE(plugin.gameThreadFinished());
}

TEST_F(OSPluginTest, AnInterruptNotTakenInTimeIsLoggedAndStaysQueued) {
    FocusBootUp focusBootUp;
    KeldApplication::setBootUpInterface(&focusBootUp);
    FakeClockScope clock;
    setFrameRate(0.0f);  // unpaced: nothing sleeps on the fake clock
    FrameGate gate;
    ReadyPlugin plugin;
    plugin.setInterruptWaitSeconds(2.0);
    ASSERT_TRUE(plugin.startGameThread());
    ASSERT_TRUE(eventually([&] { return gate.entered(); }));

    std::atomic<bool> returned{false};
    std::thread caller([&] {
        plugin.interrupt(OSPlugin::kInterruptFocusLost, true);
        returned = true;
    });
    // The caller waits on the process clock: real time alone does not end it.
    const int64_t polled = clock.clock.steadyReads() + 5;
    EXPECT_TRUE(eventually([&] { return clock.clock.steadyReads() >= polled || returned; }));
    EXPECT_FALSE(returned);
    clock.clock.advance(1.9);
    const int64_t polledAgain = clock.clock.steadyReads() + 5;
    EXPECT_TRUE(eventually([&] { return clock.clock.steadyReads() >= polledAgain || returned; }));
    EXPECT_FALSE(returned) << "gave up before the bound";
    clock.clock.advance(0.2);
    EXPECT_TRUE(eventually([&] { return returned.load(); })) << "the hand-over wait has no bound";
    EXPECT_TRUE(logHas("interrupt 2 not handled within 2.0 s")) << logText;

    // The game thread takes it once it is free again.
    gate.open();
    caller.join();
    OSPluginFocusApp* app = focusBootUp.app.load();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(eventually([&] { return app->taken().size() == 2; }));
    EXPECT_EQ(app->taken(), (std::vector<std::string>{"lost", "lost late"}));
    EXPECT_TRUE(plugin.quitAndWait(10.0));
}

TEST_F(OSPluginTest, FocusChangesReachTheRunningApplicationOnTheGameThread) {
    FocusBootUp focusBootUp;
    KeldApplication::setBootUpInterface(&focusBootUp);
    setFrameRate(0.0f);
    ReadyPlugin plugin;
    plugin.setInterruptWaitSeconds(30.0);
    ASSERT_TRUE(plugin.startGameThread());
    ASSERT_TRUE(eventually([&] { return plugin.framesRun() > 0; }));
    OSPluginFocusApp* app = focusBootUp.app.load();
    ASSERT_NE(app, nullptr);

    plugin.interrupt(OSPlugin::kInterruptFocusLost, true);
    EXPECT_EQ(app->taken(), (std::vector<std::string>{"lost", "lost late"}));
    plugin.interrupt(OSPlugin::kInterruptFocusGained, true);
    EXPECT_EQ(app->taken(), (std::vector<std::string>{"lost", "lost late", "gained", "gained late"}));
    // The platform's entry points queue the same codes.
    plugin.onFocusLost();
    plugin.onFocusGained();
    EXPECT_TRUE(eventually([&] { return app->taken().size() == 8; }));
    EXPECT_EQ(app->taken().back(), "gained late");
    EXPECT_TRUE(plugin.quitAndWait(10.0));
}

TEST_F(OSPluginTest, StartUpWithoutAnApplicationEndsTheRunWithAMessage) {
    struct NoApplication : ApplicationBootUpInterface {
        KeldApplication* createApplication() override { return nullptr; }
    } noApplication;
    struct Case {
        ApplicationBootUpInterface* bootUp;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "no application boot-up object is set"},
        {&noApplication, "the boot-up object created no application"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        clearQuitRequest();
        KeldApplication::setBootUpInterface(c.bootUp);
        ReadyPlugin plugin;
        ASSERT_TRUE(plugin.startGameThread());
        ASSERT_TRUE(eventually([&] { return plugin.gameThreadFinished(); }));
        EXPECT_TRUE(plugin.startFailed());
        EXPECT_TRUE(isQuitRequested()) << "the main loop is told to end too";
        EXPECT_EQ(plugin.framesRun(), 0);
        EXPECT_EQ(KeldApplication::current(), nullptr);
        EXPECT_TRUE(plugin.quitAndWait(5.0));
        EXPECT_TRUE(logHas(c.message)) << logText;
    }
}

TEST_F(OSPluginTest, AnOverrunOfAWholeFrameSkipsOnlyTheNextDraw) {
    FakeClockScope clock;
    PresentCountingPlugin plugin;
    ASSERT_TRUE(plugin.startApplication());
    setFrameRate(10.0f);  // 0.1 s a frame
    struct Case {
        double frames;  // how long the frame took, in frame times
        bool skips;
    };
    const Case cases[] = {{1.2, false}, {1.9, false}, {2.1, true}, {3.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const double start = clock.clock.steadySeconds();
        plugin.runFrame();
        const int presented = plugin.presented;
        clock.clock.advance(c.frames * 0.1);
        plugin.paceFrame(start);  // late: no sleep

        const double next = clock.clock.steadySeconds();
        plugin.runFrame();
        EXPECT_EQ(plugin.presented, presented + (c.skips ? 0 : 1));
        // The frame after a skipped draw draws again.
        clock.clock.advance(0.15);
        plugin.paceFrame(next);
        plugin.runFrame();
        EXPECT_EQ(plugin.presented, presented + (c.skips ? 1 : 2));
    }
    EXPECT_EQ(plugin.framesRun(), 12) << "a skipped draw is still a frame";
    plugin.shutDownApplication();
}

TEST_F(OSPluginTest, ARunWithAFrameLimitDrawsEveryFrameHoweverLate) {
    FakeClockScope clock;
    PresentCountingPlugin plugin;
    ASSERT_TRUE(plugin.startApplication());
    setFrameRate(10.0f);
    plugin.setFrameLimit(100);
    for (int frame = 0; frame < 3; ++frame) {
        const double start = clock.clock.steadySeconds();
        plugin.runFrame();
        clock.clock.advance(0.35);
        plugin.paceFrame(start);
    }
    plugin.runFrame();
    EXPECT_EQ(plugin.presented, 4);
    plugin.shutDownApplication();
}

// The clock stands still, so a frame that waits out its frame time never
// ends: a plug-in that shows no frames runs its frame limit anyway, while one
// that shows them waits after its first frame until the clock moves.
TEST_F(OSPluginTest, ARunWithAFrameLimitWaitsForItsFrameTimeOnlyWhereFramesAreShown) {
    struct HiddenPlugin : ReadyPlugin {
        bool showsFrames() const override { return false; }
    };
    FakeClockScope clock;
    setFrameRate(10.0f);
    {
        HiddenPlugin hidden;
        hidden.setFrameLimit(3);
        ASSERT_TRUE(hidden.startGameThread());
        EXPECT_TRUE(eventually([&] { return hidden.gameThreadFinished(); }, 30.0));
        EXPECT_EQ(hidden.framesRun(), 3) << "while the clock stood still";
        // A frame left waiting ends once the clock moves.
        EXPECT_TRUE(eventually([&] {
            clock.clock.advance(0.01);
            return hidden.gameThreadFinished();
        }, 30.0));
        EXPECT_TRUE(hidden.quitAndWait(10.0));
    }
    clearQuitRequest();
    ReadyPlugin shown;
    shown.setFrameLimit(3);
    ASSERT_TRUE(shown.startGameThread());
    ASSERT_TRUE(eventually([&] { return shown.framesRun() == 1; }, 30.0));
    const std::atomic<bool> never{false};
    ASSERT_TRUE(clock.awaitPolls(3, never)) << "the frame waits on the clock";
    EXPECT_EQ(shown.framesRun(), 1);
    EXPECT_TRUE(eventually([&] {
        clock.clock.advance(0.01);
        return shown.gameThreadFinished();
    }, 30.0));
    EXPECT_EQ(shown.framesRun(), 3);
    EXPECT_TRUE(shown.quitAndWait(10.0));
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
