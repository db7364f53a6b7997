// The input phase with the real gesture listeners and layer doubles: the
// records of completed gestures follow the frame's records, only while
// gestures are on, and only for records not taken before routing.
#include <gtest/gtest.h>

#include <vector>

#include "ApplicationTestSupport.h"
#include "engine/app/InputHooks.h"
#include "engine/input/Gestures.h"
#include "engine/input/PinchGesture.h"
#include "support/TestClock.h"

namespace keld {
namespace {

struct Seen {
    int device;
    int type;
    int index;
    float x;
    float y;
    int tapCount;
};

struct SeeingLayer : testing::FakeLayer {
    std::vector<Seen> seen;
    bool offerInput(InputEvent& event, bool capture) override {
        seen.push_back({event.device, event.type, event.index, event.x, event.y, event.tapCount});
        return consumes;
    }
    std::vector<int> types() const {
        std::vector<int> out;
        for (const Seen& s : seen) out.push_back(s.type);
        return out;
    }
};

void takeRecordOne(InputEvent* records, int& count) {
    if (count > 1) records[1].consumed = true;
}

class GestureRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetApplicationFrame();
        clearGestureListeners();
        pinchValues() = PinchValues{};
        installGestureHooks();
        plugin.initMainThread();  // makes the listeners
        app = new KeldApplication();
        app->set2DLayer(&layer);
    }
    void TearDown() override {
        setInputTranslateHook(nullptr);
        app->set2DLayer(nullptr);
        clearGestureListeners();
        pinchValues() = PinchValues{};
        testing::resetApplicationFrame();
    }
    static void post(int finger, int type, float x, float y, int taps = 1) {
        InputEvent* r = acquireInputEvent();
        ASSERT_NE(r, nullptr);
        r->reset();
        r->index = finger;
        r->type = type;
        r->x = x;
        r->y = y;
        r->tapCount = taps;
    }
    void frame() {
        layer.seen.clear();
        app->processInput();
        clock.clock.advance(1.0 / 60.0);
    }

    FakeClockScope clock;
    struct TestPlugin : OSPlugin {} plugin;
    KeldApplication* app = nullptr;
    SeeingLayer layer;
};

TEST_F(GestureRoutingTest, ACompletedTwoFingerTapIsRoutedAfterTheRecordsOnce) {
    ASSERT_EQ(gestureListeners().size(), 14u);
    EXPECT_TRUE(app->gesturesEnabled());
    post(0, kInputTap, 10.0f, 10.0f, 1);
    post(1, kInputTap, 30.0f, 20.0f, 3);
    frame();
    ASSERT_EQ(layer.seen.size(), 3u);
    const Seen& g = layer.seen[2];
    EXPECT_EQ(g.device, kInputDeviceTouch);
    EXPECT_EQ(g.type, kInputTwoFingerTap);
    EXPECT_EQ(g.index, 0);
    EXPECT_FLOAT_EQ(g.x, 20.0f);
    EXPECT_FLOAT_EQ(g.y, 15.0f);
    EXPECT_EQ(g.tapCount, 3);
    frame();
    EXPECT_TRUE(layer.seen.empty());
}

TEST_F(GestureRoutingTest, WhatReachesTheListeners) {
    struct Row {
        const char* name;
        bool gesturesOn;
        bool layerConsumes;
        bool translationTakesOne;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"gestures on", true, false, false, {kInputTap, kInputTap, kInputTwoFingerTap}},
        {"gestures off", false, false, false, {kInputTap, kInputTap}},
        {"a record a layer took still counts", true, true, false, {kInputTap, kInputTap, kInputTwoFingerTap}},
        {"a record taken before routing does not", true, false, true, {kInputTap}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        app->setGesturesEnabled(row.gesturesOn);
        layer.consumes = row.layerConsumes;
        setInputTranslateHook(row.translationTakesOne ? &takeRecordOne : nullptr);
        post(0, kInputTap, 10.0f, 10.0f);
        post(1, kInputTap, 30.0f, 20.0f);
        frame();
        EXPECT_EQ(layer.types(), row.expected);
        for (auto& g : gestureListeners()) g->reset();
        clock.clock.advance(1.0);
    }
}

TEST_F(GestureRoutingTest, APinchReportsInEachFrameItsDistanceChanged) {
    post(0, kInputPress, 0.0f, 0.0f);
    post(1, kInputPress, 0.0f, 40.0f);
    frame();
    // Pressed together they are a two-finger press as well.
    EXPECT_EQ(layer.types(), (std::vector<int>{kInputPress, kInputPress, kInputTwoFingerPress}));
    post(1, kInputDrag, 0.0f, 60.0f);
    frame();
    EXPECT_EQ(layer.types(), (std::vector<int>{kInputDrag, kInputPinchOut}));
    // What the layers' zoom reads.
    EXPECT_FLOAT_EQ(currentPinchDistance(), 60.0f);
    frame();
    EXPECT_TRUE(layer.seen.empty());
    post(0, kInputDrag, 0.0f, 10.0f);
    frame();
    EXPECT_EQ(layer.types(), (std::vector<int>{kInputDrag, kInputPinchIn}));
    EXPECT_FLOAT_EQ(pinchValues().pinchDelta, -10.0f);
}

}  // namespace
}  // namespace keld
