// The check scene's row of buttons in the lower-right corner of its 2D
// layer: flat colour backgrounds that darken while pressed and a hand
// cursor over them. A click logs "ui: clicked NAME"; the first button also
// recolours the input answers' marker.
#include "app/scenes/CheckScene.h"
#include "app/scenes/CheckSceneInput.h"
#include "engine/app/Device.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/Log.h"
#include "engine/display/Layer2D.h"
#include "engine/ui/button/Button.h"

namespace keld::app {

namespace {

class CheckSceneButton : public Button {
public:
    CheckSceneButton(std::string buttonName, CheckSceneInput* recoloured) : answers_(recoloured) {
        setName(std::move(buttonName));
        addEventListener(CLICKED, SpecificFunctor<CheckSceneButton, Event*>(this, &CheckSceneButton::onClicked));
    }

private:
    void onClicked(Event*) {
        logMessage("ui: clicked %s", getName().c_str());
        if (CheckSceneInput* answers = answers_.get()) answers->recolour("button");
    }

    TypedReference<CheckSceneInput> answers_;
};

}  // namespace

Vector2 CheckScene::buttonCorner(int index, float screenWidthUnits) {
    const float rowWidth = float(kCheckSceneButtonCount) * CheckSceneLayout::kButtonWidth +
                           float(kCheckSceneButtonCount - 1) * CheckSceneLayout::kButtonGap;
    const float left = screenWidthUnits - CheckSceneLayout::kOverlayMargin - rowWidth;
    return {left + float(index) * (CheckSceneLayout::kButtonWidth + CheckSceneLayout::kButtonGap),
            CheckSceneLayout::kOverlayMargin};
}

void CheckScene::addButtons() {
    static constexpr const char* kNames[kCheckSceneButtonCount] = {"colour", "second", "third"};
    static constexpr int32_t kColours[kCheckSceneButtonCount] = {0x4a90d9, 0x5cb85c, 0xd9534f};
    Layer2D* overlay = overlay_.get();
    if (!overlay) return;
    for (int i = 0; i < kCheckSceneButtonCount; ++i) {
        auto* button = new CheckSceneButton(kNames[i], i == 0 ? input_.get() : nullptr);
        button->setChildColor(UIComponent::kBackgroundId, kColours[i], CheckSceneLayout::kButtonWidth,
                              CheckSceneLayout::kButtonHeight);
        button->layout();
        button->darkenOnPress();
        const Vector2 corner = buttonCorner(i, overlaySize().x);
        button->setPosition(corner.x, corner.y, 0.0f);
        overlay->addChild(button);
        buttons_[i].reset(button);
    }
}

}  // namespace keld::app
