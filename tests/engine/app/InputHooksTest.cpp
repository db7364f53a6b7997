// The input phase with hook doubles: the order of every point, the records
// that reach layers and gestures, focus loss and the main-thread start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationTestSupport.h"
#include "engine/app/InputHooks.h"

namespace keld {
namespace {

std::vector<std::string>& steps() {
    static std::vector<std::string> list;
    return list;
}
void note(const std::string& step) { steps().push_back(step); }

void onInputBegin(Event*) { note("16"); }
void onInputEnd(Event*) { note("17"); }
void frameStart() { note("start, pending " + std::to_string(inputEventBuffer().pendingCount())); }
void reportsEnd() { note("end"); }
// Takes record 1 and appends record 2, as the action translation does.
void translate(InputEvent* records, int& count) {
    note("translate " + std::to_string(count));
    records[1].consumed = true;
    records[count].reset();
    records[count].index = 2;
    ++count;
}
void before(InputEvent& r) { note("before " + std::to_string(r.index)); }
void after(InputEvent& r) { note("after " + std::to_string(r.index)); }
void feed(InputEvent& r) { note("feed " + std::to_string(r.index)); }
int gestureStep(InputEvent* completed, int capacity) {
    note("gestures");
    completed[0].reset();
    completed[0].type = kInputTwoFingerTap;
    completed[0].index = 9;
    return 1;
}

struct LoggingLayer : testing::FakeLayer {
    std::string name;
    int consumeIndex = -1;
    bool offerInput(InputEvent& event, bool capture) override {
        note(name + " " + std::to_string(event.index));
        return event.index == consumeIndex;
    }
};

class InputPhaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetApplicationFrame();
        GlobalEvents::addEventListener(GlobalEvents::INPUT_BEGIN, FunctionFunctor<Event*>(&onInputBegin));
        GlobalEvents::addEventListener(GlobalEvents::INPUT_END, FunctionFunctor<Event*>(&onInputEnd));
        app = new KeldApplication();
        top.name = "top";
        l2.name = "2D";
        l3.name = "3D";
        app->setTopLayer(&top);
        app->setScene(&l2, &l3);
        savedBeforeLayers_ = routeBeforeLayersHook();
        setRouteBeforeLayersHook(nullptr);
        steps().clear();
    }
    void TearDown() override {
        setPointerFrameHooks(nullptr, nullptr);
        setInputTranslateHook(nullptr);
        setRouteStepHooks(nullptr, nullptr);
        setGestureHooks(nullptr, nullptr);
        setRouteBeforeLayersHook(savedBeforeLayers_);
        app->setTopLayer(nullptr);
        app->setScene(nullptr, nullptr);
        GlobalEvents::removeEventListener(GlobalEvents::INPUT_BEGIN, FunctionFunctor<Event*>(&onInputBegin));
        GlobalEvents::removeEventListener(GlobalEvents::INPUT_END, FunctionFunctor<Event*>(&onInputEnd));
        testing::resetApplicationFrame();
    }
    static void post(int index) {
        InputEvent* r = acquireInputEvent();
        ASSERT_NE(r, nullptr);
        r->reset();
        r->index = index;
    }
    KeldApplication* app = nullptr;
    LoggingLayer top, l2, l3;
    RouteBeforeLayersHook savedBeforeLayers_ = nullptr;
};

TEST_F(InputPhaseTest, EveryPointRunsInOrder) {
    setPointerFrameHooks(&frameStart, &reportsEnd);
    setInputTranslateHook(&translate);
    setRouteStepHooks(&before, &after);
    setGestureHooks(&feed, &gestureStep);
    post(0);
    post(1);
    l2.consumeIndex = 0;  // record 0 goes no further than the 2D layer
    app->processInput();
    const std::vector<std::string> expected{
        "start, pending 2", "16",    "translate 2", "end",
        "before 0",         "top 0", "2D 0",        "after 0", "feed 0",
        // record 1 was taken by the translation: nothing sees it
        "before 2", "top 2", "2D 2", "3D 2", "after 2", "feed 2",
        "gestures", "top 9", "2D 9", "3D 9", "17"};
    EXPECT_EQ(steps(), expected);
    EXPECT_TRUE(inputEventBuffer().readEvents()[0].consumed);
}

TEST_F(InputPhaseTest, WithoutHooksEveryRecordStillReachesTheLayers) {
    post(0);
    app->processInput();
    EXPECT_EQ(steps(), (std::vector<std::string>{"16", "top 0", "2D 0", "3D 0", "17"}));
}

// Takes record 1 only.
bool inputHooksTakeOne(InputEvent& r) {
    note("first " + std::to_string(r.index));
    return r.index == 1;
}

TEST_F(InputPhaseTest, TheHookBeforeTheLayersTakesRecordsFromEveryLayer) {
    setRouteStepHooks(&before, &after);
    setRouteBeforeLayersHook(&inputHooksTakeOne);
    post(0);
    post(1);
    app->processInput();
    // The route steps still run around a record the hook took.
    const std::vector<std::string> expected{"16",      "before 0", "first 0",  "top 0",   "2D 0", "3D 0",
                                            "after 0", "before 1", "first 1", "after 1", "17"};
    EXPECT_EQ(steps(), expected);
    EXPECT_FALSE(inputEventBuffer().readEvents()[0].consumed);
    EXPECT_TRUE(inputEventBuffer().readEvents()[1].consumed);
}

struct FocusApp : KeldApplication {
    void onFocusLost() override { note("app lost"); }
    void onFocusLostLate() override { note("app lost late"); }
};
void releaseKeys() { note("keys"); }
void releasePointers() { note("pointers"); }
void mainThreadStarted() { note("main thread"); }

TEST(InputFocusLoss, TheStepsRunAfterTheApplicationsHooks) {
    testing::resetApplicationFrame();
    new FocusApp();
    struct TestPlugin : OSPlugin {} plugin;
    ASSERT_TRUE(addFocusLossStep(&releaseKeys));
    ASSERT_TRUE(addFocusLossStep(&releasePointers));
    ASSERT_TRUE(addFocusLossStep(&releaseKeys));  // kept once
    steps().clear();
    plugin.handleInterrupt(OSPlugin::kInterruptFocusGained);
    plugin.handleInterrupt(OSPlugin::kInterruptFocusLost);
    EXPECT_EQ(steps(), (std::vector<std::string>{"app lost", "app lost late", "keys", "pointers"}));
    removeFocusLossStep(&releaseKeys);
    removeFocusLossStep(&releasePointers);
    steps().clear();
    plugin.handleInterrupt(OSPlugin::kInterruptFocusLost);
    EXPECT_EQ(steps(), (std::vector<std::string>{"app lost", "app lost late"}));

    setMainThreadStartHook(&mainThreadStarted);
    steps().clear();
    plugin.initMainThread();
    setMainThreadStartHook(nullptr);
    EXPECT_EQ(steps(), std::vector<std::string>{"main thread"});
    testing::resetApplicationFrame();
}

}  // namespace
}  // namespace keld
