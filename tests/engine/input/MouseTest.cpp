#include "engine/input/Mouse.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/InputHooks.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/WindowManager.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "engine/input/PointerUiRegistration.h"
#include "engine/scene/Camera.h"
#include "support/TestClock.h"

namespace keld {
namespace {

// What the UI double saw and answers.
struct UiDouble {
    bool sprite = true;
    std::vector<bool> visibility;
    std::vector<float> alphas;
    bool navigation = true;
    bool topmostFlag = false;
};
UiDouble* ui = nullptr;

void installUiDouble(UiDouble& d) {
    ui = &d;
    PointerUiRegistration r;
    r.hasCursorSprite = [] { return ui->sprite; };
    r.setCursorSpriteVisible = [](bool on) { ui->visibility.push_back(on); };
    r.setCursorSpriteAlpha = [](float a) { ui->alphas.push_back(a); };
    r.windowPointerMode = [](const Object* window) { return window != nullptr; };
    r.topmostWindowPointerMode = [] { return ui->topmostFlag; };
    r.focusNavigationActive = [] { return ui->navigation; };
    setPointerUiRegistration(r);
}

// Records the platform hooks.
class RecordingMouse : public Mouse {
public:
    std::vector<bool> cursorModes;
    std::vector<bool> hiddenChanges;
    int warps = 0;

protected:
    void platformWarpCursor(float, float) override { ++warps; }
    void platformSetCursorMode(bool on) override { cursorModes.push_back(on); }
    void platformCursorHiddenChanged(bool hidden) override { hiddenChanges.push_back(hidden); }
};

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFrameClock();
        resetDeviceValues();
        resetKeyState();
        inputEventBuffer().clear();
        setPointerInputMode(1);
        count = 0;
        // A new mouse takes over the default one's platform state, which
        // other tests' applications and events may have changed: start
        // from a fresh process's.
        Mouse* first = Mouse::defaultInstance();
        first->padConnected = false;
        first->systemDialogOpen = false;
        first->pointerModeForced = false;
        first->relativeMode = false;
        first->systemCursorHidden = false;
        first->centredMode = false;
        first->centredReports = 0;
        mouse = new RecordingMouse();
        Mouse::setCurrent(mouse);
        // Pointer mode on, so that reports carry the pointer's position.
        mouse->padConnected = true;
    }
    void TearDown() override {
        Mouse::resetCurrent();
        setPointerUiRegistration({});
        ui = nullptr;
        inputEventBuffer().clear();
    }

    void at(float x, float y) { mouse->setPosition(x, y); }
    // A report into the test's array.
    bool report(int kind, int index, float x, float y, float dx = 0.0f, float dy = 0.0f) {
        return mouse->addPointerEvent(kind, index, records, &count, x, y, dx, dy);
    }
    const InputEvent& last() const { return records[count - 1]; }
    // The records written into the raw buffer so far.
    std::vector<InputEvent> rawRecords() {
        InputEventBuffer& buffer = inputEventBuffer();
        buffer.swap();
        return {buffer.readEvents(), buffer.readEvents() + buffer.readCount()};
    }

    FakeClockScope clock;
    RecordingMouse* mouse = nullptr;
    InputEvent records[Mouse::kRecordArrayCapacity];
    int count = 0;
};

TEST_F(MouseTest, ReleaseIsATapWithinTimeAndDistance) {
    struct Row {
        const char* name;
        double heldSeconds;
        float moved;
        int type;
    };
    const Row rows[] = {
        {"399 ms, 6 units", 0.399, 6.0f, kInputTap},
        {"400 ms", 0.400, 0.0f, kInputRelease},
        {"6.5 units", 0.100, 6.5f, kInputRelease},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        report(kPointerPress, 0, 100.0f, 100.0f);
        clock.clock.advance(row.heldSeconds);
        report(kPointerRelease, 0, 100.0f + row.moved, 100.0f);
        EXPECT_EQ(last().type, row.type);
        EXPECT_EQ(last().tapCount, 1);
        EXPECT_EQ(last().device, kInputDevicePointer);
        EXPECT_EQ(last().x, 100.0f + row.moved);
        TearDown();
    }
}

TEST_F(MouseTest, TapsInARowCountUpWithinTheWindow) {
    // Each step: the gap since the previous release, the movement between
    // press and release, and the count expected.
    struct Step {
        const char* name;
        double gap;
        float movedX, movedY;
        int taps;
    };
    const Step steps[] = {
        {"first", 1.0, 0, 0, 1},        {"199 ms later", 0.199, 4, -4, 2}, {"a third", 0.1, 0, 0, 3},
        {"200 ms gap", 0.2, 0, 0, 1},   {"again", 0.1, 0, 0, 2},           {"5 units up", 0.1, 0, 5, 1},
        {"again", 0.1, 0, 0, 2},        {"5 units across", 0.1, -5, 0, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock.clock.advance(step.gap);
        at(50.0f, 50.0f);
        report(kPointerPress, 3, 50.0f, 50.0f);
        report(kPointerRelease, 3, 50.0f + step.movedX, 50.0f + step.movedY);
        EXPECT_EQ(last().type, kInputTap);
        EXPECT_EQ(last().tapCount, step.taps);
    }
}

TEST_F(MouseTest, ReportsPastTheFrameCapacityAreIgnoredWhole) {
    for (int i = 0; i < Mouse::kReportCapacity; ++i) ASSERT_TRUE(report(kPointerHover, 7, 10.0f, 10.0f));
    EXPECT_FALSE(report(kPointerPress, 4, 20.0f, 20.0f));
    EXPECT_EQ(count, Mouse::kReportCapacity);
    EXPECT_FALSE(mouse->slot(4).down);
    EXPECT_EQ(mouse->pointerX, 10.0f);
    mouse->clearPointerReports();
    EXPECT_TRUE(report(kPointerPress, 4, 20.0f, 20.0f));
    EXPECT_TRUE(mouse->slot(4).down);
}

TEST_F(MouseTest, ControlTurnsALeftPressIntoTheRightButton) {
    setKeyboardPresent(true);
    setKeyState(2, true);
    swapKeyStateBuffers();
    report(kPointerPress, 0, 10.0f, 10.0f);
    EXPECT_EQ(last().index, 1);
    EXPECT_TRUE(mouse->slot(1).down);
    EXPECT_FALSE(mouse->slot(0).down);
    report(kPointerPress, 2, 10.0f, 10.0f);
    EXPECT_EQ(last().index, 2);
}

TEST_F(MouseTest, BadReportsAreIgnoredWhole) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        int kind, index;
        float x, y, dx, dy;
    };
    const Row rows[] = {
        {"index 64", kPointerPress, 64, 1, 1, 0, 0},  {"index -1", kPointerPress, -1, 1, 1, 0, 0},
        {"kind 4", 4, 0, 1, 1, 0, 0},                 {"x NaN", kPointerPress, 0, nan, 1, 0, 0},
        {"y infinite", kPointerDrag, 0, 1, inf, 0, 0}, {"dx NaN", kPointerHover, 0, 1, 1, nan, 0},
        {"dy infinite", kPointerDrag, 0, 1, 1, 0, -inf},
    };
    mouse->relativeMode = true;
    at(30.0f, 40.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(report(row.kind, row.index, row.x, row.y, row.dx, row.dy));
        EXPECT_EQ(count, 0);
        EXPECT_EQ(mouse->getReportCount(), 0);
        EXPECT_EQ(mouse->pointerX, 30.0f);
        EXPECT_EQ(mouse->pointerY, 40.0f);
        EXPECT_FALSE(mouse->slot(0).down);
    }
    mouse->movePointerTo(nan, 5.0f);
    EXPECT_EQ(mouse->pointerX, 30.0f);
}

TEST_F(MouseTest, ACallersFullArrayLosesTheRecordButTheSlotChanges) {
    count = Mouse::kRecordArrayCapacity;
    EXPECT_TRUE(report(kPointerPress, 6, 10.0f, 10.0f));
    EXPECT_EQ(count, Mouse::kRecordArrayCapacity);
    EXPECT_TRUE(mouse->slot(6).down);
    count = -1;
    EXPECT_TRUE(report(kPointerRelease, 6, 10.0f, 10.0f));
    EXPECT_EQ(count, -1);
    EXPECT_FALSE(mouse->slot(6).down);
}

TEST_F(MouseTest, PositionsStayInsideTheStage) {
    struct Row {
        const char* name;
        bool relative, frozen;
        float x, y, dx, dy;
        float wantX, wantY;
    };
    const Row rows[] = {
        {"absolute", false, false, 70, 80, 1, 1, 70, 80},
        {"absolute past the corner", false, false, 1e30f, -5, 1, 1, 480, 0},
        {"relative", true, false, 0, 0, 5, -10, 105, 90},
        {"relative past the edge", true, false, 0, 0, 1000, -1000, 480, 0},
        {"frozen", false, true, 70, 80, 1, 1, 100, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        at(100.0f, 100.0f);
        mouse->relativeMode = row.relative;
        mouse->positionFrozen = row.frozen;
        report(kPointerDrag, 0, row.x, row.y, row.dx, row.dy);
        EXPECT_EQ(mouse->pointerX, row.wantX);
        EXPECT_EQ(mouse->pointerY, row.wantY);
        EXPECT_EQ(last().x, row.wantX);
        mouse->clearPointerReports();
    }
}

TEST_F(MouseTest, WithoutPointerModeReportsCarryTheCentre) {
    mouse->padConnected = false;
    report(kPointerPress, 0, 70.0f, 80.0f);
    EXPECT_EQ(last().x, 240.0f);
    EXPECT_EQ(last().y, 160.0f);
    EXPECT_EQ(mouse->pointerX, 70.0f);
    EXPECT_EQ(mouse->centredReports, 1);
}

TEST_F(MouseTest, DragAndHoverReports) {
    at(10.0f, 20.0f);
    report(kPointerPress, 0, 10.0f, 20.0f);
    report(kPointerDrag, 0, 15.0f, 22.0f, 5.0f, 2.0f);
    EXPECT_EQ(last().type, kInputDrag);
    EXPECT_EQ(last().deltaX, 5.0f);
    EXPECT_EQ(last().deltaY, 2.0f);
    EXPECT_EQ(last().x, 15.0f);
    EXPECT_TRUE(last().isAxis);
    report(kPointerDrag, 0, 18.0f, 22.0f, 3.0f, 0.0f);
    const MouseEvent& drag = mouse->getReport(2);
    EXPECT_EQ(drag.type, kPointerDrag);
    EXPECT_EQ(drag.previousX, 15.0f);
    EXPECT_EQ(drag.startX, 10.0f);
    EXPECT_EQ(drag.startY, 20.0f);

    // A hover while the left button is down is not this frame's hover.
    report(kPointerHover, 9, 30.0f, 30.0f, 1.0f, 1.0f);
    EXPECT_EQ(mouse->getReport(3).index, -1);
    EXPECT_EQ(last().type, kInputMove);
    EXPECT_EQ(mouse->getLastHoverEvent(), nullptr);
    report(kPointerRelease, 0, 30.0f, 30.0f);
    report(kPointerHover, 9, 31.0f, 30.0f, 1.0f, 0.0f);
    EXPECT_EQ(mouse->getLastHoverEvent(), &last());
    mouse->beginInputFrame();
    EXPECT_EQ(mouse->getLastHoverEvent(), nullptr);
}

TEST_F(MouseTest, ProgramMadeMovesDoNotSwitchToPointerInput) {
    for (int i = 0; i < 5; ++i) countFrame();
    setPointerInputMode(0);
    mouse->movePointerTo(20.0f, 20.0f);
    EXPECT_EQ(pointerInputMode(), 0);
    EXPECT_EQ(mouse->pointerX, 20.0f);
    report(kPointerHover, 0, 25.0f, 20.0f, 5.0f, 0.0f);
    EXPECT_EQ(pointerInputMode(), 1);
}

TEST_F(MouseTest, AMoveInTheFirstFrameLetsTheNextFramesReportSwitch) {
    mouse->movePointerTo(20.0f, 20.0f);
    EXPECT_EQ(mouse->getModeSwitchFrame(), -1);
    setPointerInputMode(0);
    countFrame();
    report(kPointerHover, 0, 25.0f, 20.0f, 5.0f, 0.0f);
    EXPECT_EQ(pointerInputMode(), 1);
}

TEST_F(MouseTest, CentringInCentredModeJumpsWithoutAReport) {
    mouse->centredMode = true;
    at(10.0f, 10.0f);
    mouse->centrePointer();
    EXPECT_EQ(mouse->pointerX, 240.0f);
    EXPECT_EQ(mouse->pointerY, 160.0f);
    EXPECT_EQ(mouse->getReportCount(), 0);
    EXPECT_TRUE(rawRecords().empty());
    EXPECT_EQ(mouse->warps, 1);

    // A frame with reports re-centres at the next frame start.
    report(kPointerHover, 0, 100.0f, 100.0f, 1.0f, 1.0f);
    EXPECT_EQ(last().x, 240.0f);
    EXPECT_EQ(mouse->pointerX, 100.0f);
    mouse->beginInputFrame();
    EXPECT_EQ(mouse->pointerX, 240.0f);
    EXPECT_EQ(mouse->centredReports, 0);
}

TEST_F(MouseTest, ReleasingAllPointersReportsEachSlotDownInIndexOrder) {
    report(kPointerPress, 5, 10.0f, 10.0f);
    report(kPointerPress, 0, 10.0f, 10.0f);
    mouse->releaseAllPointers();
    const std::vector<InputEvent> raw = rawRecords();
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0].index, 0);
    EXPECT_EQ(raw[1].index, 5);
    EXPECT_EQ(raw[0].type, kInputTap);
    EXPECT_FALSE(mouse->slot(0).down);
    EXPECT_FALSE(mouse->slot(5).down);
}

TEST_F(MouseTest, FocusLossReleasesKeysBeforePointers) {
    setKeyboardPresent(true);
    report(kPointerPress, 2, 10.0f, 10.0f);
    setKeyState(7, true);
    inputEventBuffer().clear();
    runFocusLossSteps();
    const std::vector<InputEvent> raw = rawRecords();
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0].device, kInputDeviceKeyboard);
    EXPECT_EQ(raw[1].device, kInputDevicePointer);
    EXPECT_EQ(raw[1].index, 2);
}

TEST_F(MouseTest, TheFrameStartsAndEndsTheReports) {
    auto* app = new KeldApplication();
    report(kPointerHover, 0, 10.0f, 10.0f, 1.0f, 0.0f);
    mouse->centredMode = true;
    mouse->centredReports = 1;
    app->processInput();
    EXPECT_EQ(mouse->getReportCount(), 0);
    EXPECT_EQ(mouse->pointerX, 240.0f);
    delete app;
}

TEST_F(MouseTest, CursorRequestsShowOnceAndHideOnce) {
    UiDouble d;
    installUiDouble(d);
    for (int delta : {1, 1, -1, -1, -1}) mouse->requestCursor(delta);
    EXPECT_EQ(d.visibility, (std::vector<bool>{true, false}));
    EXPECT_EQ(mouse->getCursorRequests(), 0);
    mouse->requestCursor(3);
    mouse->requestCursor(-5);
    EXPECT_EQ(d.visibility, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(mouse->getCursorRequests(), 0);
}

TEST_F(MouseTest, PointerModePolicy) {
    struct Row {
        const char* name;
        bool pad, dialog, byDefault, window;
        bool active;
    };
    const Row rows[] = {
        {"no pad", false, true, true, true, false},
        {"pad and a dialog", true, true, false, false, true},
        {"pad only", true, false, true, false, true},
        {"pad, default off, window off", true, false, false, false, false},
        {"pad, default off, window on", true, false, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mouse->padConnected = row.pad;
        mouse->systemDialogOpen = row.dialog;
        mouse->pointerModeDefault = row.byDefault;
        mouse->windowPointerMode = row.window;
        EXPECT_EQ(mouse->isPointerModeActive(), row.active);
    }
}

TEST_F(MouseTest, ApplyingTheCursorStateSetsSpriteAndPlatformMode) {
    UiDouble d;
    installUiDouble(d);
    auto* app = new KeldApplication();
    static int handled = 0;
    handled = 0;
    Mouse::setPointerModeHandler([](bool on) { handled += on ? 1 : 100; });
    mouse->setCursorStyle(1);
    mouse->applyCursorState();
    EXPECT_EQ(d.alphas.back(), 1.0f);
    EXPECT_FALSE(mouse->cursorModes.back());
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(mouse->pointerX, 240.0f);  // centred on turning on
    mouse->setCursorStyle(0);
    mouse->applyCursorState();
    EXPECT_EQ(d.alphas.back(), 0.0f);
    EXPECT_TRUE(mouse->cursorModes.back());
    EXPECT_EQ(handled, 1);

    // Off: the system cursor is hidden and the handler hears it once.
    mouse->padConnected = false;
    mouse->applyCursorState();
    mouse->applyCursorState();
    EXPECT_EQ(handled, 101);
    EXPECT_EQ(mouse->hiddenChanges, std::vector<bool>{true});
    Mouse::setPointerModeHandler(nullptr);
    delete app;
}

TEST_F(MouseTest, TheSceneUpdateAppliesADirtyState) {
    mouse->setSystemDialogOpen(true);
    EXPECT_TRUE(mouse->cursorStateDirty);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    EXPECT_FALSE(mouse->cursorStateDirty);
    EXPECT_EQ(mouse->cursorModes.size(), 1u);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    EXPECT_EQ(mouse->cursorModes.size(), 1u);
    mouse->setSystemDialogOpen(true);
    EXPECT_FALSE(mouse->cursorStateDirty);

    // One that is not current keeps its state to itself.
    RecordingMouse other;
    other.setSystemDialogOpen(true);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    EXPECT_TRUE(other.cursorModes.empty());
    EXPECT_TRUE(other.cursorStateDirty);
}

TEST_F(MouseTest, WindowsSetTheWindowFlag) {
    UiDouble d;
    installUiDouble(d);
    DisplayObject window;
    mouse->onWindowOpened(&window);
    EXPECT_TRUE(mouse->windowPointerMode);
    mouse->onWindowClosed();
    EXPECT_FALSE(mouse->windowPointerMode);
    setPointerUiRegistration({});
    mouse->onWindowOpened(&window);
    EXPECT_FALSE(mouse->windowPointerMode);
}

TEST_F(MouseTest, FollowingHoldsThePointerOnTheTargetForItsTime) {
    setFrameRate(60.0f);
    DisplayObject sprite;
    sprite.setPosition(100.0f, 50.0f, 0.0f);
    sprite.width = 40.0f;
    sprite.height = 20.0f;
    mouse->followTarget(&sprite, true, 0.5f);
    EXPECT_EQ(mouse->pointerX, 120.0f);
    EXPECT_EQ(mouse->pointerY, 60.0f);
    EXPECT_FALSE(report(kPointerHover, 0, 5.0f, 5.0f, 1.0f, 1.0f));
    for (int frame = 0; frame < 29; ++frame) GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    EXPECT_EQ(mouse->getFollowTarget(), &sprite);
    EXPECT_EQ(mouse->pointerX, 120.0f);
    for (int frame = 0; frame < 2; ++frame) GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    EXPECT_EQ(mouse->getFollowTarget(), nullptr);
    EXPECT_FALSE(mouse->followHoldsPointer);
    EXPECT_TRUE(report(kPointerHover, 0, 5.0f, 5.0f, 1.0f, 1.0f));

    // The update listener went with the target: a later follow without a
    // hold is not dropped early by a stale one.
    mouse->followTarget(&sprite, false, 0.05f);
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    EXPECT_EQ(mouse->getFollowTarget(), &sprite);
    for (int frame = 0; frame < 3; ++frame) GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    EXPECT_EQ(mouse->getFollowTarget(), nullptr);
}

TEST_F(MouseTest, FollowingWithoutTimeMovesOnce) {
    DisplayObject sprite;
    sprite.setPosition(10.0f, 10.0f, 0.0f);
    mouse->followTarget(&sprite, true, 0.0f);
    EXPECT_EQ(mouse->pointerX, 10.0f);
    EXPECT_EQ(mouse->getFollowTarget(), nullptr);
    EXPECT_TRUE(report(kPointerHover, 0, 5.0f, 5.0f, 1.0f, 1.0f));
}

TEST_F(MouseTest, A3DTargetIsFollowedThroughTheTopLayersCamera) {
    auto* app = new KeldApplication();
    // The application deletes a replaced layer; the camera forgets it then.
    auto* top = new Layer();
    Camera camera(top);
    top->camera = &camera;
    camera.setViewSize(480.0f, 320.0f, 0.0f, 0.0f);
    app->setTopLayer(top);
    DisplayObject target;
    target.flags |= kFlagIn3DLayer;
    target.setPosition(100.0f, 250.0f, 0.0f);
    target.width = 40.0f;  // not its 2D centre
    mouse->followTarget(&target, false, 0.0f);
    EXPECT_NEAR(mouse->pointerX, 100.0f, 1e-3f);
    EXPECT_NEAR(mouse->pointerY, 250.0f, 1e-3f);

    // Without a camera on the top layer a 3D target does not move it.
    top->camera = nullptr;
    target.setPosition(10.0f, 10.0f, 0.0f);
    mouse->followTarget(&target, false, 0.0f);
    EXPECT_NEAR(mouse->pointerX, 100.0f, 1e-3f);
    top->camera = &camera;
    app->setTopLayer(nullptr);
    delete app;
}

TEST_F(MouseTest, TheApplicationsStartAndMonitorChangesSetModes) {
    struct ConnectedPad : IGamePad {
        bool isConnected(int pad) override { return pad == 0; }
    };
    mouse->padConnected = false;
    IGamePad::setCurrent(new ConnectedPad());
    GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_CREATED);
    EXPECT_EQ(mouse->cursorStyle, 1);
    EXPECT_TRUE(mouse->padConnected);
    IGamePad::resetCurrent();
    Device::switchToGamePadInput();
    EXPECT_FALSE(mouse->padConnected) << "a device change reads the pad again";

    WindowManager::instance().setFullScreenCapture(true);
    GlobalEvents::dispatchEvent(GlobalEvents::MONITORS_CHANGED);
    EXPECT_TRUE(mouse->relativeMode);
    WindowManager::instance().setFullScreenCapture(false);
    GlobalEvents::dispatchEvent(GlobalEvents::MONITORS_CHANGED);
    EXPECT_FALSE(mouse->relativeMode);
}

TEST_F(MouseTest, SystemCursorPolicy) {
    struct Row {
        const char* name;
        bool dialog, relative, pad;
        bool hidden;
    };
    const Row rows[] = {
        {"dialog open", true, true, false, false},
        {"relative", false, true, true, true},
        {"pointer mode", false, false, true, false},
        {"no pointer mode", false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mouse->systemDialogOpen = row.dialog;
        mouse->relativeMode = row.relative;
        mouse->padConnected = row.pad;
        EXPECT_EQ(mouse->wantsSystemCursorHidden(), row.hidden);
    }
}

TEST_F(MouseTest, ADisabledPointerNeitherRequestsNorShows) {
    UiDouble d;
    installUiDouble(d);
    mouse->enabled = false;
    mouse->requestCursor(1);
    EXPECT_EQ(mouse->getCursorRequests(), 0);
    EXPECT_TRUE(d.visibility.empty());
    EXPECT_FALSE(mouse->isPointerModeActive());
    mouse->enabled = true;
    d.sprite = false;
    mouse->requestCursor(1);
    EXPECT_EQ(mouse->getCursorRequests(), 1);
    EXPECT_TRUE(d.visibility.empty()) << "no cursor sprite, nothing to show";
}

TEST_F(MouseTest, TheNavigationCursorFollowsTheInputMode) {
    UiDouble d;
    installUiDouble(d);
    Device::switchToGamePadInput();
    EXPECT_TRUE(mouse->hiddenForNavigation);
    Device::switchToTouchInput();
    EXPECT_TRUE(mouse->hiddenForNavigation);
    Device::switchToPointerInput();
    EXPECT_FALSE(mouse->hiddenForNavigation);
    d.navigation = false;
    Device::switchToGamePadInput();
    EXPECT_FALSE(mouse->hiddenForNavigation);
}

TEST_F(MouseTest, ALaterInstanceTakesTheDefaultsSettings) {
    Mouse* first = Mouse::defaultInstance();
    first->relativeMode = true;
    first->centredMode = true;
    first->centredReports = 3;
    first->padConnected = true;
    Mouse later;
    EXPECT_TRUE(later.relativeMode);
    EXPECT_TRUE(later.centredMode);
    EXPECT_EQ(later.centredReports, 3);
    EXPECT_TRUE(later.padConnected);
    EXPECT_FALSE(later.systemDialogOpen);
    first->relativeMode = first->centredMode = first->padConnected = false;
    first->centredReports = 0;
    EXPECT_TRUE(mouse->isReplaced());
    Mouse::resetCurrent();
    mouse = nullptr;
    EXPECT_FALSE(Mouse::current()->isReplaced());
}

TEST_F(MouseTest, MouseAvailability) {
    EXPECT_FALSE(mouse->isMouseAvailable());
    Device::setDeviceClass(2);
    Device::switchToPointerInput();
    EXPECT_TRUE(mouse->isMouseAvailable());
    Device::switchToGamePadInput();
    EXPECT_FALSE(mouse->isMouseAvailable());
}

TEST(MouseEventTest, CopyLeavesThePropagateFlag) {
    MouseEvent a;
    a.type = 2;
    a.index = 4;
    a.startY = 9.0f;
    a.propagate = false;
    MouseEvent b;
    b.copyFrom(a);
    EXPECT_EQ(b.type, 2);
    EXPECT_EQ(b.index, 4);
    EXPECT_EQ(b.startY, 9.0f);
    EXPECT_TRUE(b.propagate);
}

}  // namespace
}  // namespace keld
