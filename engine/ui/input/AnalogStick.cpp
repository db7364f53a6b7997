// The on-screen stick: tracking a finger, the pointer or a bound action,
// the knob's travel, the values and the idle fading.
#include "engine/ui/input/AnalogStick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/sprite/Sprite.h"

namespace keld {

namespace {

constexpr float kStickFade = 0.4f;
constexpr float kStickFloatingDelay = 0.1f;
constexpr float kStickDimAlpha = 0.7f;

bool stickIsPointerRecord(const InputEvent& event) {
    return event.device == kInputDevicePointer || event.device == kInputDeviceTouch;
}

void stickSetAlpha(DisplayObject* object, float value) {
    if (!object) return;
    globalAnimator().stopPropertyAnimationsOf(object, &object->alpha);
    object->alpha = value;
    object->invalidateAnimated(AnimatedProperty::Alpha);
}

}  // namespace

AnalogStick::AnalogStick() {
    className_ = "AnalogStick";
    if (DisplayObject* base = background()) {
        base->width = 2.0f;
        base->invalidateAnimated(AnimatedProperty::Dimension);
    }
    addChildWithId(KNOB_ID, new Sprite());
    startFrameUpdates();
}

Sprite* AnalogStick::knobSprite() const {
    DisplayObject* part = getChildById(KNOB_ID);
    return part && part->isSprite() ? static_cast<Sprite*>(part) : nullptr;
}

float AnalogStick::knobHalf(bool vertical) const {
    const Sprite* knob = knobSprite();
    if (ignoreKnobSize || !knob) return 0.0f;
    return (vertical ? knob->height : knob->width) * 0.5f;
}

// --- Knob -------------------------------------------------------------------------------------------------

void AnalogStick::moveKnob(bool fromPointer, float px, float py) {
    Sprite* knob = knobSprite();
    DisplayObject* base = background();
    if (!knob || !base) return;
    const float bx = base->x, by = base->y;
    knob->setPosition(bx, by, knob->z);
    const float r = travelRadius();
    if (r <= 0.0f) return;
    if (fromPointer) {
        const Vector2 local = globalToLocal2D(false, 0, px, py);
        px = local.x;
        py = local.y;
    }
    if (boxTravel) {
        const float travelX = std::max(0.0f, r - knobHalf(false)), travelY = std::max(0.0f, r - knobHalf(true));
        // An axis reading spans the radius, as in circle travel.
        const float tx = fromPointer ? px : bx + px * r, ty = fromPointer ? py : by + py * r;
        knob->setPosition(std::clamp(tx, bx - travelX, bx + travelX), std::clamp(ty, by - travelY, by + travelY),
                          knob->z);
        return;
    }
    // A knob as wide as the base (or wider) does not move.
    const float travel = std::max(0.0f, r - knobHalf(false));
    const float dx = fromPointer ? px - bx : px, dy = fromPointer ? py - by : py;
    const float distance = std::hypot(dx, dy);
    if (distance <= 0.0f) return;
    const float reach = fromPointer ? distance : std::hypot(px * r, py * r);
    const float step = std::min(travel, reach);
    knob->setPosition(bx + dx / distance * step, by + dy / distance * step, knob->z);
}

void AnalogStick::recentreKnob() {
    Sprite* knob = knobSprite();
    const DisplayObject* base = background();
    if (knob && base) knob->setPosition(base->x, base->y, knob->z);
}

// --- Values -----------------------------------------------------------------------------------------------

float AnalogStick::axisValue(bool vertical) const {
    if (!isEnabled() || !isActive() || !(alpha > 0.0f)) return 0.0f;
    const Sprite* knob = knobSprite();
    const DisplayObject* base = background();
    if (!knob || !base) return 0.0f;
    const float d = vertical ? knob->y - base->y : knob->x - base->x;
    if (std::fabs(d) <= deadZone) return 0.0f;
    const float span = travelRadius() - knobHalf(vertical) - deadZone;
    if (!(span > 0.0f)) return 0.0f;
    float v = (d - std::copysign(deadZone, d)) / span;
    if (std::fabs(v) > outputLimit) v = std::copysign(1.0f, v);
    return v * strength;
}

float AnalogStick::getValueX() const { return axisValue(false); }
float AnalogStick::getValueY() const { return axisValue(true); }

float AnalogStick::getMagnitude() const {
    const float vx = getValueX(), vy = getValueY();
    return std::sqrt(vx * vx + vy * vy) * strength;
}

float AnalogStick::getRatioXY() const {
    const float vx = std::fabs(getValueX()), vy = std::fabs(getValueY());
    if (vx < 0.0001f) return 0.0f;
    if (vy < 0.0001f) return 100000.0f;
    return vx / vy;
}

float AnalogStick::getRatioYX() const {
    const float vx = std::fabs(getValueX()), vy = std::fabs(getValueY());
    if (vy < 0.0001f) return 0.0f;
    if (vx < 0.0001f) return 100000.0f;
    return vy / vx;
}

uint8_t AnalogStick::getPackedDirection(int32_t levels) const {
    const float n = float(std::min(levels, 7));
    const long high = std::lround(getValueX() * n + n), low = std::lround(getValueY() * n + n);
    return uint8_t((uint32_t(high) & 15u) << 4 | (uint32_t(low) & 15u));
}

bool AnalogStick::isActive() const { return tracking && (!requireForcePress || forcePressed); }

// --- Idle looks ----------------------------------------------------------------------------------------------

void AnalogStick::applyIdleLook() {
    const bool idleLook = (hideWhenIdle || dimWhenIdle) && !tracking;
    stickSetAlpha(knobSprite(), idleLook ? (hideWhenIdle ? 0.0f : kStickDimAlpha) : 1.0f);
    stickSetAlpha(background(), idleLook ? 0.0f : 1.0f);
}

void AnalogStick::setHideWhenIdle(bool on) {
    if (on == hideWhenIdle) return;
    hideWhenIdle = on;
    applyIdleLook();
}

void AnalogStick::setDimWhenIdle(bool on) {
    if (on == dimWhenIdle) return;
    dimWhenIdle = on;
    applyIdleLook();
}

void AnalogStick::fadeIn() {
    if (!hideWhenIdle && !dimWhenIdle) return;
    const float delay = floating ? kStickFloatingDelay : 0.0f;
    if (Sprite* knob = knobSprite()) animateAlpha(knob, 0, 1, kStickFade, 1.0f, delay);
    if (DisplayObject* base = background()) animateAlpha(base, 0, 1, kStickFade, 1.0f, delay);
}

void AnalogStick::setFloatingArea(float areaWidth, float areaHeight, float offsetX, float offsetY) {
    homeX = offsetX;
    homeY = offsetY;
    if (areaWidth > 0.0f && areaHeight > 0.0f) {
        floating = true;
        hideWhenIdle = true;
        sizeFromBackground = false;
        const float sx = scaleX != 0.0f ? scaleX : 1.0f, sy = scaleY != 0.0f ? scaleY : 1.0f;
        setDimensions(areaWidth / sx, areaHeight / sy);
        stickSetAlpha(knobSprite(), 0.0f);
        stickSetAlpha(background(), 0.0f);
    } else {
        floating = false;
        hideWhenIdle = false;
        sizeFromBackground = true;
        if (const DisplayObject* base = background()) setDimensions(base->width, base->height);
        stickSetAlpha(knobSprite(), 1.0f);
        if (!dimWhenIdle) stickSetAlpha(background(), 1.0f);
    }
    layout();
}

// --- Tracking ---------------------------------------------------------------------------------------------------

void AnalogStick::startTracking(InputEvent& event, bool force) {
    if (floating) {
        const Vector2 local = globalToLocal2D(false, 0, event.x, event.y);
        if (DisplayObject* base = background()) base->setPosition(local.x, local.y, base->z);
        recentreKnob();
    }
    tracking = true;
    touchIndex = event.index;
    strength = floating ? 1.0f : 0.0f;
    fadeIn();
    moveKnob(true, event.x, event.y);
    press(&event, false);
    forcePressed = force;
}

void AnalogStick::stopTracking(InputEvent* event, bool fire) {
    if (!tracking && !pressed) return;
    const bool wasPressed = pressed;
    resetPressState();
    if (wasPressed) showNormalLook(nullptr, false);
    tracking = false;
    forcePressed = false;
    touchIndex = -1;
    if (floating && recentreOnRelease) placeHome();
    recentreKnob();
    if (hideWhenIdle || dimWhenIdle) {
        const float delay = floating ? kStickFloatingDelay : 0.0f;
        if (Sprite* knob = knobSprite()) animateAlpha(knob, 0, 1, kStickFade, hideWhenIdle ? 0.0f : kStickDimAlpha, delay);
        if (DisplayObject* base = background()) animateAlpha(base, 0, 1, kStickFade, 0.0f, delay);
    }
    onTrackingStopped();
    if (fire) {
        InputEvent empty;
        dispatchButtonEvent(RELEASED, event ? event : &empty);
    }
}

void AnalogStick::releaseStick() { stopTracking(nullptr, false); }

bool AnalogStick::dispatchInput(InputEvent& event) {
    if (!isInputEnabled() || !isEnabled()) return true;
    if (stickIsPointerRecord(event) && event.actionName.empty()) {
        const bool tracked = tracking && event.index == touchIndex;
        switch (event.type) {
            case kInputPress:
                if (tracking || !hitTestEvent(event)) return true;
                startTracking(event, false);
                return false;
            case kInputDrag:
            case kInputPressure: {
                const bool reached = forceReached(event);
                if (!tracking) {
                    if (reached && hitTestEvent(event)) {
                        startTracking(event, true);
                        return false;
                    }
                    return true;
                }
                if (!tracked) return true;
                if (forcePressed && (!reached || !hitTestEvent(event))) {
                    stopTracking(&event, true);
                    return false;
                }
                moveKnob(true, event.x, event.y);
                return false;
            }
            case kInputTap:
            case kInputRelease:
                if (!tracked) return true;
                release(&event, false, event.type == kInputTap);
                stopTracking(&event, false);
                return false;
            default: return true;
        }
    }
    if (event.actionName.empty() || !isBoundTo(event.actionName) || !actionsEnabled) return true;
    switch (event.type) {
        case kInputKeyDown:
        case kInputPadButtonDown:
            if (tracking) {
                // A second direction key (or one let go while another is
                // held) changes where a held action points.
                if (event.isAxis && touchIndex < 0) moveKnob(false, event.x, event.y);
                return false;
            }
            tracking = true;
            strength = event.isAxis && event.device == kInputDeviceGamePad && !floating ? 0.0f : 1.0f;
            fadeIn();
            moveKnob(false, event.x, event.y);
            press(&event, true);
            return false;
        case kInputPadAxis:
            if (tracking && event.isAxis) moveKnob(false, event.x, event.y);
            return false;
        case kInputKeyUp:
        case kInputPadButtonUp:
            if (event.isAxis && !tracking) return false;
            stopTracking(&event, true);
            return false;
        default: return true;
    }
}

// --- Layout and frames --------------------------------------------------------------------------------------------

void AnalogStick::placeHome() {
    DisplayObject* base = background();
    if (!base) return;
    base->setPivotAlign(6, 6);
    float hx = width * 0.5f, hy = height * 0.5f;
    if (floating) {
        hx += homeX;
        hy += homeY;
    }
    base->setPosition(hx, hy, base->z);
}

void AnalogStick::layout() {
    Button::layout();
    const DisplayObject* base = background();
    radius = base ? base->width * 0.5f : 0.0f;
    if (Sprite* knob = knobSprite()) knob->setPivotAlign(6, 6);
    if (tracking) return;
    placeHome();
    recentreKnob();
}

// The stick's own update: the button's pointer-left cancel and hold would
// end a drag that leaves the base.
void AnalogStick::onFrame(Event* event) {
    (void)event;
    if (!tracking) return;
    if (strength < 1.0f) strength = std::min(1.0f, strength + 10.0f * frameStep());
    if (!holdEnabled) return;
    // The repeat timer counts frames.
    holdCountdown -= 1.0f;
    if (holdCountdown > 0.0f) return;
    dispatchEvent(REPEAT);
    ++repeatCount;
    holdCountdown = std::max(0.0f, holdTime * std::pow(0.5f, float(repeatCount)));
}

void AnalogStick::onPointerIndexPressed(int32_t index) {
    if (tracking && index == touchIndex) stopTracking(nullptr, true);
}

void AnalogStick::onPointerIndexReleased(int32_t index) {
    if (tracking && index == touchIndex) stopTracking(nullptr, true);
}

void AnalogStick::setEnabled(bool value, float delay) {
    Button::setEnabled(value, delay);
    if (!isEnabled()) stopTracking(nullptr, false);
}

void AnalogStick::setVisible(int32_t counter) {
    Button::setVisible(counter);
    stopTracking(nullptr, false);
}

void AnalogStick::cancelPress() {
    const bool held = tracking || touchIndex >= 0;
    Button::cancelPress();
    if (held) stopTracking(nullptr, true);
}

}  // namespace keld
