// The screen size protocol and what a commit derives from it: viewports,
// stage metrics, the art tiers, the hand-over to the main thread, and stage
// rectangles in pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/app/Device.h"
#include "engine/app/OrientationController.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "support/GraphicsDoubles.h"
#include "support/TestClock.h"

namespace keld::testing {
namespace {

class ScreenMetrics : public ::testing::Test {
protected:
    void SetUp() override {
        resetScreenMetrics();
        resetDeviceValues();
        OrientationController::setCurrent(&orientation);
        GlobalEvents::addEventListener(GlobalEvents::SCREEN_RESIZED, SpecificFunctor(&counter, &Counter::on));
    }
    void TearDown() override {
        GlobalEvents::removeEventListenersOf(&counter);
        OrientationController::setCurrent(nullptr);
        setUIBounds(nullptr);
        setDisplayObjectWalker(nullptr);
        resetScreenMetrics();
        resetDeviceValues();
        Device::setInstance(nullptr);
    }
    void commit(int w, int h) {
        setPendingScreenSize(w, h);
        ASSERT_TRUE(applyPendingScreenSize(true));
    }
    struct Counter : ReferenceObject {
        int resized = 0;
        void on(Event*) { ++resized; }
    } counter;
    OrientationController orientation;
};

TEST_F(ScreenMetrics, StageSizesFromTheDrawable) {
    const struct {
        int w, h;
        float stageW, stageH;
    } rows[] = {{2048, 1536, 480.0f, 360.0f}, {2436, 1125, 692.907f, 320.0f}, {750, 1334, 320.0f, 569.173f},
                {1920, 1280, 480.0f, 320.0f}, {1334, 750, 569.173f, 320.0f}, {1536, 2048, 360.0f, 480.0f}};
    for (const auto& row : rows) {
        resetScreenMetrics();
        commit(row.w, row.h);
        EXPECT_NEAR(stageWidth(), row.stageW, 0.01f) << row.w << "x" << row.h;
        EXPECT_NEAR(stageHeight(), row.stageH, 0.01f) << row.w << "x" << row.h;
        EXPECT_EQ(orientedStageWidth(), stageWidth());
        EXPECT_NEAR(stagePixelScaleX(), float(row.w) / stageWidth(), 1e-4f);
        EXPECT_NEAR(contentScale(), float(row.w) / stageWidth(), 1e-4f);
    }
    const ViewportRect view = screenViewport();
    EXPECT_EQ(view.width, 1536);
    EXPECT_EQ(renderViewport().height, 2048);
}

TEST_F(ScreenMetrics, TurnedNinetyDegreesTheOrientedSizeAndPixelScalesSwap) {
    orientation.setScreenAngle(90.0f);
    commit(2048, 1536);
    // a = 1536 / 2048 while turned: below 1.5, so 480 by 480 / a.
    EXPECT_NEAR(stageWidth(), 480.0f, 0.01f);
    EXPECT_NEAR(stageHeight(), 640.0f, 0.01f);
    EXPECT_EQ(orientedStageWidth(), stageHeight());
    EXPECT_EQ(orientedStageHeight(), stageWidth());
    EXPECT_NEAR(stagePixelScaleX(), 1536.0f / 640.0f, 1e-4f);
    EXPECT_NEAR(stagePixelScaleY(), 2048.0f / 480.0f, 1e-4f);
    EXPECT_NEAR(contentScale(), 2048.0f / 640.0f, 1e-4f);
}

TEST_F(ScreenMetrics, ArtTiersAreDecidedOnTheFirstCommitOnly) {
    Device device;
    device.ramMB = 512;
    Device::setInstance(&device);
    commit(1440, 960);  // content scale 3, but 512 MB
    EXPECT_EQ(getGlobalOption(2), 1);
    EXPECT_EQ(getGlobalOption(3), 0);
    EXPECT_EQ(getGlobalOption(4), 0);
    commit(480, 320);  // content scale 1 later: unchanged
    EXPECT_EQ(getGlobalOption(2), 1);

    resetScreenMetrics();
    device.ramMB = 551;
    Device::setDeviceClass(2);
    commit(1440, 960);
    EXPECT_EQ(getGlobalOption(3), 1);
    EXPECT_EQ(getGlobalOption(4), 1);
}

TEST_F(ScreenMetrics, UnchangedOrEmptySizesCommitNothingAndAForcedCommitRunsOnce) {
    commit(640, 480);
    EXPECT_EQ(counter.resized, 1);
    setPendingScreenSize(640, 480);
    EXPECT_FALSE(applyPendingScreenSize(true));
    setPendingScreenSize(0, 480);
    EXPECT_FALSE(applyPendingScreenSize(true));
    EXPECT_EQ(counter.resized, 1);
    setForceScreenResize(true);
    EXPECT_TRUE(applyPendingScreenSize(true));
    EXPECT_EQ(counter.resized, 2);
    EXPECT_FALSE(forceScreenResize());
    EXPECT_FALSE(applyPendingScreenSize(true));
    EXPECT_EQ(counter.resized, 2);
}

TEST_F(ScreenMetrics, AForcedCommitTakesARealPendingSize) {
    commit(640, 480);
    setPendingScreenSize(800, 600);
    setForceScreenResize(true);
    commitScreenSize();
    EXPECT_EQ(screenSize().width, 800);
    EXPECT_EQ(pendingScreenSize().width, 0);
}

TEST_F(ScreenMetrics, ACommitReachesTheBoundsAndTheDisplayObjects) {
    TestUIBounds bounds;
    TestWalker walker;
    setUIBounds(&bounds);
    setDisplayObjectWalker(&walker);
    commit(960, 640);
    EXPECT_EQ(bounds.w, 480.0f);
    EXPECT_EQ(bounds.h, 320.0f);
    EXPECT_EQ(bounds.safeAreaUpdates, 1);
    EXPECT_EQ(walker.viewportPasses, 1);
    bounds.w = 100.0f;
    commit(1920, 1280);
    EXPECT_EQ(bounds.w, 100.0f);  // only filled while 0
}

TEST_F(ScreenMetrics, AnInitialisedViewHandsTheResizeToTheMainThread) {
    commit(640, 480);
    setViewInitialised(true);
    setPendingScreenSize(800, 600);
    // No platform change pending: deferred, the size stays pending.
    EXPECT_TRUE(applyPendingScreenSize(false));
    EXPECT_EQ(screenSize().width, 640);
    setPlatformSizeChangePending(true);
    // The main thread answers only a waiting hand-over; it stops looking once
    // the resize has returned, so one that never waited fails at once.
    std::atomic<bool> returned{false};
    std::atomic<bool> answered{false};
    std::thread mainThread([&] {
        if (!waitUntil([&] { return screenSizeHandshake().isWaiting() || returned; }) || returned) return;
        answered = true;
        screenSizeHandshake().post(0);
    });
    EXPECT_TRUE(applyPendingScreenSize(false));
    returned = true;
    mainThread.join();
    EXPECT_TRUE(answered) << "the resize did not wait for the main thread";
    EXPECT_EQ(screenSize().width, 800);

    // An interrupt on the main thread cancels a waiting hand-over.
    setPendingScreenSize(1024, 768);
    setPlatformSizeChangePending(true);
    returned = answered = false;
    std::thread interrupt([&] {
        if (!waitUntil([&] { return screenSizeHandshake().isWaiting() || returned; }) || returned) return;
        answered = true;
        cancelPendingScreenResize();
    });
    EXPECT_TRUE(applyPendingScreenSize(false));
    returned = true;
    interrupt.join();
    EXPECT_TRUE(answered) << "the resize did not wait for the main thread";
    EXPECT_EQ(screenSize().width, 800);
    EXPECT_FALSE(cancelScreenResize());
    EXPECT_FALSE(platformSizeChangePending());
}

TEST_F(ScreenMetrics, AnUnansweredHandOverTimesOutAsACancel) {
    FakeClockScope time;
    commit(640, 480);
    setViewInitialised(true);
    setPendingScreenSize(800, 600);
    setPlatformSizeChangePending(true);
    std::atomic<bool> done{false};
    std::atomic<bool> polled{false};
    std::thread clock([&] {
        polled = time.awaitPolls(1, done);
        time.clock.advance(2.5);
        // A wait that ignores the clock is let go, so the test fails instead of hanging.
        if (!polled && !done) screenSizeHandshake().post(0);
    });
    EXPECT_TRUE(applyPendingScreenSize(false));
    done = true;
    clock.join();
    EXPECT_TRUE(polled) << "the hand-over did not wait on the process clock";
    EXPECT_EQ(screenSize().width, 640);
    EXPECT_FALSE(platformSizeChangePending());
}

TEST_F(ScreenMetrics, LayoutRectanglesInPixels) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float angle;
        ViewportRect view;
        float stageW, stageH;
        float x, y, w, h;
        PixelRect16 expected;
    } rows[] = {
        {90.0f, {0, 0, 640, 960}, 480, 320, 10, 20, 100, 50, {40, 740, 100, 200}},
        {-90.0f, {0, 0, 640, 960}, 480, 320, 10, 20, 100, 50, {500, 20, 100, 200}},
        {0.0f, {0, 0, 960, 640}, 480, 320, 0.25f, 0.25f, 1.25f, 1.25f, {1, 1, 3, 3}},
        {0.0f, {0, 0, 960, 640}, 480, 320, -10, 0, 50, 10, {0, 0, 80, 20}},       // left overhang
        {0.0f, {0, 0, 960, 640}, 480, 320, -60, 0, 50, 10, {0, 0, kInvisibleWidth, 20}},  // fully left
        {0.0f, {0, 0, 960, 640}, 480, 320, 470, 310, 50, 50, {940, 620, 20, 20}},  // clipped right and down
        {0.0f, {0, 0, 960, 640}, 480, 320, 480, 0, 50, 10, {960, 0, kInvisibleWidth, 20}},  // at the right edge
        {0.0f, {0, 0, 960, 640}, 480, 320, 0, 100, 50, 0.1f, {0, 200, kInvisibleWidth, 0}},  // no height left
    };
    for (const auto& row : rows) {
        orientation.setScreenAngle(row.angle);
        setRenderViewport(row.view);
        setStageSize(row.stageW, row.stageH);
        PixelRect16 out;
        layoutRectToPixels(row.x, row.y, row.w, row.h, out);
        EXPECT_EQ(out.x, row.expected.x) << row.x << "," << row.y;
        EXPECT_EQ(out.y, row.expected.y) << row.x << "," << row.y;
        EXPECT_EQ(out.width, row.expected.width) << row.x << "," << row.y;
        EXPECT_EQ(out.height, row.expected.height) << row.x << "," << row.y;
    }
    // Values that do not fit convert without undefined behaviour.
    orientation.setScreenAngle(0.0f);
    for (float v : {nan, inf, -inf, 3e38f, -3e38f}) {
        PixelRect16 out;
        layoutRectToPixels(v, v, v, v, out);
        layoutRectToPixels(0, 0, v, 10, out);
        layoutRectToPixels(v, 0, 10, 10, out);
    }
}

}  // namespace
}  // namespace keld::testing
