// The model viewer on the UI rig at 30 frames a second: a 200 x 200 viewer
// at (100, 50) holding a box 40 units a side. Drags turn and tilt within
// the limits, a released spin decays and the automatic turn follows the
// idle second, zoom keeps to its limits and animates the model's own scale,
// key and pad holds step past the dead zone, turn buttons step at the press
// and each repeat, and a viewer destroyed with its idle timer pending
// leaves nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/sprite/Fill.h"
#include "engine/input/PinchGesture.h"
#include "engine/scene/primitive/Box.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/viewer/ModelViewer.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

constexpr float kViewerTestLeft = 100.0f, kViewerTestBottom = 50.0f, kViewerTestSide = 200.0f;
constexpr float kViewerTestCentreX = kViewerTestLeft + kViewerTestSide / 2.0f;
constexpr float kViewerTestCentreY = kViewerTestBottom + kViewerTestSide / 2.0f;
constexpr std::string_view kViewerTestTurnAction = "GenericUIScroll";

class ModelViewerTest : public UiTest {
protected:
    void TearDown() override {
        pinchValues() = PinchValues();
        UiTest::TearDown();
    }

    // The viewer on the layer, sized by its hit area, with a box model.
    ModelViewer* makeViewer(bool withModel = true) {
        auto* viewer = addToLayer<ModelViewer>();
        viewer->setChildColorAlpha(ModelViewer::kHitAreaId, 0xFF0000, 0.0f, kViewerTestSide, kViewerTestSide);
        viewer->setPosition(kViewerTestLeft, kViewerTestBottom, 0.0f);
        viewer->layout();
        if (withModel) viewer->setModel(makeBox(), true);
        return viewer;
    }
    static Box* makeBox() {
        auto* box = new Box("", Box::kUvTiled, false, 1.0f, 1.0f, 1.0f);
        box->setScale(40.0f, 40.0f, 40.0f);
        return box;
    }
    // A press at the centre, a drag by (dx, dy), the release there.
    void dragBy(float dx, float dy) {
        route(makePress(kViewerTestCentreX, kViewerTestCentreY));
        route(makeDrag(kViewerTestCentreX + dx, kViewerTestCentreY + dy, dx, dy));
        route(makeRelease(kViewerTestCentreX + dx, kViewerTestCentreY + dy));
    }
    // The turn added by each of `frames` frames.
    std::vector<float> turnSteps(ModelViewer& viewer, int count) {
        std::vector<float> steps;
        for (int i = 0; i < count; ++i) {
            const float before = viewer.getRotationY();
            frames().step();
            steps.push_back(viewer.getRotationY() - before);
        }
        return steps;
    }
};

TEST_F(ModelViewerTest, ChildrenInOrderAndTheFillBoundToTheModelsMask) {
    ModelViewer* viewer = makeViewer(false);
    EXPECT_EQ(viewer->getClassName(), "ModelViewer");
    ASSERT_EQ(viewer->getNumChildren(), 5);
    EXPECT_EQ(viewer->getChildAt(0), viewer->getHitArea());
    EXPECT_EQ(viewer->getChildAt(1), viewer->getModelPivot());
    EXPECT_EQ(viewer->getChildAt(2), viewer->getShadow());
    EXPECT_EQ(viewer->getChildAt(3), viewer->getMaskFill());
    EXPECT_EQ(viewer->getChildAt(4), viewer->getFlashSprite());
    EXPECT_EQ(viewer->getChildById(ModelViewer::kHitAreaId), viewer->getHitArea());
    EXPECT_EQ(viewer->getChildById(ModelViewer::kFlashId), viewer->getFlashSprite());
    EXPECT_FALSE(viewer->getFlashSprite()->inputEnabled);
    EXPECT_FLOAT_EQ(viewer->getShadow()->rotationX, 90.0f);
    Fill* fill = viewer->getMaskFill();
    EXPECT_FLOAT_EQ(fill->width, 999999.0f);
    EXPECT_FLOAT_EQ(fill->pivotX, 999999.0f / 2.0f);
    EXPECT_FLOAT_EQ(fill->alpha, 0.0f);
    // The hit area gives the size.
    EXPECT_FLOAT_EQ(viewer->width, kViewerTestSide);

    Box* box = makeBox();
    viewer->setModel(box, true);
    EXPECT_EQ(box->parent, viewer->getModelPivot());
    EXPECT_NE(box->maskId, 0);
    EXPECT_EQ(fill->maskOwner, box);
    EXPECT_TRUE(viewer->getShadow()->visibilityCounter >= 1);
    // Layout: the pivot at the centre, the shadow at the model's place and
    // scale, as wide as the model.
    EXPECT_FLOAT_EQ(viewer->getModelPivot()->x, kViewerTestSide / 2.0f);
    EXPECT_FLOAT_EQ(viewer->getShadow()->x, kViewerTestSide / 2.0f);
    EXPECT_FLOAT_EQ(viewer->getShadow()->scaleX, 40.0f);
    EXPECT_FLOAT_EQ(viewer->getShadow()->width, 1.0f);
    EXPECT_FLOAT_EQ(viewer->getShadow()->alpha, 0.4f);
    EXPECT_FLOAT_EQ(viewer->baseScaleX, 40.0f);
    // The flash plays.
    frames().run(0.6);
    EXPECT_NEAR(viewer->getFlashSprite()->alpha, 1.0f, 0.01f);
    frames().run(2.0);
    EXPECT_FLOAT_EQ(viewer->getFlashSprite()->alpha, 0.0f);

    viewer->fadeInMaskFill(0x00FF00, 0.0f);
    EXPECT_FLOAT_EQ(fill->alpha, 1.0f);
    EXPECT_EQ(fill->color[1], 255);
    viewer->fadeOutMaskFill(0.5f);
    frames().run(0.6);
    EXPECT_FLOAT_EQ(fill->alpha, 0.0f);
}

TEST_F(ModelViewerTest, DragsTurnAndTiltWithinTheLimits) {
    struct Row {
        const char* name;
        float dx, dy;
        float turn, tilt;
    };
    const Row rows[] = {
        {"up 100: tilt held at +30", 0.0f, 100.0f, 0.0f, 30.0f},
        {"down 100: tilt held at -30", 0.0f, -100.0f, 0.0f, -30.0f},
        {"left 100 (x decreasing): turn +100", -100.0f, 0.0f, 100.0f, 0.0f},
        {"right 40, up 20", 40.0f, 20.0f, -40.0f, 20.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ModelViewer* viewer = makeViewer();
        route(makePress(kViewerTestCentreX, kViewerTestCentreY));
        EXPECT_TRUE(viewer->dragging);
        route(makeDrag(kViewerTestCentreX + row.dx, kViewerTestCentreY + row.dy, row.dx, row.dy));
        EXPECT_FLOAT_EQ(viewer->getRotationY(), row.turn);
        EXPECT_FLOAT_EQ(viewer->getRotationX(), row.tilt);
        route(makeRelease(kViewerTestCentreX + row.dx, kViewerTestCentreY + row.dy));
        EXPECT_FALSE(viewer->dragging);
        EXPECT_EQ(viewer->dragIndex, -1);
        viewer->destroy();
    }
}

TEST_F(ModelViewerTest, APressOutsideTheViewerStartsNoDrag) {
    ModelViewer* viewer = makeViewer();
    route(makePress(kViewerTestLeft - 20.0f, kViewerTestCentreY));
    route(makeDrag(kViewerTestLeft - 80.0f, kViewerTestCentreY, -60.0f, 0.0f));
    EXPECT_FALSE(viewer->dragging);
    EXPECT_FLOAT_EQ(viewer->getRotationY(), 0.0f);
}

TEST_F(ModelViewerTest, ASpinDecaysThenTheAutomaticTurnFollowsTheIdleSecond) {
    ModelViewer* viewer = makeViewer();
    frames().step();
    dragBy(-10.0f, 10.0f);
    EXPECT_FLOAT_EQ(viewer->spinY, 10.0f);
    EXPECT_FLOAT_EQ(viewer->spinX, 10.0f);
    EXPECT_FALSE(viewer->idleArmed);

    // Spinning: each frame 10 % less, until below 0.1.
    std::vector<float> steps = turnSteps(*viewer, 44);
    float expected = 10.0f;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        expected *= 0.9f;
        EXPECT_NEAR(steps[i], expected, 1e-3f) << i;
    }
    EXPECT_FLOAT_EQ(steps.back(), 0.0f);
    EXPECT_GE(steps[steps.size() - 2], 0.1f);
    // The spun tilt stayed at the limit.
    EXPECT_FLOAT_EQ(viewer->getRotationX(), 30.0f);
    EXPECT_TRUE(viewer->idleArmed);
    EXPECT_FALSE(viewer->autoRotating);

    // A second after the spin stopped: one degree a frame, and the tilt
    // back towards rest at one degree a frame.
    steps = turnSteps(*viewer, 29);
    for (float step : steps) EXPECT_FLOAT_EQ(step, 0.0f);
    EXPECT_FLOAT_EQ(viewer->getRotationX(), 30.0f);
    steps = turnSteps(*viewer, 2);
    EXPECT_TRUE(viewer->autoRotating);
    EXPECT_NEAR(steps[0] + steps[1], 2.0f, 1e-3f);
    EXPECT_NEAR(steps[1], 1.0f, 1e-3f);
    const float tilt = viewer->getRotationX();
    EXPECT_LT(tilt, 30.0f);
    frames().step(3);
    EXPECT_FLOAT_EQ(viewer->getRotationX(), tilt - 3.0f);
    frames().step(40);
    EXPECT_FLOAT_EQ(viewer->getRotationX(), 0.0f);

    // A new drag stops the automatic turn.
    route(makePress(kViewerTestCentreX, kViewerTestCentreY));
    EXPECT_FALSE(viewer->autoRotating);
    EXPECT_FALSE(viewer->idleArmed);
}

TEST_F(ModelViewerTest, AtSixtyFramesTheAutomaticTurnIsHalfADegreeAFrame) {
    frames().setRate(60.0f);
    ModelViewer* viewer = makeViewer();
    viewer->setAutoRotate(true, 0.0f);
    frames().step(2);
    const std::vector<float> steps = turnSteps(*viewer, 3);
    for (float step : steps) EXPECT_NEAR(step, 0.5f, 1e-4f);
}

TEST_F(ModelViewerTest, TiltIsClampedUnlessLocked) {
    ModelViewer* viewer = makeViewer();
    viewer->setRotationX(50.0f, 0.0f);
    EXPECT_FLOAT_EQ(viewer->getRotationX(), 30.0f);
    viewer->setRotationX(-50.0f, 0.5f);
    frames().run(0.6);
    EXPECT_FLOAT_EQ(viewer->getRotationX(), -30.0f);
    viewer->lockRotationX = true;
    viewer->setRotationX(10.0f, 0.0f);
    EXPECT_FLOAT_EQ(viewer->getRotationX(), -30.0f);
    viewer->lockRotationY = true;
    viewer->setRotationY(10.0f, 0.0f);
    EXPECT_FLOAT_EQ(viewer->getRotationY(), 0.0f);
    // Narrower limits take effect at the next layout.
    viewer->lockRotationX = false;
    viewer->minTilt = -10.0f;
    viewer->layout();
    EXPECT_FLOAT_EQ(viewer->getRotationX(), -10.0f);
}

TEST_F(ModelViewerTest, ZoomKeepsToItsLimitsAndAnimatesTheModelsOwnScale) {
    ModelViewer* viewer = makeViewer();
    auto* box = static_cast<Box*>(viewer->getModel());
    EXPECT_FLOAT_EQ(viewer->zoom, 1.0f);

    // The same zoom: nothing starts.
    viewer->setZoom(1.0f);
    EXPECT_FALSE(globalAnimator().isAnimating(box, &box->scaleX));

    viewer->setZoom(2.0f);
    EXPECT_FLOAT_EQ(viewer->zoom, 2.0f);
    frames().run(0.25);
    EXPECT_GT(box->scaleX, 40.0f);
    EXPECT_LT(box->scaleX, 80.0f);
    frames().run(0.3);
    EXPECT_FLOAT_EQ(box->scaleX, 80.0f);
    EXPECT_FLOAT_EQ(box->scaleZ, 80.0f);
    EXPECT_FLOAT_EQ(viewer->getModelPivot()->scaleX, 1.0f);
    // The layout gives the same size.
    viewer->layout();
    EXPECT_FLOAT_EQ(box->scaleX, 80.0f);

    viewer->setZoom(10.0f);
    EXPECT_FLOAT_EQ(viewer->zoom, 3.0f);
    viewer->setZoom(-4.0f);
    EXPECT_FLOAT_EQ(viewer->zoom, 1.0f);
    frames().run(0.6);
    EXPECT_FLOAT_EQ(box->scaleX, 40.0f);

    // Without a base scale the layout takes one before zooming.
    viewer->resetBaseScale();
    viewer->setZoom(1.5f);
    EXPECT_FLOAT_EQ(viewer->baseScaleX, 40.0f);
    EXPECT_FLOAT_EQ(box->scaleX, 60.0f);

    // The wheel: a notch of 10 is a tenth of the range.
    viewer->setZoom(1.0f);
    dispatch(*viewer, makeWheel(kViewerTestCentreX, kViewerTestCentreY, 10.0f));
    EXPECT_FLOAT_EQ(viewer->zoom, 1.2f);
    pinchValues().pinchDistance = 200.0f;
    dispatch(*viewer, makePointerRecord(kInputPinchOut, kViewerTestCentreX, kViewerTestCentreY, 0, kInputDeviceTouch));
    EXPECT_FLOAT_EQ(viewer->zoom, 1.3f);
    dispatch(*viewer, makePointerRecord(kInputPinchIn, kViewerTestCentreX, kViewerTestCentreY, 0, kInputDeviceTouch));
    EXPECT_FLOAT_EQ(viewer->zoom, 1.2f);
}

TEST_F(ModelViewerTest, EqualZoomLimitsLeaveWheelAndPinchWithoutEffect) {
    ModelViewer* viewer = makeViewer();
    viewer->minZoom = viewer->maxZoom = 2.25f;
    viewer->setModel(makeBox(), true);
    EXPECT_FLOAT_EQ(viewer->zoom, 2.25f);
    auto* box = viewer->getModel();
    EXPECT_FLOAT_EQ(box->scaleX, 40.0f * 2.25f);
    pinchValues().pinchDistance = 300.0f;
    dispatch(*viewer, makeWheel(kViewerTestCentreX, kViewerTestCentreY, 50.0f));
    dispatch(*viewer, makePointerRecord(kInputPinchOut, kViewerTestCentreX, kViewerTestCentreY, 0, kInputDeviceTouch));
    dispatch(*viewer, makePointerRecord(kInputPinchIn, kViewerTestCentreX, kViewerTestCentreY, 0, kInputDeviceTouch));
    EXPECT_FLOAT_EQ(viewer->zoom, 2.25f);
    EXPECT_FALSE(globalAnimator().isAnimating(box, &box->scaleX));
    EXPECT_FLOAT_EQ(box->scaleX, 40.0f * 2.25f);
}

TEST_F(ModelViewerTest, ANullModelReleasesTheOldOneAndLetsInputPass) {
    ModelViewer* viewer = makeViewer();
    // The action filter makes the component dispatch block a key.
    viewer->filtersActions = true;
    EXPECT_FALSE(dispatch(*viewer, makeKeyDown(3, "GenericConfirm")));

    TypedReference<DisplayObject> old(viewer->getModel());
    viewer->setModel(nullptr, true);
    EXPECT_EQ(viewer->getModel(), nullptr);
    EXPECT_FALSE(viewer->getShadow()->visibilityCounter >= 1);
    EXPECT_EQ(viewer->getMaskFill()->maskOwner, nullptr);
    ASSERT_TRUE(old.get());
    EXPECT_TRUE(old->isReleased());
    EXPECT_EQ(old->parent, nullptr);
    frames().step();
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_TRUE(dispatch(*viewer, makeKeyDown(3, "GenericConfirm")));
    EXPECT_TRUE(dispatch(*viewer, makePress(kViewerTestCentreX, kViewerTestCentreY)));
    EXPECT_FALSE(viewer->dragging);
}

TEST_F(ModelViewerTest, ShowingTheSameModelAgainKeepsIt) {
    ModelViewer* viewer = makeViewer();
    TypedReference<DisplayObject> box(viewer->getModel());
    viewer->setModel(box.get(), true);
    frames().step();
    ASSERT_NE(box.get(), nullptr);
    EXPECT_EQ(viewer->getModel(), box.get());
    EXPECT_FALSE(box->isReleased());
    EXPECT_EQ(box->parent, viewer->getModelPivot());
}

TEST_F(ModelViewerTest, ATurnHoldStepsPastTheDeadZoneOnly) {
    struct Row {
        const char* name;
        int device;
        float rate;
        float x;
        float perFrame;
    };
    const Row rows[] = {
        {"stick right at 30 fps", kInputDeviceGamePad, 30.0f, 1.0f, -6.0f},
        {"stick left at 30 fps", kInputDeviceGamePad, 30.0f, -0.5f, 6.0f},
        {"stick right at 60 fps", kInputDeviceGamePad, 60.0f, 0.8f, -3.0f},
        {"stick inside the dead zone", kInputDeviceGamePad, 30.0f, 0.25f, 0.0f},
        {"stick inside the dead zone, left", kInputDeviceGamePad, 30.0f, -0.2f, 0.0f},
        {"key right", kInputDeviceKeyboard, 30.0f, 1.0f, -6.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        frames().setRate(row.rate);
        ModelViewer* viewer = makeViewer();
        const int down = row.device == kInputDeviceGamePad ? kInputPadButtonDown : kInputKeyDown;
        const int up = row.device == kInputDeviceGamePad ? kInputPadButtonUp : kInputKeyUp;
        dispatch(*viewer, makeAction(kViewerTestTurnAction, down, row.device, row.device == kInputDeviceGamePad,
                                     row.x, 0.0f));
        ASSERT_TRUE(viewer->dragging);
        const std::vector<float> steps = turnSteps(*viewer, 4);
        for (float step : steps) EXPECT_NEAR(step, row.perFrame, 1e-4f);
        dispatch(*viewer, makeAction(kViewerTestTurnAction, up, row.device));
        EXPECT_FALSE(viewer->dragging);
        viewer->destroy();
    }
    // The stick moving while held changes the step; another name starts
    // nothing.
    frames().setRate(30.0f);
    ModelViewer* viewer = makeViewer();
    dispatch(*viewer, makeAction("GenericConfirm", kInputPadButtonDown, kInputDeviceGamePad, true, 1.0f, 0.0f));
    EXPECT_FALSE(viewer->dragging);
    dispatch(*viewer, makeAction(kViewerTestTurnAction, kInputPadButtonDown, kInputDeviceGamePad, true, 0.1f, 0.0f));
    EXPECT_EQ(turnSteps(*viewer, 1)[0], 0.0f);
    dispatch(*viewer, makeAxis(kViewerTestTurnAction, -1.0f, 0.0f));
    EXPECT_NEAR(turnSteps(*viewer, 1)[0], 6.0f, 1e-4f);
}

TEST_F(ModelViewerTest, SwitchingTheAutomaticTurn) {
    ModelViewer* viewer = makeViewer();
    frames().step();
    ASSERT_TRUE(viewer->idleArmed);
    ASSERT_FALSE(viewer->autoRotating);
    // Armed: a delay of 0 turns at once.
    viewer->setAutoRotate(true, 0.0f);
    EXPECT_TRUE(viewer->autoRotating);
    EXPECT_NEAR(turnSteps(*viewer, 1)[0], 1.0f, 1e-4f);

    viewer->setAutoRotate(false, 1.0f);
    EXPECT_FALSE(viewer->getAutoRotate());
    std::vector<float> steps = turnSteps(*viewer, 90);
    for (float step : steps) EXPECT_EQ(step, 0.0f);
    // A turn button's step re-arms the timer, which stays quiet while off.
    viewer->rotateLeft();
    steps = turnSteps(*viewer, 60);
    for (float step : steps) EXPECT_EQ(step, 0.0f);

    // On again with a delay: the armed timer waits it out.
    viewer->setAutoRotate(true, 0.5f);
    EXPECT_FALSE(viewer->autoRotating);
    steps = turnSteps(*viewer, 14);
    for (float step : steps) EXPECT_EQ(step, 0.0f);
    steps = turnSteps(*viewer, 2);
    EXPECT_NEAR(steps[1], 1.0f, 1e-4f);
    // Already turning: a new delay keeps it turning.
    viewer->setAutoRotate(true, 3.0f);
    EXPECT_NEAR(turnSteps(*viewer, 1)[0], 1.0f, 1e-4f);
}

TEST_F(ModelViewerTest, TurnButtonsStepAtThePressAndEachRepeat) {
    ModelViewer* viewer = makeViewer();
    viewer->addRotateButtons();
    EXPECT_FALSE(viewer->dragRotate);
    LabelButton* left = viewer->getRotateLeftButton();
    LabelButton* right = viewer->getRotateRightButton();
    ASSERT_TRUE(left && right);
    EXPECT_FLOAT_EQ(left->x, 5.0f);
    EXPECT_FLOAT_EQ(right->x, kViewerTestSide - 30.0f - 5.0f);
    EXPECT_FLOAT_EQ(left->y, (kViewerTestSide - 30.0f) / 2.0f);

    // A drag no longer turns.
    dragBy(-50.0f, 0.0f);
    EXPECT_FLOAT_EQ(viewer->getRotationY(), 0.0f);

    EventLog buttonLog;
    buttonLog.listen(*left, "left");
    const float leftX = kViewerTestLeft + 20.0f, buttonY = kViewerTestCentreY;
    route(makePress(leftX, buttonY, 0, kInputDeviceTouch));
    EXPECT_FLOAT_EQ(viewer->getRotationY(), 6.0f);
    frames().step(5);
    const size_t repeats = buttonLog.count(Button::REPEAT);
    EXPECT_GE(repeats, 1u);
    EXPECT_FLOAT_EQ(viewer->getRotationY(), 6.0f * float(1 + repeats));
    route(makeRelease(leftX, buttonY, 0, kInputDeviceTouch));
    const float afterLeft = viewer->getRotationY();
    frames().step(5);
    EXPECT_FLOAT_EQ(viewer->getRotationY(), afterLeft);

    const float rightX = kViewerTestLeft + kViewerTestSide - 20.0f;
    route(makePress(rightX, buttonY, 0, kInputDeviceTouch));
    EXPECT_FLOAT_EQ(viewer->getRotationY(), afterLeft - 6.0f);
    route(makeRelease(rightX, buttonY, 0, kInputDeviceTouch));

    // Made again: the old pair is gone and steps once per press.
    viewer->addRotateButtons();
    frames().step();
    EXPECT_EQ(viewer->getRotateLeftButton() == left, false);
    const float before = viewer->getRotationY();
    route(makePress(leftX, buttonY, 0, kInputDeviceTouch));
    EXPECT_FLOAT_EQ(viewer->getRotationY(), before + 6.0f);
    route(makeRelease(leftX, buttonY, 0, kInputDeviceTouch));
}

TEST_F(ModelViewerTest, ADestroyedViewerWithItsIdleTimerPendingLeavesNothingBehind) {
    ModelViewer* viewer = makeViewer();
    TypedReference<DisplayObject> box(viewer->getModel());
    frames().step();
    ASSERT_TRUE(viewer->idleArmed);
    ASSERT_TRUE(globalDelayObject().hasDelayedCallsOf(viewer));
    const int pending = globalDelayObject().pendingCount();
    viewer->destroy(true);
    frames().step();
    EXPECT_EQ(globalDelayObject().pendingCount(), pending - 1);
    frames().run(2.0);
    EXPECT_EQ(box.get(), nullptr);
}

}  // namespace
}  // namespace keld::testing
