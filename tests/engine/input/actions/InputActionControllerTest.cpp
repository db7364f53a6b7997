#include "engine/input/actions/InputActionController.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/InputHooks.h"
#include "engine/core/os/FrameClock.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/KeyState.h"
#include "engine/input/Mouse.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/glyphs/ButtonList.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

constexpr int kKeyW = kKeyA + ('W' - 'A');
constexpr int kKeyD = kKeyA + ('D' - 'A');
constexpr int kTestLayer = 20;

const void* const kOwnerA = reinterpret_cast<const void*>(0x1000);
const void* const kOwnerB = reinterpret_cast<const void*>(0x2000);

class InputActionControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerDefaultInputActions();
        c = InputActionController::instance();
        c->reset();
        inputEventBuffer().clear();
        Mouse::current()->setPosition(100.0f, 100.0f);
    }
    void TearDown() override {
        c->reset();
        resetInputActions();
        resetKeyState();
        resetDeviceValues();
        inputEventBuffer().clear();
        Mouse* mouse = Mouse::current();
        mouse->hiddenForNavigation = false;
        mouse->setPosition(0.0f, 0.0f);
        IGamePad::current()->buttonStates.clear();
        setMouseModeTogglePending(false);
        setPointerInputMode(1);
    }

    InputEvent& add(int device, int type, int index, float x = 0.0f, float y = 0.0f) {
        InputEvent& e = frame[count++];
        e.set(device, type, false, x, y);
        e.index = index;
        return e;
    }
    void run() { c->processFrameEvents(frame.data(), count); }
    InputAction& action(const char* name) {
        InputAction* a = findInputAction(name);
        EXPECT_NE(a, nullptr) << name;
        return *a;
    }
    // A layer of the test's own with one pointer-bound action per row.
    InputAction& addPointerAction(int layer, const char* name, int button, int kind) {
        ActionLayer* record = findActionLayer(layer);
        if (!record) {
            record = new ActionLayer(layer);
            registerActionLayer(layer, record);
        }
        InputAction* a = record->addAction(name, -1, -1, 0);
        a->mouseButton = button;
        a->mouseKind = kind;
        return *a;
    }
    std::vector<std::string> names(int from = 0) const {
        std::vector<std::string> out;
        for (int i = from; i < count; ++i) out.push_back(frame[i].actionName);
        return out;
    }

    InputActionController* c = nullptr;
    std::array<InputEvent, InputActionController::kFrameCapacity> frame{};
    int count = 0;
};

// --- Flags -------------------------------------------------------------------------------------

TEST_F(InputActionControllerTest, SuspendLeavesKeysAloneAndResumeMatchesAgain) {
    c->setBaseLayer(kBaseActionLayer);
    add(kInputDeviceKeyboard, kInputKeyDown, kKeyF1);
    run();
    EXPECT_TRUE(frame[0].consumed);

    c->setSuspended(true);
    count = 0;
    add(kInputDeviceKeyboard, kInputKeyDown, kKeySpace);
    run();
    EXPECT_FALSE(frame[0].consumed);
    EXPECT_TRUE(frame[0].actionName.empty());

    c->setSuspended(false);
    count = 0;
    add(kInputDeviceKeyboard, kInputKeyDown, kKeySpace);
    run();
    EXPECT_EQ(frame[0].actionName, "Interact");
}

TEST_F(InputActionControllerTest, SecondSuspendKeepsWhatTheFirstSaved) {
    c->capturePointer = 0;
    c->setSuspended(true);
    c->setSuspended(true);
    c->setSuspended(false);
    EXPECT_EQ(c->matchPad + c->capturePad + c->matchKeys + c->captureKeys + c->matchPointer, 5);
    EXPECT_EQ(c->capturePointer, 0);
}

// --- The stack ---------------------------------------------------------------------------------

TEST_F(InputActionControllerTest, AcquirePlacesBelowTheMouseLayerOrAtTheGivenPosition) {
    EXPECT_FALSE(c->acquireLayer(3, kOwnerA, -1));  // no base layer yet
    EXPECT_TRUE(c->stack().empty());
    c->setBaseLayer(kBaseActionLayer);
    c->enterMouseMode();
    ASSERT_EQ(c->stack().back().layer, kMouseModeActionLayer);

    EXPECT_TRUE(c->acquireLayer(3, kOwnerA, -1));
    EXPECT_TRUE(c->acquireLayer(2, kOwnerA, 99));
    std::vector<int> layers;
    for (const auto& e : c->stack()) layers.push_back(e.layer);
    EXPECT_EQ(layers, (std::vector<int>{8, 3, 2, 7}));

    EXPECT_TRUE(c->acquireLayer(3, kOwnerA, 0));  // moved, not doubled
    EXPECT_TRUE(c->acquireLayer(3, kOwnerB, -1));
    layers.clear();
    for (const auto& e : c->stack()) layers.push_back(e.layer);
    EXPECT_EQ(layers, (std::vector<int>{3, 8, 2, 3, 7}));
    EXPECT_EQ(c->stack().front().owner, kOwnerA);
}

TEST_F(InputActionControllerTest, RefusalsLeaveTheStackAsItWas) {
    c->setBaseLayer(kBaseActionLayer);
    c->acquireLayer(1, kOwnerA, -1);
    const auto before = c->stack();
    EXPECT_FALSE(c->acquireLayer(kBaseActionLayer, kOwnerA, -1));  // not acquirable
    EXPECT_FALSE(c->releaseLayer(1, kOwnerB));
    EXPECT_FALSE(c->releaseLayer(2, kOwnerA));
    EXPECT_EQ(c->stack(), before);
    EXPECT_TRUE(c->isTopLayer(1, kOwnerA));
    EXPECT_TRUE(c->releaseLayer(1, kOwnerA));
    EXPECT_FALSE(c->isTopLayer(1, kOwnerA));
}

TEST_F(InputActionControllerTest, BaseLayerReplacedAndRestored) {
    EXPECT_TRUE(c->setBaseLayer(kBaseActionLayer));
    EXPECT_FALSE(c->setBaseLayer(kBaseActionLayer));
    EXPECT_EQ(c->previousBaseLayer, -1);
    EXPECT_TRUE(c->setBaseLayer(9));
    EXPECT_EQ(c->previousBaseLayer, kBaseActionLayer);
    EXPECT_FALSE(c->setBaseLayer(9));
    EXPECT_EQ(c->previousBaseLayer, kBaseActionLayer);
    c->restorePreviousBaseLayer();
    EXPECT_EQ(c->stack().front().layer, kBaseActionLayer);
    EXPECT_EQ(c->stack().front().owner, baseLayerOwner());
    EXPECT_EQ(c->previousBaseLayer, -1);
}

TEST_F(InputActionControllerTest, StackedActionsAreFoundFirst) {
    c->setBaseLayer(kBaseActionLayer);
    c->acquireLayer(0, kOwnerA, -1);
    EXPECT_EQ(c->findAction("Interact")->layer, kBaseActionLayer);
    EXPECT_EQ(c->findAction("Heavy Attack"), nullptr);  // layer 9 is not stacked
    EXPECT_EQ(findInputAction("GenericConfirm")->layer, 0);
    EXPECT_EQ(c->getLayerName(kBaseActionLayer, true), findActionLayer(kBaseActionLayer)->keyName());
    EXPECT_EQ(c->getLayerName(40, false), "");
}

// The matcher answers from the layers as they are now: registered,
// replaced or rebound after they were stacked.
TEST_F(InputActionControllerTest, MatchingFollowsLayersAndBindingsChangedAfterStacking) {
    constexpr int kKeyK = kKeyA + ('K' - 'A');
    constexpr int kKeyJ = kKeyA + ('J' - 'A');
    c->setBaseLayer(kBaseActionLayer);
    c->acquireLayer(kTestLayer, kOwnerA, -1);
    auto matchKey = [&](int key) {
        count = 0;
        add(kInputDeviceKeyboard, kInputKeyDown, key);
        add(kInputDeviceKeyboard, kInputKeyUp, key);
        run();
        return frame[0].actionName;
    };
    auto matchPad = [&](int button) {
        count = 0;
        add(kInputDeviceGamePad, kInputPadButtonDown, button);
        add(kInputDeviceGamePad, kInputPadButtonUp, button);
        run();
        return frame[0].actionName;
    };
    EXPECT_EQ(matchKey(kKeyK), "");  // stacked before it has a record
    auto* first = new ActionLayer(kTestLayer);
    first->addAction("Early", kKeyK, -1, 0);
    registerActionLayer(kTestLayer, first);
    EXPECT_EQ(matchKey(kKeyK), "Early");
    auto* second = new ActionLayer(kTestLayer);
    InputAction* late = second->addAction("Late", kKeyK, -1, 0);
    registerActionLayer(kTestLayer, second);
    EXPECT_EQ(matchKey(kKeyK), "Late");
    constexpr int kKeyL = kKeyA + ('L' - 'A');
    second->addAction("Added", kKeyL, -1, 0);
    EXPECT_EQ(matchKey(kKeyL), "Added");
    late->key = -1;
    late->addBindings(kKeyJ, kPadY);
    EXPECT_EQ(matchKey(kKeyK), "");
    EXPECT_EQ(matchKey(kKeyJ), "Late");
    EXPECT_EQ(matchPad(kPadY), "Late");
    c->releaseLayer(kTestLayer, kOwnerA);
    EXPECT_EQ(matchKey(kKeyJ), "");
    EXPECT_EQ(matchPad(kPadY), "");
}

// Each code finds its topmost binding: the key, an extra key, a direction
// set, pad buttons, and codes past the named keys and buttons.
TEST_F(InputActionControllerTest, EachCodeFindsItsTopmostBinding) {
    constexpr int kKeyK = kKeyA + ('K' - 'A');
    constexpr int kFarKey = kKeyCount + 7;
    constexpr int kFarButton = kGamePadButtonCount + 3;
    c->setBaseLayer(kBaseActionLayer);
    auto* lower = new ActionLayer(kTestLayer);
    registerActionLayer(kTestLayer, lower);
    auto* upper = new ActionLayer(kTestLayer + 1);
    registerActionLayer(kTestLayer + 1, upper);
    lower->addAction("LowKey", kKeyK, kPadX, 0)->addBindings(kFarKey, kFarButton);
    lower->addAction("LowArrows", kKeySetArrows, kPadSetDpad, 0);
    upper->addAction("HighExtra", -1, -1, 0)->addBindings(kKeyK, kFarButton);
    upper->addAction("HighFar", kFarKey, -1, 0);
    c->acquireLayer(kTestLayer, kOwnerA, -1);
    c->acquireLayer(kTestLayer + 1, kOwnerA, -1);
    const struct {
        int device;
        int code;
        const char* name;
    } rows[] = {
        {kInputDeviceKeyboard, kKeyK, "HighExtra"},      {kInputDeviceKeyboard, kFarKey, "HighFar"},
        {kInputDeviceKeyboard, kKeyLeft, "LowArrows"},   {kInputDeviceKeyboard, -3, ""},
        {kInputDeviceGamePad, kPadX, "LowKey"},          {kInputDeviceGamePad, kFarButton, "HighExtra"},
        {kInputDeviceGamePad, kPadDpadDown, "LowArrows"}, {kInputDeviceGamePad, -1, ""},
    };
    for (const auto& row : rows) {
        count = 0;
        add(row.device, row.device == kInputDeviceKeyboard ? kInputKeyDown : kInputPadButtonDown, row.code);
        run();
        EXPECT_EQ(frame[0].actionName, row.name) << row.code;
    }
    // The upper layer let go: the lower bindings answer in the next frame.
    c->releaseLayer(kTestLayer + 1, kOwnerA);
    count = 0;
    add(kInputDeviceKeyboard, kInputKeyDown, kKeyK);
    add(kInputDeviceGamePad, kInputPadButtonDown, kFarButton);
    run();
    EXPECT_EQ(frame[0].actionName, "LowKey");
    EXPECT_EQ(frame[1].actionName, "LowKey");
}

int refreshes = 0;
Button* fakeButton() { return reinterpret_cast<Button*>(0x10); }

TEST_F(InputActionControllerTest, EveryStackChangeRefreshesThePrompts) {
    ButtonListCalls calls;
    calls.first = [] { return fakeButton(); };
    calls.next = [](Button*) -> Button* { return nullptr; };
    calls.resetPointerPress = calls.releasePointerPress = calls.cancelPointerPress = [](Button*, int) {};
    calls.sameScrollPane = [](Button*, Button*) { return false; };
    calls.isReleased = [](Button*) { return false; };
    calls.refreshPrompt = [](Button*) { ++refreshes; };
    calls.refreshInputState = [](Button*) {};
    ASSERT_TRUE(installButtonList(calls));
    refreshes = 0;
    c->setBaseLayer(kBaseActionLayer);
    c->acquireLayer(1, kOwnerA, -1);
    c->releaseLayer(1, kOwnerA);
    c->releaseLayer(1, kOwnerA);  // nothing changed
    EXPECT_EQ(refreshes, 3);
    resetButtonList();
}

// --- First pass: pointer -----------------------------------------------------------------------

TEST_F(InputActionControllerTest, UnmatchedPointerRecords) {
    struct Row {
        const char* name;
        bool mouseMode;
        int type;
        int index;
        bool consumed;
    };
    const Row rows[] = {
        {"wheel stays for the display list", false, kInputWheel, 2, false},
        {"press is taken", false, kInputPress, 1, true},
        {"virtual pointer's drag in mouse mode", true, kInputDrag, 0, false},
        {"virtual pointer's hover in mouse mode", true, kInputMove, Mouse::kHoverIndex, false},
        {"other index in mouse mode", true, kInputPress, 1, true},
    };
    c->setBaseLayer(kBaseActionLayer);
    InputAction& drag = addPointerAction(kTestLayer, "Drag", -1, kMouseBindDrag);
    for (const Row& row : rows) {
        c->mouseMode = row.mouseMode ? 1 : 0;
        count = 0;
        add(kInputDevicePointer, row.type, row.index);
        run();
        EXPECT_EQ(frame[0].consumed, row.consumed) << row.name;
        EXPECT_TRUE(frame[0].actionName.empty()) << row.name;
    }
    // Not stacked, so never tested; stacked, it takes the drag.
    c->mouseMode = 1;
    c->acquireLayer(kTestLayer, kOwnerA, -1);
    count = 0;
    add(kInputDevicePointer, kInputDrag, 0);
    add(kInputDevicePointer, kInputDrag, 1, 5.0f, 6.0f);
    run();
    EXPECT_TRUE(frame[0].actionName.empty());
    EXPECT_EQ(frame[1].actionName, "Drag");
    EXPECT_EQ(frame[1].index, 1);
    EXPECT_TRUE(frame[1].isAxis);
    EXPECT_FLOAT_EQ(frame[1].x, 5.0f);
    EXPECT_TRUE(drag.active);  // bound to any button: never released by the pointer's state

    // A held button binding lets go once the pointer no longer holds it.
    InputAction& click = addPointerAction(kTestLayer, "Click", 1, kMouseBindClick);
    count = 0;
    add(kInputDevicePointer, kInputPress, 1);
    run();
    EXPECT_EQ(frame[0].actionName, "Click");
    EXPECT_FALSE(frame[0].consumed);
    EXPECT_FALSE(click.active);
}

TEST_F(InputActionControllerTest, TapBindingsFireThePressFirst) {
    struct Row {
        const char* name;
        std::vector<int> kinds;  // top layer first
        std::vector<std::string> appended;
    };
    const Row rows[] = {
        {"tap binding", {kMouseBindTap}, {"Bound0", "Bound0"}},
        {"click above tap", {kMouseBindClick, kMouseBindTap}, {"Bound1", "Bound1"}},
        {"tap above click", {kMouseBindTap, kMouseBindClick}, {"Bound0", "Bound0", "Bound1"}},
    };
    int nextLayer = kTestLayer;
    for (const Row& row : rows) {
        c->reset();
        c->mouseMode = 0;
        c->setBaseLayer(kBaseActionLayer);
        const int n = static_cast<int>(row.kinds.size());
        // Bottom first: each acquire goes on top.
        for (int i = n - 1; i >= 0; --i) {
            const int layer = nextLayer++;
            addPointerAction(layer, ("Bound" + std::to_string(i)).c_str(), 0, row.kinds[i]);
            c->acquireLayer(layer, kOwnerA, -1);
        }
        count = 0;
        add(kInputDevicePointer, kInputTap, 0);
        run();
        if (row.kinds.front() == kMouseBindClick) {
            // The click takes the device record over; the tap binding appends.
            EXPECT_EQ(frame[0].actionName, "Bound0") << row.name;
            EXPECT_EQ(frame[0].type, kInputTap) << row.name;
        } else {
            EXPECT_TRUE(frame[0].consumed) << row.name;
            EXPECT_TRUE(frame[0].actionName.empty()) << row.name;
        }
        EXPECT_EQ(names(1), row.appended) << row.name;
        EXPECT_EQ(frame[1].type, kInputPress) << row.name;
        EXPECT_EQ(frame[2].type, kInputTap) << row.name;
    }
}

TEST_F(InputActionControllerTest, FullFrameDropsTheTapsActionsAndLogsOnce) {
    c->mouseMode = 0;
    c->setBaseLayer(kBaseActionLayer);
    InputAction& tap = addPointerAction(kTestLayer, "Tap", 0, kMouseBindTap);
    c->acquireLayer(kTestLayer, kOwnerA, -1);
    // A press and its tap go together: one free record takes neither.
    for (int raw : {InputActionController::kFrameCapacity, InputActionController::kFrameCapacity - 1}) {
        count = 0;
        for (int i = 0; i < raw; ++i) add(kInputDevicePointer, kInputTap, 0);
        test::LogCapture log;
        run();
        EXPECT_EQ(count, raw);
        EXPECT_EQ(c->droppedLastFrame(), 2 * raw);
        EXPECT_FALSE(tap.active);
        EXPECT_EQ(log.matching("dropped, the frame is full").size(), 1u);
    }
}

TEST_F(InputActionControllerTest, FullFrameDropsAppendedRecordsWithTheirStateChange) {
    c->setBaseLayer(kBaseActionLayer);
    c->enableLegacyPadEvents();
    c->capturePad = 0;
    // Exactly the frame's size on the heap: a write past it is caught.
    std::vector<InputEvent> full(InputActionController::kFrameCapacity);
    for (InputEvent& e : full) {
        e.set(kInputDeviceGamePad, kInputPadButtonDown, false, 0, 0);
        e.index = kPadA;
    }
    int n = InputActionController::kFrameCapacity;
    test::LogCapture log;
    c->processFrameEvents(full.data(), n);
    EXPECT_EQ(n, InputActionController::kFrameCapacity);
    EXPECT_EQ(c->droppedLastFrame(), 2 * InputActionController::kFrameCapacity);
    EXPECT_FALSE(action("Interact").active);  // the dropped press holds nothing
    EXPECT_EQ(log.matching("dropped, the frame is full").size(), 1u);
}

// --- Keys and pad -----------------------------------------------------------------------------

TEST_F(InputActionControllerTest, ReleasingOneOfTwoDirectionKeysKeepsTheMoveHeld) {
    setKeyboardPresent(true);
    c->setBaseLayer(kBaseActionLayer);
    setKeyState(kKeyW, true);
    setKeyState(kKeyD, true);
    setKeyState(kKeyW, false);
    swapKeyStateBuffers();
    add(kInputDeviceKeyboard, kInputKeyUp, kKeyW);
    run();
    EXPECT_EQ(frame[0].actionName, "Move");
    EXPECT_EQ(frame[0].type, kInputKeyDown);
    EXPECT_FLOAT_EQ(frame[0].x, 1.0f);
    EXPECT_FLOAT_EQ(frame[0].y, 0.0f);
    InputAction& move = action("Move");
    EXPECT_TRUE(move.active);
    EXPECT_TRUE(move.activeByKey);
    EXPECT_FLOAT_EQ(move.valueX, 1.0f);

    setKeyState(kKeyD, false);
    swapKeyStateBuffers();
    count = 0;
    add(kInputDeviceKeyboard, kInputKeyUp, kKeyD);
    run();
    EXPECT_EQ(frame[0].type, kInputKeyUp);
    EXPECT_FALSE(move.active);
}

// Key reports frame by frame (each with its record unless `lost`) and
// the Move action's vector after the frame: the sum of the keys held at
// the frame's end, of length 1, whatever order the frame's reports came in.
TEST_F(InputActionControllerTest, TheMoveVectorIsTheKeysHeldAtTheFramesEnd) {
    constexpr int kKeyS = kKeyA + ('S' - 'A');
    constexpr float kHalf = 0.70710678f;
    struct Report {
        int key;
        bool down;
    };
    struct Step {
        const char* what;
        std::vector<Report> reports;
        float x, y;
        bool active;
        bool lost = false;  // the reports' records never reach the frame
        bool recorded = true;  // the frame writes a Move record
    };
    const Step steps[] = {
        {"W", {{kKeyW, true}}, 0.0f, 1.0f, true},
        {"W+D", {{kKeyD, true}}, kHalf, kHalf, true},
        {"D alone", {{kKeyW, false}}, 1.0f, 0.0f, true},
        {"D+A cancel", {{kKeyA, true}}, 0.0f, 0.0f, true},
        {"A", {{kKeyD, false}}, -1.0f, 0.0f, true},
        {"A+S", {{kKeyS, true}}, -kHalf, -kHalf, true},
        {"all up", {{kKeyA, false}, {kKeyS, false}}, 0.0f, 0.0f, false},
        {"D then W in one frame", {{kKeyD, true}, {kKeyW, true}}, kHalf, kHalf, true},
        {"W up, S down in one frame", {{kKeyW, false}, {kKeyS, true}}, kHalf, -kHalf, true},
        {"S up, W down in one frame", {{kKeyS, false}, {kKeyW, true}}, kHalf, kHalf, true},
        {"W up, D up and D down again", {{kKeyW, false}, {kKeyD, false}, {kKeyD, true}}, 1.0f, 0.0f, true},
        {"W down, its record lost", {{kKeyW, true}}, kHalf, kHalf, true, true},
        {"all up, the records lost", {{kKeyW, false}, {kKeyD, false}}, 0.0f, 0.0f, false, true},
        {"D", {{kKeyD, true}}, 1.0f, 0.0f, true},
        {"D then W", {{kKeyW, true}}, kHalf, kHalf, true},
        {"W alone", {{kKeyD, false}}, 0.0f, 1.0f, true},
        {"W up, D down in one frame", {{kKeyW, false}, {kKeyD, true}}, 1.0f, 0.0f, true},
        {"D held on, no reports", {}, 1.0f, 0.0f, true, false, false},
        {"D up", {{kKeyD, false}}, 0.0f, 0.0f, false},
    };
    setKeyboardPresent(true);
    c->setBaseLayer(kBaseActionLayer);
    InputAction& move = action("Move");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        count = 0;
        for (const Report& r : step.reports) {
            setKeyState(r.key, r.down);
            if (!step.lost) add(kInputDeviceKeyboard, r.down ? kInputKeyDown : kInputKeyUp, r.key);
        }
        swapKeyStateBuffers();
        run();
        EXPECT_NEAR(move.valueX, step.x, 1e-6f);
        EXPECT_NEAR(move.valueY, step.y, 1e-6f);
        EXPECT_EQ(move.active != 0, step.active);
        // The frame's last Move record says the same.
        const InputEvent* last = nullptr;
        for (int i = 0; i < count; ++i) {
            if (frame[i].actionName == "Move") last = &frame[i];
        }
        if (!step.recorded) {
            EXPECT_EQ(last, nullptr);
            continue;
        }
        ASSERT_NE(last, nullptr);
        EXPECT_NEAR(last->x, step.x, 1e-6f);
        EXPECT_NEAR(last->y, step.y, 1e-6f);
        EXPECT_EQ(last->type, step.active ? kInputKeyDown : kInputKeyUp);
    }
    // A frame with no report and no change adds no record.
    count = 0;
    swapKeyStateBuffers();
    run();
    EXPECT_EQ(count, 0);
}

TEST_F(InputActionControllerTest, WithoutCaptureTheActionIsAppended) {
    c->setBaseLayer(kBaseActionLayer);
    c->captureKeys = 0;
    c->capturePad = 0;
    add(kInputDeviceKeyboard, kInputKeyDown, kKeySpace);
    add(kInputDeviceGamePad, kInputPadButtonDown, kPadB);
    run();
    EXPECT_EQ(names(), (std::vector<std::string>{"", "", "Interact", "Run/Dash"}));
    EXPECT_FALSE(frame[0].consumed);
    EXPECT_EQ(frame[3].device, kInputDeviceGamePad);
    EXPECT_TRUE(action("Run/Dash").activeByPad);
}

TEST_F(InputActionControllerTest, OutOfRangeDirectionsReadNothingOutside) {
    setKeyboardPresent(true);
    c->setBaseLayer(kBaseActionLayer);
    c->acquireLayer(2, kOwnerA, -1);
    InputAction& menu = action("GenericPrimaryMenuMove");
    menu.keyDirections = {5000, -1, kKeyA, 5000};
    menu.padDirections = {kPadDpadUp, 5000, -1, -5000};
    IGamePad::current()->buttonStates.assign(1, IGamePad::ButtonRow{});
    IGamePad::current()->buttonStates[0][kPadDpadUp] = 1;
    setKeyState(kKeyA, true);
    swapKeyStateBuffers();
    add(kInputDeviceKeyboard, kInputKeyDown, kKeyA);
    add(kInputDeviceGamePad, kInputPadButtonDown, kPadDpadUp);
    run();
    EXPECT_EQ(frame[0].actionName, "GenericPrimaryMenuMove");
    EXPECT_FLOAT_EQ(frame[0].x, -1.0f);
    EXPECT_EQ(frame[1].actionName, "GenericPrimaryMenuMove");
    EXPECT_FLOAT_EQ(frame[1].y, 1.0f);
    EXPECT_FLOAT_EQ(frame[1].x, 0.0f);
}

TEST_F(InputActionControllerTest, PadDirectionsRebuildTheValue) {
    c->setBaseLayer(kBaseActionLayer);
    c->acquireLayer(2, kOwnerA, -1);
    IGamePad::current()->buttonStates.assign(1, IGamePad::ButtonRow{});
    IGamePad::current()->buttonStates[0][kPadDpadRight] = 1;
    add(kInputDeviceGamePad, kInputPadButtonUp, kPadDpadUp);
    run();
    EXPECT_EQ(frame[0].actionName, "GenericPrimaryMenuMove");
    EXPECT_FLOAT_EQ(frame[0].x, 1.0f);
    EXPECT_TRUE(action("GenericPrimaryMenuMove").active);
}

TEST_F(InputActionControllerTest, APressReadAfterItsReleaseKeepsItsDirection) {
    c->setBaseLayer(kBaseActionLayer);
    c->acquireLayer(2, kOwnerA, -1);
    // The pad let the buttons go before their presses are read.
    IGamePad::current()->buttonStates.assign(1, IGamePad::ButtonRow{});
    const struct {
        int button;
        float x, y;
    } rows[] = {{kPadDpadRight, 1.0f, 0.0f}, {kPadDpadDown, 0.0f, -1.0f}};
    for (const auto& row : rows) {
        count = 0;
        add(kInputDeviceGamePad, kInputPadButtonDown, row.button);
        run();
        EXPECT_EQ(frame[0].actionName, "GenericPrimaryMenuMove") << row.button;
        EXPECT_FLOAT_EQ(frame[0].x, row.x) << row.button;
        EXPECT_FLOAT_EQ(frame[0].y, row.y) << row.button;
    }
}

TEST_F(InputActionControllerTest, LegacyRecordFollowsEveryPadRecord) {
    c->enableLegacyPadEvents();
    c->setBaseLayer(kBaseActionLayer);
    add(kInputDeviceGamePad, kInputPadButtonDown, kPadA);
    run();
    ASSERT_EQ(count, 2);
    EXPECT_EQ(frame[0].actionName, "Interact");
    EXPECT_EQ(frame[1].actionName, "legacy_A");
    EXPECT_EQ(frame[1].actionId, 0u);
    EXPECT_EQ(frame[1].type, kInputPadButtonDown);
    EXPECT_EQ(Device::inputMode(), 2);
}

TEST_F(InputActionControllerTest, StackedTakerReleasesTheHeldActionNextFrame) {
    c->setBaseLayer(kBaseActionLayer);
    add(kInputDeviceGamePad, kInputPadButtonDown, kPadA);
    run();
    InputAction& interact = action("Interact");
    ASSERT_TRUE(interact.activeByPad);
    c->acquireLayer(9, kOwnerA, -1);
    EXPECT_FALSE(interact.active);
    InputAction& heavy = *findActionLayer(9)->findAction("Heavy Attack");
    EXPECT_TRUE(heavy.suppressed);

    inputEventBuffer().swap();
    ASSERT_EQ(inputEventBuffer().readCount(), 1);
    const InputEvent& up = inputEventBuffer().readEvents()[0];
    EXPECT_EQ(up.actionName, "Interact");
    EXPECT_EQ(up.device, kInputDeviceGamePad);
    EXPECT_EQ(up.type, kInputPadButtonUp);

    // The taker's first press clears the mark; a suppressed held action
    // swallows its pad records and lets go on the release.
    count = 0;
    add(kInputDeviceGamePad, kInputPadButtonDown, kPadA);
    run();
    EXPECT_EQ(frame[0].actionName, "Heavy Attack");
    EXPECT_FALSE(heavy.suppressed);
    heavy.suppressed = 1;
    count = 0;
    add(kInputDeviceGamePad, kInputPadButtonDown, kPadA);
    add(kInputDeviceGamePad, kInputPadButtonUp, kPadA);
    run();
    EXPECT_TRUE(frame[0].consumed);
    EXPECT_TRUE(frame[1].consumed);
    EXPECT_FALSE(heavy.active);
}

// --- Queue ---------------------------------------------------------------------------------------

TEST_F(InputActionControllerTest, QueueFillsWhatFitsAndEmpties) {
    for (int i = 0; i < 150; ++i) c->queueClick("Interact");
    c->queueAction("Nothing", kInputPadButtonDown, false, 0, 0);
    add(kInputDeviceTouch, kInputPress, 0);
    test::LogCapture log;
    run();
    EXPECT_EQ(count, InputActionController::kFrameCapacity);
    EXPECT_EQ(c->queuedCount(), 0);
    EXPECT_EQ(frame[1].type, kInputPadButtonDown);
    EXPECT_EQ(frame[2].type, kInputPadButtonUp);
    EXPECT_EQ(frame[255].actionName, "Interact");
    EXPECT_EQ(log.matching("Nothing").size(), 0u);  // never reached

    count = 0;
    c->queueAction("Nothing", kInputPadButtonDown, true, 0, 0);
    c->queueAction("Move", kInputPadAxis, false, 0.5f, 0.0f);
    run();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(frame[0].actionName, "Move");
    EXPECT_TRUE(action("Move").active);
    EXPECT_FALSE(action("Move").activeByPad);
    EXPECT_EQ(log.matching("\"Nothing\"").size(), 1u);
    EXPECT_EQ(Device::inputMode(), 2);
}

TEST_F(InputActionControllerTest, VirtualClickConfirmsWhileTheCursorIsHidden) {
    Mouse::current()->hiddenForNavigation = true;
    c->queueAction("GenericMouseModeClick", kInputPadButtonDown, false, 0, 0);
    run();
    ASSERT_EQ(count, 1);
    EXPECT_EQ(frame[0].actionName, "GenericConfirm");
}

// --- Mouse mode ----------------------------------------------------------------------------------

TEST_F(InputActionControllerTest, MouseModeMoveRampsTheCursor) {
    setFrameRate(60.0f);
    tickFrameClock();
    Mouse* mouse = Mouse::current();
    float expected[] = {4.0f / 60, 8.0f / 60, 12.0f / 60};
    for (float speed : expected) {
        const float x0 = mouse->pointerX;
        count = 0;
        add(kInputDeviceGamePad, kInputPadAxis, 0).setNamed("GenericMouseModeMove", 1, 29, kInputPadAxis, true, 1, 0);
        run();
        EXPECT_NEAR(c->cursorSpeed, speed, 1e-5f);
        EXPECT_NEAR(mouse->pointerX - x0, 5.0f * speed, 1e-4f);
        EXPECT_TRUE(frame[0].consumed);
        EXPECT_EQ(count, 2);  // the pointer's drag record
    }
    count = 0;
    run();
    EXPECT_EQ(c->cursorSpeed, 0.0f);
    resetFrameClock();
}

TEST_F(InputActionControllerTest, MouseModeLayerAndEvents) {
    int entered = 0, left = 0;
    struct Counter : ReferenceObject {
        int* n;
        void hit(Event*) { ++*n; }
    };
    Counter in, out;
    in.n = &entered;
    out.n = &left;
    c->addEventListener(MOUSE_MODE_ENTERED, SpecificFunctor<Counter, Event*>(&in, &Counter::hit));
    c->addEventListener(MOUSE_MODE_LEFT, SpecificFunctor<Counter, Event*>(&out, &Counter::hit));

    c->enterMouseMode();  // no base layer: refused, tried again later
    EXPECT_EQ(c->mouseLayerAcquired, 0);
    c->setBaseLayer(kBaseActionLayer);
    c->enterMouseMode();
    EXPECT_EQ(c->mouseLayerAcquired, 1);
    EXPECT_TRUE(c->isTopLayer(kMouseModeActionLayer, c));
    EXPECT_EQ(entered, 0);  // on from the start

    c->exitMouseMode();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(c->stack().size(), 1u);
    c->exitMouseMode();
    EXPECT_EQ(left, 1);
    setMouseModeTogglePending(true);
    c->enterMouseMode();
    EXPECT_EQ(entered, 1);
    c->removeAllEventListeners();
}

TEST_F(InputActionControllerTest, MouseModeActionRecords) {
    struct Row {
        const char* name;
        const char* action;
        int type;
        bool pointerMode;  // what the pointer wants
        bool pendingBefore;
        bool consumed;
        bool pendingAfter;
        int pointerRecords;
    };
    const Row rows[] = {
        {"click press", "GenericMouseModeClick", kInputPadButtonDown, false, false, true, false, 1},
        {"click axis", "GenericMouseModeClick", kInputPadAxis, false, false, true, false, 0},
        {"click release ends a toggle", "GenericMouseModeClick", kInputPadButtonUp, false, true, true, false, 1},
        {"enable asks for the mouse mode", "GenericMouseModeEnable", kInputPadButtonDown, false, false, true, true, 0},
        {"enable release, not wanted", "GenericMouseModeEnable", kInputPadButtonUp, false, false, true, false, 0},
        {"enable release, wanted", "GenericMouseModeEnable", kInputPadButtonUp, true, false, false, false, 0},
        {"enable press answers a pending toggle", "GenericMouseModeEnable", kInputKeyDown, true, true, true, false, 0},
        {"enable press, wanted, none pending", "GenericMouseModeEnable", kInputPadButtonDown, true, false, false, false, 0},
        {"pending toggle swallows presses", "Interact", kInputPadButtonDown, false, true, true, true, 0},
        {"pending toggle lets ends through", "Interact", kInputPadButtonUp, false, true, false, false, 0},
    };
    Mouse* mouse = Mouse::current();
    for (const Row& row : rows) {
        mouse->padConnected = row.pointerMode;
        setMouseModeTogglePending(row.pendingBefore);
        count = 0;
        add(kInputDeviceGamePad, row.type, 0).setNamed(row.action, 1, kInputDeviceGamePad, row.type, false, 0, 0);
        run();
        EXPECT_EQ(frame[0].consumed, row.consumed) << row.name;
        EXPECT_EQ(mouseModeTogglePending(), row.pendingAfter) << row.name;
        ASSERT_EQ(count, 1 + row.pointerRecords) << row.name;
        if (row.pointerRecords) EXPECT_EQ(frame[1].device, kInputDevicePointer) << row.name;
    }
    // A consumed device record that ends a press also ends the toggle.
    setMouseModeTogglePending(true);
    count = 0;
    add(kInputDeviceKeyboard, kInputKeyUp, kKeyF1).consumed = true;
    run();
    EXPECT_FALSE(mouseModeTogglePending());
    mouse->padConnected = false;
}

// --- Joins -----------------------------------------------------------------------------------------

TEST_F(InputActionControllerTest, JoinedToTheFrameThePointerAndTheRegistry) {
    c->setBaseLayer(kBaseActionLayer);
    ASSERT_NE(inputTranslateHook(), nullptr);
    add(kInputDeviceGamePad, kInputPadButtonDown, kPadA);
    inputTranslateHook()(frame.data(), count);
    EXPECT_EQ(frame[0].actionName, "Interact");
    EXPECT_EQ(Device::inputMode(), 2);
    count = 0;
    add(kInputDeviceKeyboard, kInputKeyDown, kKeyF1);
    run();
    EXPECT_EQ(Device::inputMode(), 0);

    // A stacked layer's action of the same name is found first.
    ActionLayer* own = new ActionLayer(kTestLayer);
    registerActionLayer(kTestLayer, own);
    InputAction* mine = own->addAction("Interact", -1, -1, 0);
    EXPECT_NE(findInputAction("Interact"), mine);
    c->acquireLayer(kTestLayer, kOwnerA, -1);
    EXPECT_EQ(findInputAction("Interact"), mine);

    // The pointer's mode changes enter and leave the mouse mode.
    Mouse* mouse = Mouse::current();
    mouse->pointerModeApplied = true;
    mouse->applyCursorState();
    EXPECT_EQ(c->mouseMode, 0);
    mouse->padConnected = true;
    mouse->applyCursorState();
    EXPECT_EQ(c->mouseMode, 1);
    EXPECT_TRUE(c->isTopLayer(kMouseModeActionLayer, c));
    mouse->padConnected = false;
    mouse->applyCursorState();
}

}  // namespace
}  // namespace keld
