// The check scene's on-screen stick at the right edge of its 2D layer, above
// the row of buttons, bound to "Move": a drag on it, the keys of "Move" and
// the pad's left stick move its knob, and the input answers move the marker
// by its value. Stand-in art: plain fills for the base and the knob.
#include "app/scenes/CheckScene.h"
#include "app/scenes/CheckSceneInput.h"
#include "engine/app/Device.h"
#include "engine/display/Layer2D.h"
#include "engine/ui/input/AnalogStick.h"

namespace keld::app {

namespace {

constexpr int32_t kStickBaseRgb = 0x3a4a5c;
constexpr int32_t kStickKnobRgb = 0xe8edf2;

// Hands the records it took to the input answers, which no longer see them.
class CheckSceneStick : public AnalogStick {
public:
    explicit CheckSceneStick(CheckSceneInput* answers) : answers_(answers) {}

    bool dispatchInput(InputEvent& event) override {
        const bool wasTracking = tracking;
        const bool goesOn = AnalogStick::dispatchInput(event);
        CheckSceneInput* answers = answers_.get();
        if (!goesOn && answers) answers->answerStick(event, !wasTracking && tracking);
        return goesOn;
    }

private:
    TypedReference<CheckSceneInput> answers_;
};

}  // namespace

Vector2 CheckScene::stickCorner(float screenWidthUnits) {
    return {screenWidthUnits - CheckSceneLayout::kOverlayMargin - CheckSceneLayout::kStickSize,
            CheckSceneLayout::kOverlayMargin * 2.0f + CheckSceneLayout::kButtonHeight};
}

void CheckScene::addStick() {
    Layer2D* overlay = overlay_.get();
    if (!overlay) return;
    auto* stick = new CheckSceneStick(input_.get());
    stick->setChildColor(UIComponent::kBackgroundId, kStickBaseRgb, CheckSceneLayout::kStickSize,
                         CheckSceneLayout::kStickSize);
    stick->setChildColor(AnalogStick::KNOB_ID, kStickKnobRgb, CheckSceneLayout::kKnobSize, CheckSceneLayout::kKnobSize);
    stick->setInputAction(kMoveAction);
    stick->layout();
    const Vector2 corner = stickCorner(overlaySize().x);
    stick->setPosition(corner.x, corner.y, 0.0f);
    overlay->addChild(stick);
    stick_.reset(stick);
    if (input_) input_->followStick(stick);
}

}  // namespace keld::app
