// The pressed and normal looks with the tap animation, the sounds, the click
// feedback and the per-frame update.
#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/input/Mouse.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

namespace {

enum ButtonLookValue { kButtonLookScaleX, kButtonLookScaleY, kButtonLookRotation, kButtonLookAlpha };

// The highest frame index of a background, 0 for one without frames.
uint16_t buttonLastFrame(const Button& button) {
    const int32_t count = button.backgroundFrameCount();
    return count > 1 ? uint16_t(std::min(count - 1, 0xFFFF)) : uint16_t(0);
}

void buttonPlayLookSound(const std::string& own, const std::string& fallback, bool useDefault) {
    if (!uiSoundsEnabled()) return;
    if (!own.empty()) {
        uiSounds().play(own);
    } else if (useDefault && !fallback.empty()) {
        uiSounds().play(fallback);
    }
}

}  // namespace

// --- Look values -------------------------------------------------------------------------------------

void Button::startLookAnimation(DisplayObject* target, int which, float endValue, float duration, int easing) {
    float* address = nullptr;
    Animation* animation = nullptr;
    switch (which) {
        case kButtonLookScaleX:
        case kButtonLookScaleY:
            address = which == kButtonLookScaleX ? &target->scaleX : &target->scaleY;
            animation = duration > 0.0f ? AnimationTemplated<FloatScaleTransform>::allocate() : nullptr;
            break;
        case kButtonLookRotation:
            address = &target->rotationZ;
            animation = duration > 0.0f ? AnimationTemplated<FloatRotationTransform>::allocate() : nullptr;
            break;
        default:
            address = &target->alpha;
            animation = duration > 0.0f ? AnimationTemplated<FloatAlphaTransform>::allocate() : nullptr;
            break;
    }
    if (!animation) {
        *address = endValue;
        target->invalidateAnimated(which == kButtonLookRotation ? AnimatedProperty::Rotation
                                   : which == kButtonLookAlpha  ? AnimatedProperty::Alpha
                                                                : AnimatedProperty::Scale);
        return;
    }
    animation->setAnimationTarget(target);
    animation->setValueAddress(address);
    animation->setName(kAnimationName);
    // Subclasses see the look animations start and end.
    animation->events().addEventListenerForAll(SpecificFunctor<DisplayObject, Event*>(this, &DisplayObject::onEvent));
    globalAnimator().addAnimation(animation, easing, 1, duration, endValue, 0.0f);
}

void Button::setLookValuesAtOnce(bool pressedValues) {
    DisplayObject* back = background();
    const float scale = pressedValues ? pressedScale : normalScale;
    if (changesScale) setScale(scale, scale, scale);
    if (changesRotation) setRotationZ(pressedValues ? pressedRotation : normalRotation);
    const float lookAlpha = pressedValues ? pressedAlpha : normalAlpha;
    if (changesAlpha) {
        alpha = lookAlpha;
        invalidateAnimated(AnimatedProperty::Alpha);
    } else if (changesBackgroundAlpha && back) {
        back->alpha = lookAlpha;
        back->invalidateAnimated(AnimatedProperty::Alpha);
    }
    if (changesColor && back) {
        if (pressedValues) {
            back->setColorRecursive(pressedColor);
        } else {
            back->setColorHex(int32_t(normalColor));
        }
    }
    if (frameStepping && back) back->setFrame(pressedValues ? float(buttonLastFrame(*this)) : 0.0f);
}

// --- The looks -----------------------------------------------------------------------------------------

void Button::showPressedLook(InputEvent* event, bool jumpFirst) {
    (void)event;
    buttonPlayLookSound(pressSound, defaultPressSound(), useDefaultSounds);
    if (jumpFirst) setLookValuesAtOnce(false);
    DisplayObject* back = background();
    setTargetFrame(buttonLastFrame(*this));
    float duration = pressDuration < 0.0f ? releaseDuration : pressDuration;
    const int easing = pressEasing < 0 ? releaseEasing : pressEasing;
    if (jumpFirst && duration == 0.0f) duration = 0.1f;
    globalAnimator().stopNamedAnimationsOf(this, kAnimationName);
    if (back) globalAnimator().stopNamedAnimationsOf(back, kAnimationName);
    if (changesScale && !pulsing) {
        startLookAnimation(this, kButtonLookScaleX, pressedScale, duration, easing);
        startLookAnimation(this, kButtonLookScaleY, pressedScale, duration, easing);
    }
    if (changesRotation) startLookAnimation(this, kButtonLookRotation, pressedRotation, duration, easing);
    if (changesAlpha) {
        startLookAnimation(this, kButtonLookAlpha, pressedAlpha, duration, easing);
    } else if (changesBackgroundAlpha && back) {
        startLookAnimation(back, kButtonLookAlpha, pressedAlpha, duration, easing);
    }
    if (changesColor && back) back->setColorRecursive(pressedColor);
    if (DisplayObject* shown = overlay.get()) {
        shown->setVisible(1);
        if (swapsBackground && back) back->setVisible(0);
    }
    if (pointerId >= 0) {
        if (tooltipEnabled) showTooltip(false, tooltipFade, tooltipDelay);
        if (hideAttachmentOnPress) hideAttachment(0.1f);
    }
}

void Button::showNormalLook(InputEvent* event, bool jumpFirst) {
    if (isFocused() && pressedWhileFocused && FocusManager::isNavigationHighlightAllowed()) return;
    buttonPlayLookSound(releaseSound, defaultReleaseSound(), useDefaultSounds);
    if (jumpFirst) setLookValuesAtOnce(true);
    setTargetFrame(0);
    float duration = releaseDuration < 0.0f ? pressDuration : releaseDuration;
    const int easing = releaseEasing < 0 ? pressEasing : releaseEasing;
    if (jumpFirst && duration == 0.0f) duration = 0.1f;
    DisplayObject* back = background();
    globalAnimator().stopNamedAnimationsOf(this, kAnimationName);
    if (back) globalAnimator().stopNamedAnimationsOf(back, kAnimationName);
    if (changesScale && !pulsing) {
        startLookAnimation(this, kButtonLookScaleX, normalScale, duration, easing);
        startLookAnimation(this, kButtonLookScaleY, normalScale, duration, easing);
    }
    if (changesRotation) startLookAnimation(this, kButtonLookRotation, normalRotation, duration, easing);
    if (changesAlpha) {
        startLookAnimation(this, kButtonLookAlpha, normalAlpha, duration, easing);
    } else if (changesBackgroundAlpha && back) {
        startLookAnimation(back, kButtonLookAlpha, normalAlpha, duration, easing);
    }
    if (changesColor && back) back->setColorHex(int32_t(normalColor));
    if (DisplayObject* shown = overlay.get()) {
        shown->setVisible(0);
        if (swapsBackground && back) back->setVisible(1);
    }
    // Released under a hovering mouse: back to the hover highlight.
    if (hoverRepress && event && rollOver && event->device == kInputDevicePointer && pointerInputMode() &&
        hitTestEvent(*event)) {
        pointerPress = true;
        setPressed(true);
        pointerId = event->index;
        pressX = pointerX = event->x;
        pressY = pointerY = event->y;
    }
}

void Button::clickFeedback(InputEvent* event) {
    if (uiSoundsEnabled() && !muted) {
        if (!clickSound.empty()) {
            uiSounds().play(clickSound);
        } else if (useDefaultSounds && !defaultClickSound().empty()) {
            uiSounds().playThrottled(defaultClickSound(), "defaultTap", 0.1f);
        }
    }
    showNormalLook(event, true);
    if (!releaseSound.empty()) {
        uiSounds().stop(releaseSound);
    } else if (useDefaultSounds && !defaultReleaseSound().empty()) {
        uiSounds().stop(defaultReleaseSound());
    }
    if (!navigationActivation) {
        clickFeedbackFiring = true;
        dispatchEvent(CLICK_FEEDBACK);
        clickFeedbackFiring = false;
    }
}

void Button::setTargetFrame(uint16_t frame) {
    targetFrame = frame;
    DisplayObject* back = background();
    if (!updating && frameStepping && back && backgroundFrameCount() > 1) back->setFrame(float(frame));
}

// --- Frame stepping ----------------------------------------------------------------------------------

void Button::stepBackgroundFrame() {
    DisplayObject* back = background();
    if (!frameStepping || !back || !back->isSprite() || backgroundFrameCount() <= 1) return;
    auto* sprite = static_cast<Sprite*>(back);
    const int current = int(sprite->frameTime);
    if (sprite->playing) {
        sprite->nextFrame();
    } else if (int(targetFrame) > current) {
        sprite->setFrame(float(current + 1));
    } else if (int(targetFrame) < current) {
        sprite->setFrame(float(current - 1));
    }
}

bool Button::isDrawSkipped() const {
    return uint32_t(cullFrame) >= uint32_t(renderFrameNumber()) && culledThisFrame;
}

}  // namespace keld
