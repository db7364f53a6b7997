// Gesture recognisers on synthetic touch records, timed by a fake clock:
// finger gestures, the pinch, the swipe, and the listener list with its frame
// step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/BasicGesture.h"
#include "engine/input/Gestures.h"
#include "engine/input/PinchGesture.h"
#include "engine/input/SwipeGesture.h"
#include "support/TestClock.h"

namespace keld {
namespace {

struct Touch {
    int finger;
    int type;
    double after = 0.0;  // seconds since the previous touch
    float x = 0.0f;
    float y = 0.0f;
    int taps = 0;
    int device = kInputDeviceTouch;
};

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override { pinchValues() = PinchValues{}; }
    void TearDown() override { pinchValues() = PinchValues{}; }

    InputEvent make(const Touch& t) {
        clock.clock.advance(t.after);
        InputEvent r;
        r.reset();
        r.device = t.device;
        r.index = t.finger;
        r.type = t.type;
        r.x = t.x;
        r.y = t.y;
        r.tapCount = t.taps;
        return r;
    }
    void play(GestureListener& g, const std::vector<Touch>& touches) {
        for (const Touch& t : touches) g.feed(make(t));
    }

    FakeClockScope clock;
};

// --- Finger gestures ------------------------------------------------------

struct FingerRow {
    const char* name;
    int fingers;
    int stepType;
    std::vector<Touch> touches;
    bool completes;
    float firstX;  // x of the record held for finger 0 (NAN: none held)
};

TEST_F(GestureTest, FingerGestures) {
    const float none = -1.0f;
    const std::vector<FingerRow> rows = {
        {"two presses 0.09 s apart", 2, kInputPress, {{0, kInputPress}, {1, kInputPress, 0.09}}, true, 0.0f},
        {"two presses 0.11 s apart reset it", 2, kInputPress, {{0, kInputPress}, {1, kInputPress, 0.11}}, false, none},
        {"second press of finger 0 ignored, no reset",
         2,
         kInputPress,
         {{0, kInputPress, 0, 1.0f}, {0, kInputPress, 0.05, 2.0f}},
         false,
         1.0f},
        {"ignored repeat keeps the first step's time",
         2,
         kInputPress,
         {{0, kInputPress, 0, 1.0f}, {0, kInputPress, 0.05, 2.0f}, {1, kInputPress, 0.06}},
         false,
         none},
        {"fingers in the wrong order still match", 2, kInputTap, {{1, kInputTap}, {0, kInputTap, 0.05}}, true, 0.0f},
        {"another record type is ignored", 2, kInputTap, {{0, kInputTap}, {1, kInputDrag, 0.02}}, false, 0.0f},
        {"a lone touch long before does not block the next",
         2,
         kInputPress,
         {{0, kInputPress, 0, 1.0f}, {0, kInputPress, 5.0, 2.0f}, {1, kInputPress, 0.05}},
         true,
         2.0f},
        {"three fingers releasing",
         3,
         kInputRelease,
         {{0, kInputRelease}, {1, kInputRelease, 0.1}, {2, kInputRelease, 0.1}},
         true,
         0.0f},
        {"four fingers tapping",
         4,
         kInputTap,
         {{0, kInputTap}, {1, kInputTap, 0.02}, {2, kInputTap, 0.02}, {3, kInputTap, 0.02}},
         true,
         0.0f},
        {"five fingers tapping",
         5,
         kInputTap,
         {{0, kInputTap}, {1, kInputTap, 0.02}, {2, kInputTap, 0.02}, {3, kInputTap, 0.02}, {4, kInputTap, 0.02}},
         true,
         0.0f},
        {"a finger past the last step is ignored", 2, kInputTap, {{2, kInputTap}, {-1, kInputTap}}, false, none},
    };
    for (const FingerRow& row : rows) {
        SCOPED_TRACE(row.name);
        BasicGesture g("test", kInputTwoFingerPress, row.fingers, row.stepType);
        play(g, row.touches);
        EXPECT_EQ(g.completed, row.completes);
        const InputEvent* first = g.matched(0);
        if (row.firstX == none) {
            EXPECT_EQ(first, nullptr);
        } else {
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->x, row.firstX);
        }
    }
}

TEST_F(GestureTest, AFingerGestureRecordCarriesTheAveragePositionAndTheHighestTapCount) {
    BasicGesture g("2 finger tap", kInputTwoFingerTap, 2, kInputTap);
    play(g, {{0, kInputTap, 0, 10.0f, 10.0f, 2}, {1, kInputTap, 0.03, 30.0f, 20.0f, 1}});
    ASSERT_TRUE(g.completed);
    EXPECT_FALSE(g.hasLastStep());
    InputEvent out;
    out.device = kInputDevicePointer;
    g.makeRecord(out);
    EXPECT_EQ(out.device, kInputDeviceTouch);
    EXPECT_EQ(out.type, kInputTwoFingerTap);
    EXPECT_EQ(out.index, 0);
    EXPECT_FLOAT_EQ(out.x, 20.0f);
    EXPECT_FLOAT_EQ(out.y, 15.0f);
    EXPECT_EQ(out.tapCount, 2);

    g.reset();
    EXPECT_FALSE(g.completed);
    EXPECT_EQ(g.matched(0), nullptr);
    EXPECT_EQ(g.matched(1), nullptr);
}

// --- Pinch ----------------------------------------------------------------

TEST_F(GestureTest, TheSecondFingerStartsAPinchOnlyWithinTheWindow) {
    struct Row {
        const char* name;
        double gap;
        double runBefore;  // seconds the listener lived before the first press
        bool starts;
    };
    const Row rows[] = {
        {"249 ms", 0.249, 0.0, true},
        {"250 ms", 0.250, 0.0, false},
        {"after 25 days, 1 s", 1.0, 25 * 86400.0, false},
        {"after 25 days, 100 ms", 0.1, 25 * 86400.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pinchValues() = PinchValues{};
        PinchGesture g;
        clock.clock.advance(row.runBefore);
        play(g, {{0, kInputPress, 0, 0.0f, 0.0f}, {1, kInputPress, row.gap, 30.0f, 40.0f}});
        EXPECT_EQ(pinchValues().pinchActive, row.starts);
        if (row.starts) {
            EXPECT_FLOAT_EQ(pinchValues().pinchCentreX, 15.0f);
            EXPECT_FLOAT_EQ(pinchValues().pinchCentreY, 20.0f);
            EXPECT_FLOAT_EQ(pinchValues().pinchStartDistance, 50.0f);
            EXPECT_FLOAT_EQ(pinchValues().pinchDistance, 50.0f);
        }
    }
}

TEST_F(GestureTest, APinchReportsOncePastTheThresholdThenEveryChange) {
    PinchGesture g;
    play(g, {{0, kInputPress, 0, 0.0f, 0.0f}, {1, kInputPress, 0.1, 100.0f, 0.0f}});
    ASSERT_TRUE(pinchValues().pinchActive);
    struct Frame {
        const char* name;
        float finger1X;  // NAN: no drag this frame
        bool reports;
        int type;
        float delta;
    };
    const Frame frames[] = {
        {"+5.0: nothing", 105.0f, false, -1, 0.0f},
        {"+5.1: out", 105.1f, true, kInputPinchOut, 5.1f},
        {"no change: nothing", 105.1f, false, 0, 0.0f},
        {"small growth once moving", 105.3f, true, kInputPinchOut, 0.2f},
        {"shrinking: in", 100.0f, true, kInputPinchIn, -5.3f},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        g.feed(make({1, kInputDrag, 0.016, f.finger1X, 0.0f}));
        g.update();
        EXPECT_EQ(g.completed, f.reports);
        if (f.reports) {
            EXPECT_EQ(g.type, f.type);
            EXPECT_NEAR(pinchValues().pinchDelta, f.delta, 1e-4);
            EXPECT_FLOAT_EQ(pinchValues().pinchDistance, f.finger1X);
            EXPECT_FLOAT_EQ(pinchValues().pinchCentreX, f.finger1X / 2);
        }
        g.reset();
    }
    EXPECT_EQ(g.name, "pinch in");
    // Any record but a drag or a pressure change ends it.
    g.feed(make({0, kInputPressure, 0.016, 0.0f, 0.0f}));
    EXPECT_TRUE(pinchValues().pinchActive);
    g.feed(make({1, kInputTap, 0.016, 100.0f, 0.0f}));
    EXPECT_FALSE(pinchValues().pinchActive);
    EXPECT_FALSE(pinchValues().pinchMoving);
    g.feed(make({1, kInputDrag, 0.016, 150.0f, 0.0f}));
    g.update();
    EXPECT_FALSE(g.completed);
}

// --- Swipe ----------------------------------------------------------------

TEST_F(GestureTest, ASwipeFiresOncePerTouch) {
    SwipeGesture g;
    play(g, {{2, kInputPress, 0, 0.0f, 0.0f}, {2, kInputDrag, 0.03, 10.0f, 0.0f}});
    EXPECT_FALSE(g.completed);
    g.feed(make({2, kInputDrag, 0.03, 20.1f, 0.0f}));
    ASSERT_TRUE(g.completed);
    EXPECT_EQ(g.index, 2);
    EXPECT_EQ(g.type, kInputSwipe);
    EXPECT_FLOAT_EQ(getSwipeDirection(2).x, 1.0f);
    EXPECT_FLOAT_EQ(getSwipeDirection(2).y, 0.0f);
    EXPECT_FLOAT_EQ(swipeDistance(2), 20.1f);
    g.reset();
    EXPECT_NE(g.start(2), nullptr);  // reset keeps the starts
    g.feed(make({2, kInputDrag, 0.01, 40.0f, 0.0f}));
    EXPECT_FALSE(g.completed);

    // Lifted and down again: it can fire again.
    play(g, {{2, kInputRelease, 0.1}, {2, kInputPress, 0.1, 0.0f, 0.0f}, {2, kInputDrag, 0.05, 0.0f, 25.0f}});
    EXPECT_TRUE(g.completed);
    EXPECT_FLOAT_EQ(getSwipeDirection(2).y, 1.0f);
}

TEST_F(GestureTest, ASwipeRestarts) {
    struct Row {
        const char* name;
        std::vector<Touch> touches;
        bool completes;
        bool hasStart;
    };
    const std::vector<Row> rows = {
        {"turning so the dot product falls below 0.3",
         {{0, kInputPress, 0, 0.0f, 0.0f}, {0, kInputDrag, 0.01, 10.0f, 0.0f}, {0, kInputDrag, 0.01, 2.0f, 10.0f}},
         false,
         false},
        {"turning but staying at 0.3 or above",
         {{0, kInputPress, 0, 0.0f, 0.0f}, {0, kInputDrag, 0.01, 10.0f, 0.0f}, {0, kInputDrag, 0.01, 10.0f, 31.0f}},
         true,
         true},
        {"after restarting a drag becomes the start",
         {{0, kInputPress, 0, 0.0f, 0.0f},
          {0, kInputDrag, 0.01, 10.0f, 0.0f},
          {0, kInputDrag, 0.01, 0.0f, 10.0f},
          {0, kInputDrag, 0.01, 0.0f, 20.0f},
          {0, kInputDrag, 0.01, 0.0f, 40.5f}},
         true,
         true},
        {"too slow: the start is dropped and the drag starts anew",
         {{0, kInputPress, 0, 0.0f, 0.0f}, {0, kInputDrag, 0.05, 5.0f, 0.0f}, {0, kInputDrag, 0.06, 25.0f, 0.0f}},
         false,
         true},
        {"a hover move counts as a drag",
         {{0, kInputMove, 0, 0.0f, 0.0f}, {0, kInputMove, 0.05, 0.0f, -21.0f}},
         true,
         true},
        {"a tap drops the start", {{0, kInputPress, 0, 0.0f, 0.0f}, {0, kInputTap, 0.05}}, false, false},
        {"pointer records are not swiped",
         {{0, kInputPress, 0, 0.0f, 0.0f, 0, kInputDevicePointer},
          {0, kInputDrag, 0.05, 30.0f, 0.0f, 0, kInputDevicePointer}},
         false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SwipeGesture g;
        play(g, row.touches);
        EXPECT_EQ(g.completed, row.completes);
        EXPECT_EQ(g.start(0) != nullptr, row.hasStart);
        if (!row.hasStart) {
            EXPECT_EQ(swipeDistance(0), 0.0f);
            EXPECT_EQ(getSwipeDirection(0).x, 0.0f);
        }
    }
}

TEST_F(GestureTest, FingersOutsideTheSixAreIgnored) {
    SwipeGesture g;
    play(g, {{6, kInputPress}, {6, kInputDrag, 0.01, 50.0f}, {-1, kInputPress}, {-1, kInputDrag, 0.01, 50.0f}});
    EXPECT_FALSE(g.completed);
    EXPECT_EQ(getSwipeDirection(6).x, 0.0f);
    EXPECT_EQ(getSwipeDirection(-1).x, 0.0f);
    EXPECT_EQ(swipeDistance(-1), 0.0f);
}

// --- The list and the frame step --------------------------------------------

class GestureListTest : public GestureTest {
protected:
    void SetUp() override {
        GestureTest::SetUp();
        clearGestureListeners();
        setUpGestures();
    }
    void TearDown() override {
        clearGestureListeners();
        GestureTest::TearDown();
    }
    void feedAll(const std::vector<Touch>& touches) {
        for (const Touch& t : touches) {
            InputEvent r = make(t);
            feedGestures(r);
        }
    }
};

TEST_F(GestureListTest, TheListenersInTheirOrder) {
    setUpGestures();  // a second start adds none
    std::vector<std::string> names;
    std::vector<int> types;
    for (auto& g : gestureListeners()) {
        names.push_back(g->name);
        types.push_back(g->type);
    }
    const std::vector<std::string> expectedNames = {
        "2 finger press", "2 finger release", "2 finger tap", "3 finger press", "3 finger release",
        "3 finger tap",   "4 finger press",   "4 finger release", "4 finger tap", "5 finger press",
        "5 finger release", "5 finger tap",   "pinch",          "swipe"};
    const std::vector<int> expectedTypes = {12, 14, 13, 16, 18, 17, 20, 22, 21, 20, 22, 21, -1, 25};
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(types, expectedTypes);
    EXPECT_EQ(gestureListeners()[10]->steps().size(), 5u);
    EXPECT_EQ(gestureListeners()[10]->steps()[4].fingerIndex, 4);
    EXPECT_EQ(gestureListeners()[10]->steps()[4].eventType, kInputRelease);
    EXPECT_EQ(gestureListeners()[10]->steps()[4].maxMicros, 100000);
}

TEST_F(GestureListTest, TheStepHandsBackEachCompletedGestureOnceAndResetsIt) {
    feedAll({{0, kInputTap, 0, 10.0f, 10.0f, 1}, {1, kInputTap, 0.05, 30.0f, 20.0f, 1}});
    InputEvent out[4];
    ASSERT_EQ(stepGestures(out, 4), 1);
    EXPECT_EQ(out[0].type, kInputTwoFingerTap);
    EXPECT_FLOAT_EQ(out[0].x, 20.0f);
    EXPECT_EQ(stepGestures(out, 4), 0);

    // No room: it waits for the next frame.
    feedAll({{0, kInputPress, 1.0}, {1, kInputPress, 0.05}});
    EXPECT_EQ(stepGestures(out, 0), 0);
    ASSERT_EQ(stepGestures(out, 4), 1);
    EXPECT_EQ(out[0].type, kInputTwoFingerPress);
}

TEST_F(GestureListTest, ThePinchIsMeasuredInTheStepAfterTheRecords) {
    feedAll({{0, kInputPress, 0, 0.0f, 0.0f}, {1, kInputPress, 0.2, 0.0f, 40.0f}});
    InputEvent out[4];
    stepGestures(out, 4);
    feedAll({{1, kInputDrag, 0.016, 0.0f, 30.0f}});
    ASSERT_EQ(stepGestures(out, 4), 1);
    EXPECT_EQ(out[0].type, kInputPinchIn);
    EXPECT_EQ(out[0].index, 0);
    EXPECT_FLOAT_EQ(pinchValues().pinchDistance, 30.0f);
}

}  // namespace
}  // namespace keld
