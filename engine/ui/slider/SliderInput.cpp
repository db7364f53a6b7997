// Slider input: the track's press, grabbing and releasing the thumb, the
// wheel, the navigation actions with global navigation on, and the embedded
// scroller's adjust mode with it off.
#include <algorithm>
#include <cmath>

#include "engine/core/object/Event.h"
#include "engine/core/os/FrameClock.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/slider/Slider.h"

namespace keld {

namespace {

constexpr std::string_view kSliderMoveAction = "GenericPrimaryMenuMove";
constexpr std::string_view kSliderConfirmAction = "GenericConfirm";
// A wheel notch moves the fraction by this much.
constexpr double kSliderWheelStep = 0.01;

bool sliderIsDownType(int type) {
    return type == kInputPress || type == kInputKeyDown || type == kInputPadButtonDown;
}

bool sliderIsUpType(int type) {
    return type == kInputTap || type == kInputRelease || type == kInputKeyUp || type == kInputPadButtonUp;
}

}  // namespace

void Slider::onTrackPressed(Event* event) {
    const auto* pressed = dynamic_cast<const ButtonEvent*>(event);
    Button* handle = thumb();
    Button* bar = track();
    if (!pressed || !handle || !bar) return;
    const InputEvent* input = pressed->inputEvent;
    if (input && input->type == kInputMove) return;
    const float stageX = input ? input->x : pressed->x;
    const float stageY = input ? input->y : pressed->y;
    if (pressOnThumbOnly && !handle->hitTestPoint(input, false, stageX, stageY)) return;
    const Vector2 local = globalToLocal2D(false, 0, stageX, stageY);
    // max before min: insets longer than the track hold at the start.
    const float px = std::max(bar->x + startInset, std::min(local.x, bar->x + bar->width - endInset));
    const float py = std::max(bar->y, std::min(local.y, bar->y + bar->height));
    if (!pressOnThumbOnly) {
        if (orientation == kVertical) {
            handle->setPosition(handle->x, py, handle->z);
        } else {
            handle->setPosition(px, handle->y, handle->z);
        }
    }
    handle->startDrag(input ? input->index : 0, px, py);
    grabThumb();
}

void Slider::grabThumb() {
    if (grabbed) return;
    grabbed = true;
    rateBase = rateCurrent = value;
    padDirection[0] = padDirection[1] = 0.0f;
    grabTime = currentTime();
    setUpdating(true);
    onFrame();
}

void Slider::releaseThumb() {
    if (!grabbed) return;
    grabbed = false;
    padDirection[0] = padDirection[1] = 0.0f;
    setUpdating(false);
    onFrame();
    placeThumb(true);
}

bool Slider::isGrabbedBy(int32_t touch) const {
    if (!grabbed) return false;
    if (touch < 0) return true;
    const Button* handle = thumb();
    return handle && handle->getDragPointerIndex() == touch;
}

bool Slider::dispatchInput(InputEvent& event) {
    const bool result = UIComponent::dispatchInput(event);
    const int type = event.type;

    if (FocusManager::globalNavigation() && isFocused() && !event.actionName.empty()) {
        if (event.actionName == kSliderMoveAction && grabbed) {
            if (sliderIsDownType(type)) {
                padDirection[0] = event.x;
                padDirection[1] = event.y;
            } else if (sliderIsUpType(type)) {
                padDirection[0] = padDirection[1] = 0.0f;
            }
            const bool alongAxis = orientation == kVertical ? event.y != 0.0f : event.x != 0.0f;
            if (alongAxis) return false;
        } else if (event.actionName == kSliderConfirmAction) {
            if (grabbed) {
                if (sliderIsDownType(type) || (sliderIsUpType(type) && timeSince(grabTime) > holdReleaseTime)) {
                    releaseThumb();
                }
            } else if (sliderIsDownType(type)) {
                grabThumb();
            }
        }
    }

    if (type == kInputWheel && wheelEnabled) {
        // The wheel's amounts, never the pointer's place.
        const double dx = -double(event.deltaX) * kSliderWheelStep;
        const double dy = double(event.deltaY) * kSliderWheelStep;
        double fraction = getFraction();
        if (orientation == kHorizontal && std::fabs(dx) > std::fabs(dy)) fraction += dx;
        if (orientation == kVertical && std::fabs(dy) > std::fabs(dx)) fraction += dy;
        if (std::isfinite(fraction) && fraction != getFraction()) {
            setFraction(fraction);
            return false;
        }
        return result;
    }

    if (event.device == kInputDevicePointer || event.device == kInputDeviceTouch) {
        if (isGrabbedBy(event.index)) return false;
    }
    return result;
}

// --- Focus -------------------------------------------------------------------------------------------

void Slider::collectFocusItems(FocusManagerBase* manager, int32_t skipBound, int32_t skipSelf, int32_t depth) {
    if (manager && (depth > 0 || !(skipBound & 1))) manager->addItem(this, 0, 0);
}

void Slider::setFocused(bool on, int32_t focusMode) {
    if (bool(focused) == on) return;
    UIComponent::setFocused(on, focusMode);
    if (on) return;
    if (FocusManager::globalNavigation()) {
        releaseThumb();
    } else if (focusScroller.isActive()) {
        endFocusAdjust();
    }
}

bool Slider::activateFocus() {
    if (!isVisibleInHierarchy() || !isEnabled()) return true;
    if (!FocusManager::globalNavigation()) {
        if (focusScroller.isActive()) {
            endFocusAdjust();
        } else {
            syncFocusScroll();
            auto* focusing = dynamic_cast<FocusManager*>(focusTarget.get());
            focusScroller.attachToParent(focusing, false);
        }
    }
    return passFocusConfirm;
}

Vector2 Slider::getFocusPoint() {
    Button* handle = thumb();
    if (grabbed && handle) return handle->getFocusPoint();
    return UIComponent::getFocusPoint();
}

void Slider::syncFocusScroll() {
    const float low = float(minimum), high = float(maximum), at = float(value);
    if (orientation == kHorizontal) {
        focusScroller.setScrollBounds(low, 0.0f, high, 0.0f);
        focusScroller.scrollFocusTo(at, 0.0f);
    } else if (orientation == kVertical) {
        focusScroller.setScrollBounds(0.0f, low, 0.0f, high);
        focusScroller.scrollFocusTo(0.0f, at);
    } else {
        focusScroller.setScrollBounds(0.0f, 0.0f, 0.0f, 0.0f);
        focusScroller.scrollFocusTo(0.0f, 0.0f);
    }
}

void Slider::onFocusScroll(Event* event) {
    setValue(false, orientation == kHorizontal ? focusScroller.scrollX : focusScroller.scrollY);
}

void Slider::endFocusAdjust() {
    if (!FocusManager::globalNavigation()) focusScroller.deactivate();
}

}  // namespace keld
