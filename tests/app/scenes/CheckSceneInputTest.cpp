// The check scene's answers, fed records as the layer's dispatch hands them
// over: clicks and taps that begin and end on the marker recolour it, the
// actions' down records recolour it and move it within its quarter, and the
// status line follows the input mode and the last action.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "app/scenes/CheckSceneInput.h"
#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/files/BundleIndex.h"
#include "engine/scene/Camera.h"
#include "engine/ui/input/AnalogStick.h"
#include "support/LogCapture.h"

namespace keld::app {
namespace {

using L = CheckSceneInputLayout;
using test::LogCapture;

constexpr float kInside = L::kMarkerX + L::kMarkerSize / 2;
constexpr float kOutside = L::kMarkerX + L::kMarkerSize * 3;

InputEvent touch(int type, float x, float y) {
    InputEvent e;
    e.device = kInputDeviceTouch;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

InputEvent action(const char* name, int device, int type, float x = 0.0f, float y = 0.0f) {
    InputEvent e;
    e.setNamed(name, 1, device, type, false, x, y);
    return e;
}

class CheckSceneInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The status field's font comes from the bundle, as in the scene: a
        // face that could not be read stays cached as failed for the process.
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        DisplayObject::flushInvalidations();
        Device::switchToPointerInput();
        layer = new Layer2D();
        // No UI bounds here: the layer's camera is given the stage.
        layer->camera->setViewSize(stageWidth(), stageHeight(), 0.0f, 0.0f);
        input = std::make_unique<CheckSceneInput>(layer);
    }
    void TearDown() override {
        input.reset();
        delete layer;
        deleteDeferredObjects();
        DisplayObject::flushInvalidations();
        Device::switchToPointerInput();
        File::setResourceRoot("");
    }
    // The records of one frame, then the frame's update.
    void frame(std::initializer_list<InputEvent> records) {
        for (InputEvent e : records) input->handleInput(e);
        input->update();
    }
    float markerX() const { return input->marker()->x; }

    Layer2D* layer = nullptr;
    std::unique_ptr<CheckSceneInput> input;
};

TEST_F(CheckSceneInputTest, APressAndItsEndBothOnTheMarkerRecolourIt) {
    struct Row {
        const char* name;
        float pressX;
        int endType;
        float endX;
        bool recoloured;
    } rows[] = {
        {"tap on the marker", kInside, kInputTap, kInside, true},
        {"long press released on the marker", kInside, kInputRelease, kInside, true},
        {"pressed beside, tapped on", kOutside, kInputTap, kInside, false},
        {"pressed on, released beside", kInside, kInputRelease, kOutside, false},
        {"a drag record ends nothing", kInside, kInputDrag, kInside, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int before = input->colourIndex();
        InputEvent press = touch(kInputPress, row.pressX, kInside);
        // Taken by the marker exactly when it hits.
        EXPECT_EQ(input->handleInput(press), row.pressX != kInside);
        InputEvent end = touch(row.endType, row.endX, kInside);
        EXPECT_EQ(input->handleInput(end), !row.recoloured);
        EXPECT_EQ(input->colourIndex(), row.recoloured ? (before + 1) % int(L::kColours.size()) : before);
        // Nothing left pressed for the next row.
        InputEvent release = touch(kInputRelease, kOutside, kOutside);
        input->handleInput(release);
    }
}

TEST_F(CheckSceneInputTest, InteractRecoloursOnItsDownRecordsOnly) {
    struct Row {
        const char* name;
        InputEvent record;
        bool recoloured;
        bool taken;
    } rows[] = {
        {"SPACE down", action(kInteractAction, kInputDeviceKeyboard, kInputKeyDown), true, true},
        {"SPACE up", action(kInteractAction, kInputDeviceKeyboard, kInputKeyUp), false, true},
        {"pad A down", action(kInteractAction, kInputDeviceGamePad, kInputPadButtonDown), true, true},
        {"pad A held", action(kInteractAction, kInputDeviceGamePad, kInputPadAxis), false, true},
        {"the pad's legacy record", action("legacy_A", kInputDeviceGamePad, kInputPadButtonDown), false, false},
        {"another action", action("Map", kInputDeviceKeyboard, kInputKeyDown), false, false},
    };
    LogCapture log;
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int before = input->colourIndex();
        EXPECT_EQ(input->handleInput(row.record), !row.taken);
        EXPECT_EQ(input->colourIndex() != before, row.recoloured);
    }
    EXPECT_EQ(log.matching("check scene: marker colour").size(), 2u);
}

TEST_F(CheckSceneInputTest, MoveMovesTheMarkerWhileHeldAndStaysInItsQuarter) {
    const float step = L::kMarkerSpeed * frameStep();
    const float maxX = stageWidth() / 2 - L::kMarkerSize;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* name;
        float x, y;
        int frames;
        float expectedX, expectedY;
    } rows[] = {
        {"right for three frames", 1.0f, 0.0f, 3, L::kMarkerX + 3 * step, L::kMarkerY},
        {"half up for two frames", 0.0f, 0.5f, 2, L::kMarkerX, L::kMarkerY + step},
        {"left past the edge", -1.0f, 0.0f, 60, 0.0f, L::kMarkerY},
        {"down past the edge", 0.0f, -1.0f, 60, L::kMarkerX, 0.0f},
        {"right past the quarter", 1.0f, 0.0f, 600, maxX, L::kMarkerY},
        {"a value past full deflection counts as full", 5.0f, 0.0f, 1, L::kMarkerX + step, L::kMarkerY},
        {"not a number", nan, nan, 5, L::kMarkerX, L::kMarkerY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        input->marker()->setPosition(L::kMarkerX, L::kMarkerY, 0.0f);
        frame({action(kMoveAction, kInputDeviceGamePad, kInputPadAxis, row.x, row.y)});
        for (int i = 1; i < row.frames; ++i) frame({});
        EXPECT_NEAR(input->marker()->x, row.expectedX, 0.01f);
        EXPECT_NEAR(input->marker()->y, row.expectedY, 0.01f);
        // Let go: it stays where it is.
        frame({action(kMoveAction, kInputDeviceGamePad, kInputPadButtonUp)});
        frame({});
        EXPECT_NEAR(input->marker()->x, row.expectedX, 0.01f);
    }
}

TEST_F(CheckSceneInputTest, KeysLogTheMoveAndWhereItEnded) {
    LogCapture log;
    frame({action(kMoveAction, kInputDeviceKeyboard, kInputKeyDown, 1.0f, 0.0f)});
    frame({action(kMoveAction, kInputDeviceKeyboard, kInputKeyDown, 1.0f, 0.0f)});
    frame({action(kMoveAction, kInputDeviceKeyboard, kInputKeyUp, 0.0f, 0.0f)});
    EXPECT_EQ(log.matching("check scene: Move (1.00, 0.00) by keyboard").size(), 1u);
    EXPECT_EQ(log.matching("check scene: marker moved right by").size(), 1u);
}

TEST_F(CheckSceneInputTest, AFollowedStickMovesTheMarkerByItsValue) {
    // A 100-wide base (R 50) with a 20-wide knob: 40 units of travel.
    auto* stick = new AnalogStick();
    stick->setChildColor(UIComponent::kBackgroundId, 0x808080, 100, 100);
    stick->setChildColor(AnalogStick::KNOB_ID, 0xffffff, 20, 20);
    stick->setInputAction(kMoveAction);
    stick->layout();
    stick->setPosition(300, 40, 0);
    layer->addChild(stick);
    input->followStick(stick);
    const float step = L::kMarkerSpeed * frameStep();
    LogCapture log;

    InputEvent down = action(kMoveAction, kInputDeviceKeyboard, kInputKeyDown, 1.0f, 0.0f);
    ASSERT_FALSE(stick->dispatchInput(down)) << "the stick takes its action's records";
    input->answerStick(down, true);
    frame({});
    frame({});
    EXPECT_NEAR(markerX(), L::kMarkerX + 2 * step, 0.01f);
    // Half way along its travel: half the speed.
    stick->moveKnob(false, 0.4f, 0.0f);
    frame({});
    EXPECT_NEAR(markerX(), L::kMarkerX + 2.5f * step, 0.01f);
    InputEvent up = action(kMoveAction, kInputDeviceKeyboard, kInputKeyUp);
    ASSERT_FALSE(stick->dispatchInput(up));
    input->answerStick(up, false);
    frame({});
    frame({});
    EXPECT_NEAR(markerX(), L::kMarkerX + 2.5f * step, 0.01f) << "released: the marker stays";
    EXPECT_EQ(log.matching("check scene: Move (1.00, 0.00) by keyboard").size(), 1u);
    EXPECT_EQ(log.matching("check scene: marker moved right by").size(), 1u);
    EXPECT_NE(input->statusLine().find("last action: Move"), std::string::npos);
}

TEST_F(CheckSceneInputTest, TheStatusFollowsTheModeAndTheLastAction) {
    LogCapture log;
    frame({});
    EXPECT_NE(input->statusLine().find("mode: keyboard and mouse"), std::string::npos);
    EXPECT_NE(input->statusLine().find("last action: none"), std::string::npos);
    Device::switchToGamePadInput();
    frame({action(kInteractAction, kInputDeviceGamePad, kInputPadButtonDown),
           action(kInteractAction, kInputDeviceGamePad, kInputPadButtonUp)});
    EXPECT_NE(input->statusLine().find("mode: game pad"), std::string::npos);
    EXPECT_NE(input->statusLine().find("last action: Interact"), std::string::npos);
    EXPECT_EQ(log.matching("check scene: input mode game pad").size(), 1u);
}

}  // namespace
}  // namespace keld::app
