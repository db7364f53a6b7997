// Toggle buttons: the state, its events and the two appearances.
#include "engine/ui/button/ToggleButton.h"

#include <algorithm>

#include "engine/app/Device.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Functor.h"
#include "engine/display/DisplayKinds.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

ToggleButton::ToggleButton() {
    className_ = "ToggleButton";
    kindCode = DisplayKind::kToggleButton;
    pressedWhileFocused = false;
}

// --- Setters ------------------------------------------------------------------------------------------

void ToggleButton::setOnOffAlpha(float onValue, float offValue) {
    onAlpha = onValue;
    offAlpha = offValue;
    refresh();
}

void ToggleButton::setOnOffColors(int32_t onValue, int32_t offValue) {
    onColor = onValue;
    offColor = offValue;
    refresh();
}

void ToggleButton::setOnOffScale(float onValue, float offValue) {
    onScale = onValue;
    offScale = offValue;
    refresh();
}

void ToggleButton::setOnOffTextures(const std::string& onValue, const std::string& offValue) {
    onTexture = onValue;
    offTexture = offValue;
    refresh();
}

void ToggleButton::setOnOffBackgroundAlpha(float onValue, float offValue) {
    onBackgroundAlpha = onValue;
    offBackgroundAlpha = offValue;
    refresh();
}

// --- State ---------------------------------------------------------------------------------------------

void ToggleButton::setState(bool value) {
    if (on == value) return;
    on = value;
    refresh();
}

void ToggleButton::turnOn() {
    if (isOn()) return;
    setState(true);
    dispatchEvent(TURNED_ON, this);
    if (!navigationActivation) {
        clickFeedbackFiring = true;
        dispatchEvent(CLICK_FEEDBACK);
        clickFeedbackFiring = false;
    }
}

void ToggleButton::turnOff() {
    if (!isOn()) return;
    setState(false);
    dispatchEvent(TURNED_OFF, this);
}

void ToggleButton::toggle() {
    setState(!on);
    dispatchEvent(TOGGLED, this);
    dispatchEvent(on ? TOGGLED_ON : TOGGLED_OFF, this);
}

bool ToggleButton::isShownOn() const {
    const bool pressedNow = isPressed();
    const InputActionController* controller = InputActionController::existing();
    if (Device::deviceClass() == 2 || (focusShowsOn && isFocused()) || (controller && controller->mouseMode)) {
        return on || pressedNow;
    }
    return on != pressedNow;
}

// --- Appearance -----------------------------------------------------------------------------------------

void ToggleButton::applyStateTexture(const std::string& name) {
    const DisplayObject* back = background();
    if (name.empty() || (back && back->getTextureName() == name)) return;
    setChildTexture(kBackgroundId, name, 0.0f, 0.0f, 0.0f, 0.0f);
}

void ToggleButton::animateStateScale(float target) {
    normalScale = target;
    globalAnimator().stopNamedAnimationsOf(this, kScaleAnimationName);
    float* addresses[2] = {&scaleX, &scaleY};
    for (int axis = 0; axis < 2; ++axis) {
        Animation* animation = AnimationTemplated<FloatScaleTransform>::allocate();
        animation->setAnimationTarget(this);
        animation->setValueAddress(addresses[axis]);
        animation->setName(kScaleAnimationName);
        if (axis == 1) {
            animation->events().addEventListener(
                Animation::EVENT_FINISHED,
                SpecificFunctor<ToggleButton, Event*>(this, &ToggleButton::onScaleAnimationEvent));
        }
        globalAnimator().addAnimation(animation, 2, 1, kScaleDuration, target, 0.0f);
    }
}

void ToggleButton::onScaleAnimationEvent(Event* event) {
    (void)event;
    refreshPrompt();
}

void ToggleButton::refresh() {
    const bool shown = isShownOn();
    DisplayObject* back = background();
    const bool pressedNow = isPressed();
    applyStateTexture(shown ? onTexture : offTexture);
    const int32_t frames = backgroundFrameCount();
    setTargetFrame(shown ? uint16_t(std::clamp(frames - 1, 0, 0xFFFF)) : uint16_t(0));
    const float stateAlpha = shown ? onAlpha : offAlpha;
    if (stateAlpha > 0.0f) {
        normalAlpha = stateAlpha;
        alpha = stateAlpha;
        invalidateAnimated(AnimatedProperty::Alpha);
    }
    if (shown) {
        if (onColor >= 0 && back) back->setColorRecursive(onColor);
        if (back) {
            if (changesBackgroundAlpha && pressedNow) {
                back->alpha = pressedAlpha;
                back->invalidateAnimated(AnimatedProperty::Alpha);
            } else if (onBackgroundAlpha >= 0.0f) {
                back->alpha = onBackgroundAlpha;
                back->invalidateAnimated(AnimatedProperty::Alpha);
            }
            if (changesColor && pressedNow) back->setColorRecursive(pressedColor);
        }
    } else if (back) {
        if (changesBackgroundAlpha && pressedNow) {
            back->alpha = pressedAlpha;
            back->invalidateAnimated(AnimatedProperty::Alpha);
        } else if (offBackgroundAlpha >= 0.0f) {
            back->alpha = offBackgroundAlpha;
            back->invalidateAnimated(AnimatedProperty::Alpha);
        } else if (changesBackgroundAlpha) {
            back->alpha = normalAlpha;
            back->invalidateAnimated(AnimatedProperty::Alpha);
        }
        if (changesColor && pressedNow) {
            back->setColorRecursive(pressedColor);
        } else if (offColor >= 0) {
            back->setColorRecursive(offColor);
        } else if (changesColor) {
            back->setColorRecursive(int32_t(normalColor));
        }
    }
    const float stateScale = shown ? onScale : offScale;
    if (stateScale > 0.0f) animateStateScale(stateScale);
    if (DisplayObject* cover = overlay.get()) {
        cover->setVisible(shown ? 1 : 0);
        if (swapsBackground && back) back->setVisible(shown ? 0 : 1);
    }
}

// --- Button overrides ------------------------------------------------------------------------------------

void ToggleButton::showPressedLook(InputEvent* event, bool jumpFirst) {
    Button::showPressedLook(event, jumpFirst);
    refresh();
}

void ToggleButton::showNormalLook(InputEvent* event, bool jumpFirst) {
    Button::showNormalLook(event, jumpFirst);
    refresh();
}

void ToggleButton::clickFeedback(InputEvent* event) {
    Button::clickFeedback(event);
    if (muted || (isOn() && !deselectable)) {
        refresh();
    } else {
        toggle();
    }
}

void ToggleButton::resetPressState() {
    if (!muted) {
        Button::resetPressState();
        return;
    }
    const bool wasPressed = isPressed();
    Button::resetPressState();
    if (wasPressed) refresh();
}

void ToggleButton::setFocused(bool value, int32_t mode) {
    if (isFocused() == value) return;
    if (FocusManager::globalNavigation() || !focusShowsOn) {
        Button::setFocused(value, mode);
        return;
    }
    UIComponent::setFocused(value, mode);
    if (activateOnFocus && isFocused() && FocusManager::isNavigationInput()) {
        // The activation must not see the focus, which would hold the look.
        focused = 0;
        activateFocus();
        focused = 1;
    }
}

}  // namespace keld
