// Hold and repeat, the hold ring on the top layer, the tooltip and the
// per-frame update that drives all three.
#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/input/Mouse.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/progress/LabelBox.h"
#include "engine/ui/progress/ProgressRing.h"

namespace keld {

namespace {

constexpr int16_t kButtonTooltipShowing = -9998;
constexpr int16_t kButtonTooltipHiding = -9997;
// The standard hold ring: segments, radius, thickness, margin, track alpha.
constexpr int32_t kButtonRingSegments = 32;
constexpr float kButtonRingRadius = 30.0f;
constexpr float kButtonRingThickness = 3.0f;
constexpr float kButtonRingMargin = 1.0f;
constexpr float kButtonRingTrackAlpha = 0.4f;
// The longest range of a ring.
constexpr float kButtonRingNoRange = 999.0f;

bool buttonTooltipsOff = false;

DisplayObject* buttonLayerObject(LayerSlot* slot) { return slot ? dynamic_cast<DisplayObject*>(slot) : nullptr; }

// The application's top layer as a display object; null without one.
DisplayObject* buttonTopLayer() {
    KeldApplication* app = KeldApplication::current();
    return app ? buttonLayerObject(app->topLayer()) : nullptr;
}

DisplayObject* buttonScene2D() {
    KeldApplication* app = KeldApplication::current();
    return app ? buttonLayerObject(app->sceneLayer2D()) : nullptr;
}

ProgressRing* buttonRing(const TypedReference<DisplayObject>& ring) { return static_cast<ProgressRing*>(ring.get()); }

// The ring's value at that fraction of its range.
void buttonSetRingFraction(ProgressRing& ring, double fraction) {
    ring.setRingValue(false, float(ring.getMinimum() + fraction * ring.getRange()));
}

void buttonFade(DisplayObject& object, float toAlpha, float duration, float delay) {
    if (duration <= 0.0f && delay <= 0.0f) {
        globalAnimator().stopPropertyAnimationsOf(&object, &object.alpha);
        object.alpha = toAlpha;
        object.invalidateAnimated(AnimatedProperty::Alpha);
        return;
    }
    animateAlpha(&object, 0, 1, duration, toAlpha, delay);
}

}  // namespace

void Button::setTooltipsSuppressed(bool on) { buttonTooltipsOff = on; }
bool Button::tooltipsSuppressed() { return buttonTooltipsOff; }

// --- Hold and repeat --------------------------------------------------------------------------------------

void Button::fireRepeat() {
    const bool stillHeld = isStillHeld();
    if (repeatCount == 0 && stillHeld) dispatchEvent(holdActionMode ? CLICKED : HELD);
    if (!repeatNeedsStillHeld || stillHeld) dispatchEvent(REPEAT);
    if (!pressed) return;
    ++repeatCount;
    holdCountdown = fixedRepeatInterval ? holdTime : std::max(0.05f, holdTime * std::pow(0.5f, float(repeatCount)));
}

void Button::setHold(bool fixedInterval, float seconds) { setHoldWithRing(fixedInterval, seconds, true); }

void Button::setHoldWithRing(bool fixedInterval, float seconds, bool showRing) {
    holdEnabled = true;
    holdTime = holdCountdown = seconds;
    fixedRepeatInterval = fixedInterval;
    updateFrameListening();
    if (!holdRing && seconds > 0.0f && showRing) {
        createHoldRing(kButtonRingSegments, kButtonRingRadius, kButtonRingThickness, kButtonRingMargin,
                       kButtonRingTrackAlpha);
        setHoldRingDuration(holdTime);
    }
}

void Button::destroyHoldRing() {
    DisplayObject* ring = holdRing.get();
    holdRing.reset(nullptr);
    holdRingTrack.reset(nullptr);
    holdRingFill.reset(nullptr);
    if (ring) ring->destroy(true);
}

void Button::createHoldRing(int32_t segments, float radius, float thickness, float margin, float trackAlpha) {
    DisplayObject* top = buttonTopLayer();
    if (!top) return;
    if (Device::deviceClass() == 2) {
        radius *= 0.4f;
        thickness *= 0.4f;
    }
    float range = kButtonRingNoRange;
    bool ranged = false;
    if (holdEnabled && holdTime > 0.0f) {
        range = std::min(range, holdTime);
        ranged = true;
    }
    if (hasTooltip && tooltipDelay > 0.0f) {
        range = std::min(range, tooltipDelay);
        ranged = true;
    }
    if (!ranged || range <= 0.0f) {
        destroyHoldRing();
        return;
    }
    if (holdRing && holdRingFill) {
        ProgressRing* fillRing = buttonRing(holdRingFill);
        fillRing->setRange(0.0, double(range - holdRingDelay));
        fillRing->setRingValue(false, 0.0f);
        return;
    }
    destroyHoldRing();
    const float outer = radius + thickness + 2.0f * margin;
    auto* container = new DisplayObject();
    container->width = container->height = outer;
    container->invalidateAnimated(AnimatedProperty::Dimension);
    container->setOnTop(true);
    container->setPivotAlign(6, 6);
    const Vector2 centre = localToGlobal2D(true, false, width * 0.5f, height * 0.5f);
    container->setPosition(centre.x, centre.y, 0.0f);
    container->alpha = 0.0f;
    container->invalidateAnimated(AnimatedProperty::Alpha);
    top->addChild(container);

    auto* track = new ProgressRing(segments, radius, outer, 360.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    track->setColorHex(0x000000);
    track->setPosition(outer * 0.5f, outer * 0.5f, 0.0f);
    track->rotationOrder = 4;
    track->setRotation(90.0f, 270.0f, 180.0f);
    track->alpha = trackAlpha;
    track->invalidateAnimated(AnimatedProperty::Alpha);
    container->addChild(track);

    auto* fillRing =
        new ProgressRing(segments, radius + margin, radius + thickness + margin, 360.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    fillRing->setRange(0.0, double(range - holdRingDelay));
    fillRing->setRingValue(false, 0.0f);
    fillRing->setColorHex(0xFFFFFF);
    fillRing->setPosition(track->x, track->y, track->z);
    fillRing->rotationOrder = track->rotationOrder;
    fillRing->setRotation(track->rotationX, track->rotationY, track->rotationZ);
    container->addChild(fillRing);
    container->lockMaskRecursive(true);

    holdRing.reset(container);
    holdRingTrack.reset(track);
    holdRingFill.reset(fillRing);
}

void Button::setHoldRingDuration(float seconds) {
    ProgressRing* fillRing = buttonRing(holdRingFill);
    if (!fillRing) return;
    seconds = std::max(seconds, 0.1f);
    if (double(seconds) < fillRing->getMaximum()) fillRing->setMaximum(double(seconds));
}

void Button::clearHold() {
    holdEnabled = false;
    holdActionMode = false;
    if (holdRing) {
        holdRingShown = false;
        destroyHoldRing();
    }
}

// --- Tooltip ----------------------------------------------------------------------------------------------

void Button::setTooltipSticky(bool on) {
    if (on == tooltipSticky) return;
    tooltipSticky = on;
    createTooltipHitButton();
}

void Button::destroyTooltipHitButton() {
    if (Button* hit = tooltipHitButton.get()) {
        hit->removeEventListener(PRESSED, SpecificFunctor<Button, Event*>(this, &Button::onTooltipHitEvent));
        tooltipHitButton.reset(nullptr);
        hit->destroy(true);
    }
}

void Button::destroyTooltip() {
    destroyTooltipHitButton();
    DisplayObject* tip = tooltip.get();
    tooltip.reset(nullptr);
    if (tip) tip->destroy(true);
}

void Button::setTooltip(const std::string& text, const std::string& style, DisplayObject* custom) {
    if (tooltip && (custom || text.empty())) destroyTooltip();
    if (!tooltip) {
        if (text.empty() && !custom) {
            hideTooltip(0.1f, 0.0f);
            hasTooltip = false;
            return;
        }
        if (custom) {
            tooltip.reset(custom);
        } else {
            auto* box = new LabelBox();
            if (!style.empty()) box->setChildText(kLabelId, "", style, 0, -1);
            tooltip.reset(box);
        }
    }
    DisplayObject* tip = tooltip.get();
    if (!custom && tip->isUIComponent() && static_cast<UIComponent*>(tip)->isLabelBox()) {
        auto* box = static_cast<LabelBox*>(tip);
        box->labelOffset = {tooltipTextPlacement[0], tooltipTextPlacement[1]};
        box->setPadding(tooltipPadding, -1.0f, -1.0f, -1.0f);
        box->autoSize = tooltipAutoSize;
        box->autoHeight = true;
        if (DisplayObject* label = box->getChildById(kLabelId)) {
            label->width = tooltipTextWidth;
            label->invalidateAnimated(AnimatedProperty::Dimension);
        }
        box->setChildColorAlpha(kBackgroundId, 0x000000, tooltipBackgroundAlpha,
                                tooltipTextWidth + 2.0f * tooltipPadding, tooltipTextHeight + 2.0f * tooltipPadding);
        box->setChildText(kLabelId, text, style, 0, -1);
    }
    hideTooltip(0.0f, 0.0f);
    if (tooltipSticky) createTooltipHitButton();
    if (!isTooltipVisible()) {
        createHoldRing(kButtonRingSegments, kButtonRingRadius, kButtonRingThickness, kButtonRingMargin,
                       kButtonRingTrackAlpha);
        setHoldRingDuration(tooltipDelay);
    }
    hasTooltip = !text.empty();
    updateFrameListening();
    if (pressed) {
        tooltipArmed = true;
        if (tooltipEnabled) showTooltip(false, tooltipFade, tooltipDelay);
    }
}

void Button::showTooltip(bool force, float fade, float delay) {
    if (fade < 0.0f) fade = tooltipFade;
    if (delay < 0.0f) delay = tooltipDelay;
    if (!force && (buttonTooltipsOff || isHiddenInCurrentState() || tooltipSuppressed)) return;
    DisplayObject* tip = tooltip.get();
    if (!tip) return;
    if (!tooltipShown) {
        tooltipShown = true;
        tooltipCountdown = delay;
        float scale = Device::deviceClass() == 0 ? 1.0f : 0.75f;
        if (tooltipDesktopScale && Device::deviceClass() == 2) scale = 1.6f / uiScale();
        tip->setScale(scale, scale, scale);
    }
    if (!tip->parent) {
        if (DisplayObject* top = buttonTopLayer()) top->addChild(tip);
    }
    layout();
    if (delay > 0.0f && !holdEnabled) setHoldRingDuration(delay);
    if (tooltipEnabled && (tooltipCountdown > 0.0f || tip->getTag() == kButtonTooltipShowing)) return;
    tip->setTag(kButtonTooltipShowing);
    buttonFade(*tip, 1.0f, fade, delay);
    dispatchEvent(TOOLTIP_SHOWN);
}

void Button::hideTooltip(float fade, float delay) {
    if (fade < 0.0f) fade = 0.1f;
    if (delay < 0.0f) delay = tooltipHideDelay;
    DisplayObject* tip = tooltip.get();
    if (!tip) return;
    if (tooltipShown) {
        tooltipShown = false;
        tooltipCountdown = delay;
    }
    tooltipArmed = false;
    if (tooltipEnabled && !isReleased() && tip->getTag() == kButtonTooltipHiding) return;
    tip->setTag(kButtonTooltipHiding);
    buttonFade(*tip, 0.0f, fade, delay);
    dispatchEvent(TOOLTIP_HIDDEN);
}

bool Button::isTooltipVisible() const {
    const DisplayObject* tip = tooltip.get();
    return tip && tooltipShown && tip->alpha > 0.0f && tip->scaleX > 0.0f && tip->scaleY > 0.0f &&
           tip->scaleZ > 0.0f;
}

void Button::layoutTooltip() {
    DisplayObject* tip = tooltip.get();
    if (!tip || !tip->parent) return;
    if (tip->parent != buttonTopLayer() && tip->parent != buttonScene2D()) return;
    LabelBox* box = tip->isUIComponent() && static_cast<UIComponent*>(tip)->isLabelBox() ? static_cast<LabelBox*>(tip)
                                                                                          : nullptr;
    if (tip->isUIComponent()) static_cast<UIComponent*>(tip)->layout();

    Vector2 anchor = localToGlobal2D(true, false, width * 0.5f, height * 0.5f);
    if (tooltipAlignH != 6 || tooltipAlignV != 6) {
        float chainX = 1.0f, chainY = 1.0f;
        for (const DisplayObject* object = this; object; object = object->parent) {
            chainX *= object->scaleX;
            chainY *= object->scaleY;
        }
        const float halfWidth = width * 0.5f * chainX, halfHeight = height * 0.5f * chainY;
        if (tooltipAlignH == 3) anchor.x += halfWidth;
        if (tooltipAlignH == 2) anchor.x -= halfWidth;
        if (tooltipAlignV == 0) anchor.y += halfHeight;
        if (tooltipAlignV == 1) anchor.y -= halfHeight;
    }
    const float scaledWidth = tip->width * tip->scaleX, scaledHeight = tip->height * tip->scaleY;
    float px = anchor.x + tip->pivotX * tip->scaleX;
    float py = anchor.y + tip->pivotY * tip->scaleY;
    if (tooltipAlignH == 2) px -= scaledWidth;
    if (tooltipAlignH == 6) px -= scaledWidth * 0.5f;
    if (tooltipAlignV == 1) py -= scaledHeight;
    if (tooltipAlignV == 6) py -= scaledHeight * 0.5f;
    px += tooltipOffsetX;
    py += tooltipOffsetY;

    // Inside the UI bounds: one axis at most on each side.
    if (const IUIBounds* bounds = uiBounds()) {
        const float padLeft = box ? box->paddingLeft : 0.0f, padRight = box ? box->paddingRight : 0.0f;
        const float padTop = box ? box->paddingTop : 0.0f, padBottom = box ? box->paddingBottom : 0.0f;
        const float boundsWidth = bounds->width() / bounds->scale();
        const float boundsHeight = bounds->height() / bounds->scale();
        const float left = px - tip->pivotX * tip->scaleX, bottom = py - tip->pivotY * tip->scaleY;
        if (left - padLeft < 0.0f) {
            px += padLeft - left;
        } else if (bottom - padBottom < 0.0f) {
            py += padBottom - bottom;
        }
        const float right = px - tip->pivotX * tip->scaleX + scaledWidth;
        const float top = py - tip->pivotY * tip->scaleY + scaledHeight;
        if (right + padRight > boundsWidth) {
            px -= right + padRight - boundsWidth;
        } else if (top + padTop > boundsHeight) {
            py -= top + padTop - boundsHeight;
        }
    }
    tip->setPosition(px, py, tip->z);
    tip->parent->setChildIndex(tip, tip->parent->getNumChildren() - 1);
}

void Button::createTooltipHitButton() {
    DisplayObject* tip = tooltip.get();
    if (!tip || tooltipHitButton) return;
    auto* hit = new Button();
    hit->alwaysHit = true;
    hit->setInputPassThrough(true);
    hit->setChildColorAlpha(kBackgroundId, 0xFF0000, 0.0f, tip->width, tip->height);
    tip->addChild(hit);
    tooltipHitButton.reset(hit);
    hit->addEventListener(PRESSED, SpecificFunctor<Button, Event*>(this, &Button::onTooltipHitEvent));
}

void Button::onTooltipHitEvent(Event* event) { onTooltipHitPressed(dynamic_cast<ButtonEvent*>(event)); }

void Button::onTooltipHitPressed(ButtonEvent* event) {
    hideTooltip(0.1f, tooltipHideDelay);
    if (!tooltipHitButton || !isInputEnabled() || !isEnabled()) return;
    if (event && event->inputEvent && hitTestEvent(*event->inputEvent)) setEnabled(false, 0.1f);
}

// --- Destruction --------------------------------------------------------------------------------------------

void Button::releaseHoldAndTooltip() {
    destroyTooltipHitButton();
    if (DisplayObject* tip = tooltip.get()) {
        tooltip.reset(nullptr);
        if (tip->alpha > 0.0f && tip->parent) {
            if (Animation* fade = animateAlpha(tip, 0, 1, 0.1f, 0.0f, 0.0f)) {
                fade->setRemoveTargetWhenDone(true);
            } else {
                tip->destroy(true);
            }
        } else {
            tip->destroy(true);
        }
    }
    destroyHoldRing();
}

// --- The per-frame update -----------------------------------------------------------------------------------

void Button::onFrame(Event* event) {
    (void)event;
    const float dt = frameStep();
    if (cancelWhenPointerLeaves && !ignoreHitWhilePressed && pressed && pointerPress) {
        const Mouse* mouse = Mouse::current();
        if (!hitTest(mouse->pointerX, mouse->pointerY)) setPressed(false);
    }
    stepBackgroundFrame();
    if (holdEnabled) setTargetFrame(0);

    DisplayObject* tip = tooltip.get();
    bool pending = tooltipArmed && (pointerId >= 0 || (Device::deviceClass() == 2 && pointerPress));
    if (pending && tip && tooltipEnabled) pending = alpha > 0.0f && !isDrawSkipped();

    ProgressRing* fillRing = buttonRing(holdRingFill);
    const auto ringVisible = [this] {
        const DisplayObject* ring = holdRing.get();
        return ring && ring->alpha > 0.0f;
    };
    bool ringWanted = false;

    // The long-press countdown to the tooltip.
    const bool focusedNow = isFocused();
    bool counts = !softPress || rollOver || pointerPress || focusedNow;
    if (counts && repeatNeedsStillHeld && !isStillHeld() && !pointerPress) counts = focusedNow;
    if (counts && pending && hasTooltip && tooltipShown && tip && tooltipCountdown >= 0.0f) {
        tooltipCountdown -= dt;
        if (!isTooltipVisible()) {
            if (tooltipCountdown > 0.0f) {
                ringWanted = !holdComplete && !holdEnabled &&
                             !(pointerPress && Mouse::current()->isPointerModeActive());
                if (focusedNow && !tooltipRingWhenFocused) ringWanted = false;
                if (fillRing) fillRing->setRingValue(false, float(fillRing->getMaximum()) - tooltipCountdown + dt);
            } else {
                tooltipCountdown = -1.0f;
                showTooltip(false, 0.1f, 0.0f);
                if (fillRing && !holdEnabled) {
                    buttonSetRingFraction(*fillRing, 1.0);
                    holdComplete = true;
                }
                ringWanted = false;
            }
            fillRing = buttonRing(holdRingFill);
            if (fillRing && (ringWanted || ringVisible())) setHoldRingDuration(tooltipDelay);
        }
    }

    // Hold and repeat.
    if (pointerId >= 0) {
        pressedTime += dt;
        if ((!softPress || holdWhileSoftPressed) && pointerId != kFocusPointer && holdEnabled &&
            (!repeatNeedsStillHeld || isStillHeld())) {
            const int32_t frames = backgroundFrameCount();
            setTargetFrame(frames > 1 ? uint16_t(std::min(frames - 1, 0xFFFF)) : uint16_t(0));
            holdCountdown -= dt;
            fillRing = buttonRing(holdRingFill);
            if (holdCountdown > 0.0f) {
                if (!holdComplete && !fixedRepeatInterval) {
                    if (fillRing) {
                        if (holdTime > 0.0f) {
                            buttonSetRingFraction(*fillRing, 1.0 - double((holdCountdown + dt) / holdTime));
                        } else {
                            fillRing->setRingValue(false, float(fillRing->getMaximum()) - holdCountdown + dt);
                        }
                    }
                    ringWanted = true;
                }
            } else {
                if (!holdComplete) {
                    if (fillRing) buttonSetRingFraction(*fillRing, 1.0);
                    holdComplete = true;
                }
                fireRepeat();
            }
            fillRing = buttonRing(holdRingFill);
            if (fillRing && (ringWanted || ringVisible())) setHoldRingDuration(holdTime);
        } else {
            holdCountdown = holdTime;
        }
    }

    // Hiding the tooltip after the release.
    tip = tooltip.get();
    if (!pending && tooltipEnabled && tooltipShown && tip && !(tooltipCountdown < 0.0f && !isTooltipVisible())) {
        tooltipCountdown -= dt;
        if (tooltipCountdown <= 0.0f) hideTooltip(0.1f, 0.0f);
    }

    updateHoldRing(ringWanted, dt);

    if (!pressed) return;
    for (const DisplayObject* object = this; object; object = object->parent) {
        if (!(object->alpha > 0.0f) || std::fabs(object->scaleX) < 0.01f || std::fabs(object->scaleY) < 0.01f ||
            std::fabs(object->scaleZ) < 0.01f || object->cullMode == 2) {
            cancelPress();
            return;
        }
    }
}

void Button::updateHoldRing(bool wanted, float dt) {
    DisplayObject* ring = holdRing.get();
    if (wanted && !ring) {
        createHoldRing(kButtonRingSegments, kButtonRingRadius, kButtonRingThickness, kButtonRingMargin,
                       kButtonRingTrackAlpha);
        ring = holdRing.get();
        if (!ring) return;
    }
    ProgressRing* fillRing = buttonRing(holdRingFill);
    if (wanted && !holdRingShown) {
        holdRingShown = true;
        const float delay = holdRingDelay;
        animateAlpha(ring, 0, 1, 0.1f, 1.0f, delay);
        ring->setScale(0.8f, 0.8f, ring->scaleZ);
        animateProperty(ring, &ring->scaleX, 1.0f, 0.2f, 2, delay, AnimatedProperty::Scale);
        animateProperty(ring, &ring->scaleY, 1.0f, 0.2f, 2, delay, AnimatedProperty::Scale);
        if (fillRing) fillRing->setRingValue(false, dt);
    }
    if (!ring || (ring->alpha <= 0.0f && !(holdRingShown && holdRingDelay > 0.0f))) return;
    if (!wanted && holdRingShown) {
        holdRingShown = false;
        const bool burst = holdComplete;
        animateAlpha(ring, 0, 1, 0.1f, 0.0f, ring->alpha > 0.0f && burst ? 0.2f : 0.0f);
        if (burst) {
            animateProperty(ring, &ring->scaleX, 1.2f, 0.3f, 19, 0.0f, AnimatedProperty::Scale);
            animateProperty(ring, &ring->scaleY, 1.2f, 0.3f, 19, 0.0f, AnimatedProperty::Scale);
        }
    }
    if (!wanted) return;
    Vector2 at{0.0f, 0.0f};
    const IUIBounds* bounds = uiBounds();
    const auto toUi = [bounds](float px, float py) { return bounds ? bounds->toUIUnits(px, py) : Vector2{px, py}; };
    if (actionPress || holdRingAtCentre) {
        at = localToGlobal2D(true, false, width * 0.5f, height * 0.5f);
    } else if (pointerPress) {
        const Mouse* mouse = Mouse::current();
        at = toUi(mouse->pointerX, mouse->pointerY);
    } else if (std::fabs(pointerX) < 0.1f && std::fabs(pointerY) < 0.1f) {
        at = localToGlobal2D(true, false, width * 0.5f, height * 0.5f);
    } else {
        at = toUi(pointerX, pointerY);
    }
    ring->setPosition(at.x, at.y, ring->z);
}

}  // namespace keld
