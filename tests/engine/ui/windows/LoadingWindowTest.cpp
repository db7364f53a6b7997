// The loading window as the top layer's blocking window: the fade in, the
// loading call on the main thread's queue, the end of loading with and
// without a tap, the tips and the hand-back to the game thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TopLayerTestSupport.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/progress/ProgressBar.h"
#include "engine/ui/windows/LoadingWindow.h"

namespace keld::testing {
namespace {

int gLoadingTestLoads = 0;

class LoadingTestWindow : public LoadingWindow {
public:
    void onLoadingShown() override { ++shown; }
    void finishLoading() override {
        ++gLoadingTestLoads;
        loadThread = std::this_thread::get_id();
    }
    int shown = 0;
    std::thread::id loadThread;
};

class LoadingWindowTest : public TopLayerTest {
protected:
    void SetUp() override {
        TopLayerTest::SetUp();
        resetWorkQueues();
        gLoadingTestLoads = 0;
        LoadingWindow::tips().clear();
        LoadingWindow::lastTipIndex() = -1;
    }
    void TearDown() override {
        resetWorkQueues();
        LoadingWindow::tips().clear();
        LoadingWindow::lastTipIndex() = -1;
        TopLayerTest::TearDown();
    }

    // Blocking, opened and faded in; its loading call still queued.
    LoadingTestWindow* openLoading(bool waitForTap = false) {
        auto* window = make<LoadingTestWindow>();
        window->waitForTap = waitForTap;
        top->setBlockingWindow(static_cast<Window*>(window));
        frames().run(0.6);
        return window;
    }
};

TEST_F(LoadingWindowTest, ItCoversTheScreenWithItsThreePieces) {
    auto* window = make<LoadingWindow>();
    EXPECT_EQ(window->getClassName(), "LoadingWindow");
    EXPECT_EQ(window->width, 480.0f);
    EXPECT_EQ(window->height, 320.0f);
    EXPECT_EQ(window->getTipText()->getText(), " ");
    EXPECT_EQ(window->getStatusText()->getText(), "Loading...");
    EXPECT_EQ(window->getStatusText()->x, 20.0f);
    EXPECT_EQ(window->getStatusText()->y, 24.0f);
    EXPECT_EQ(window->getStatusText()->width, 440.0f);
    ProgressBar* bar = window->getProgressBar();
    EXPECT_EQ(bar->y, 10.0f);
    EXPECT_EQ(bar->height, 2.0f);
    window->setProgress(40.0f);
    EXPECT_EQ(bar->getValue(), 40.0);
}

TEST_F(LoadingWindowTest, TheLoadingRunsAtTheMainThreadsNextDrainAfterTheFade) {
    auto* window = make<LoadingTestWindow>();
    top->setBlockingWindow(static_cast<Window*>(window));
    EXPECT_EQ(window->alpha, 0.0f);
    frames().run(0.2);
    EXPECT_GT(window->alpha, 0.2f);
    EXPECT_LT(window->alpha, 1.0f);
    EXPECT_EQ(queuedWorkCount(0), 0);
    frames().run(0.4);
    EXPECT_EQ(window->alpha, 1.0f);
    EXPECT_EQ(window->shown, 1);
    EXPECT_EQ(gLoadingTestLoads, 0) << "not before the main thread drains";
    EXPECT_EQ(queuedWorkCount(0), 1);
    std::thread::id mainThread;
    std::thread main([&] {
        mainThread = std::this_thread::get_id();
        drainThreadQueue(0);
    });
    main.join();
    EXPECT_EQ(gLoadingTestLoads, 1);
    EXPECT_EQ(window->loadThread, mainThread);
    EXPECT_TRUE(application->isTopLayerBlocking());
}

TEST_F(LoadingWindowTest, WithoutWaitingItClosesWhenLoadingIsDoneAndNotBefore) {
    LoadingTestWindow* window = openLoading();
    EXPECT_FALSE(route(makeTap(100, 100)) && !window->isOpen());
    EXPECT_TRUE(window->isOpen()) << "a tap before the end of loading";
    window->onLoadingDone();
    EXPECT_FALSE(window->isOpen());
    EXPECT_FALSE(application->isTopLayerBlocking());
    frames().run(0.25);
    EXPECT_GT(window->alpha, 0.0f);
    frames().run(0.3);
    EXPECT_EQ(window->alpha, 0.0f);
    EXPECT_EQ(top->getBlockingWindow(), window);
}

TEST_F(LoadingWindowTest, WaitingForATapAsksByTheInputInUse) {
    struct Row {
        int mode;
        int deviceClass;
        const char* text;
    };
    const Row rows[] = {{2, 0, "Press A to Continue."}, {1, 0, "Tap to Continue."}, {1, 2, "Click to continue..."}};
    for (const Row& row : rows) {
        setDeviceClass(row.deviceClass);
        if (row.mode == 2) useGamePadInput();
        else useTouchInput();
        LoadingTestWindow* window = openLoading(true);
        window->onLoadingDone();
        EXPECT_TRUE(window->isOpen());
        EXPECT_EQ(window->getStatusText()->getText(), row.text);
        frames().run(0.25);
        EXPECT_GT(window->getProgressBar()->alpha, 0.0f);
        frames().run(0.3);
        EXPECT_EQ(window->getProgressBar()->alpha, 0.0f);
        top->setBlockingWindow(nullptr);
        frames().step(1);
    }
}

TEST_F(LoadingWindowTest, TheTapAfterLoadingClosesTheWindowAndIsConsumed) {
    useTouchInput();
    LoadingTestWindow* window = openLoading(true);
    window->onLoadingDone();
    EXPECT_TRUE(route(makeTap(100, 100)));
    EXPECT_FALSE(window->isOpen());
}

TEST_F(LoadingWindowTest, TipsRotateInOrderAndStopWhenTheListEmpties) {
    auto& tips = LoadingWindow::tips();
    {
        LoadingTestWindow* window = openLoading();
        EXPECT_EQ(window->getTipText()->getText(), " ") << "no tips";
        top->setBlockingWindow(nullptr);
    }
    tips = {"first", "second", "third"};
    LoadingWindow::lastTipIndex() = 2;
    LoadingTestWindow* window = openLoading();
    TextField* tip = window->getTipText();
    EXPECT_EQ(tip->getText(), "first");
    EXPECT_EQ(LoadingWindow::lastTipIndex(), 0);
    // 0.5 s in, 3 s shown, 0.5 s out.
    frames().run(3.5);
    EXPECT_EQ(tip->getText(), "first");
    frames().run(0.6);
    EXPECT_EQ(tip->getText(), "second");
    tips.clear();
    frames().run(4.5);
    EXPECT_EQ(tip->getText(), "second") << "the rotation stops";
    EXPECT_EQ(tip->alpha, 0.0f);
}

TEST_F(LoadingWindowTest, ATipShowTimeOfZeroShowsOneTip) {
    LoadingWindow::tips() = {"only", "never"};
    LoadingWindow::lastTipIndex() = -1;
    auto* window = make<LoadingTestWindow>();
    window->tipShowTime = 0.0f;
    top->setBlockingWindow(static_cast<Window*>(window));
    frames().run(10.0);
    const std::string shown = window->getTipText()->getText();
    EXPECT_TRUE(shown == "only" || shown == "never");
    frames().run(10.0);
    EXPECT_EQ(window->getTipText()->getText(), shown);
    EXPECT_EQ(window->getTipText()->alpha, 1.0f);
}

TEST_F(LoadingWindowTest, AWindowGoneBeforeItsCallsRunIsNeverTouched) {
    LoadingTestWindow* window = openLoading();
    int handedBack = 0;
    window->handBack([&] { ++handedBack; });
    drainThreadQueue(kWorkGameThread);
    EXPECT_EQ(handedBack, 1) << "open: the work runs";
    window->close(false);
    window->handBack([&] { ++handedBack; });
    drainThreadQueue(kWorkGameThread);
    EXPECT_EQ(handedBack, 1) << "closed meanwhile";
    window->open(false, -1);
    window->handBack([&] { ++handedBack; });
    top->setBlockingWindow(nullptr);
    frames().step(1);
    // The first open's call and the second's.
    EXPECT_EQ(drainThreadQueue(0), 2);
    EXPECT_EQ(gLoadingTestLoads, 0) << "destroyed while its loading call was queued";
    drainThreadQueue(kWorkGameThread);
    EXPECT_EQ(handedBack, 1) << "destroyed meanwhile";
}

}  // namespace
}  // namespace keld::testing
