// The scrolling focus manager: its position, stick and key scrolling with
// acceleration, confirm on the press, and the hand-back of an empty one.
#include "engine/ui/focus/ScrollingFocusManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/ui/focus/FocusGlobals.h"

namespace keld {

namespace {

constexpr std::string_view kScrollCancelAction = "GenericCancel";
constexpr float kScrollAnalogThreshold = 0.25f;
// Larger than any distance the nearest-item search counts.
constexpr float kScrollFarDistance = 999999.0f;

bool scrollIsReleaseType(int type) {
    return type == kInputTap || type == kInputRelease || type == kInputKeyUp || type == kInputPadButtonUp;
}

}  // namespace

ScrollingFocusManager::ScrollingFocusManager() {
    className_ = "ScrollingFocusManager";
    repeatWithoutFocus = 1;
    passInput = 1;
    autoFocus = 0;
    restoreRememberedCell = 0;
    disableConfirm();
    setMoveAction("GenericUIScroll", 5);
}

void ScrollingFocusManager::setScrollBounds(float minX, float minY, float maxX, float maxY) {
    scrollRangeX = maxX - minX;
    scrollRangeY = maxY - minY;
    gridMin = Cell{minX, minY};
    gridMax = Cell{maxX, maxY};
}

float ScrollingFocusManager::scrollFractionX() const {
    return scrollRangeX != 0.0f ? (scrollX - gridMin.column) / scrollRangeX : 0.0f;
}

float ScrollingFocusManager::scrollFractionY() const {
    return scrollRangeY != 0.0f ? (scrollY - gridMin.row) / scrollRangeY : 0.0f;
}

void ScrollingFocusManager::scrollFocusTo(float x, float y) { moveFocus(x - scrollX, y - scrollY); }

bool ScrollingFocusManager::moveFocus(float dx, float dy) {
    if ((scrollX <= gridMin.column && dx < 0.0f) || (scrollX >= gridMax.column && dx > 0.0f)) dx = 0.0f;
    if ((scrollY <= gridMin.row && dy < 0.0f) || (scrollY >= gridMax.row && dy > 0.0f)) dy = 0.0f;
    // max before min: bounds given the wrong way round still give a position.
    scrollX = std::max(gridMin.column, std::min(scrollX + dx, gridMax.column));
    scrollY = std::max(gridMin.row, std::min(scrollY + dy, gridMax.row));
    if (dx != 0.0f || dy != 0.0f) dispatchEvent(SCROLLED);

    FocusManagerItem* nearest = nullptr;
    float best = kScrollFarDistance;
    for (FocusManagerItem* item = firstItem(); item; item = item->next) {
        if (item->isDead()) continue;
        const float distance =
            std::trunc(std::fabs(float(item->column) - scrollX) + std::fabs(float(item->row) - scrollY));
        if (distance < best) {
            best = distance;
            nearest = item;
        }
    }
    if (nearest && nearest != currentItem()) {
        focusItem(nearest, false);
        dispatchEvent(FOCUS_MOVED);
    }
    return true;
}

void ScrollingFocusManager::onMoved() {
    ++repeatCount;
    if (!keyRepeat || heldEvent.type < 0) return;
    repeating = 1;
    const SpecificFunctor tick(static_cast<FocusManager*>(this), &FocusManager::onRepeatTimer);
    globalDelayObject().cancelDelayedCall(tick);
    delayCall(tick, nullptr, 0.0f);
}

void ScrollingFocusManager::activate(bool modal, bool toBack) {
    FocusManager::activate(modal, toBack);
    if (!isEmpty()) return;
    // A snapshot: each activation reorders the list.
    const std::vector<FocusManager*> snapshot = activeManagers();
    bool passed = false;
    for (FocusManager* manager : snapshot) {
        if (manager == this) {
            passed = true;
            if (isModal()) return;
            continue;
        }
        if (!manager->repeatWithoutFocus) manager->activate(false, false);
        if (passed && manager->isModal()) return;
    }
}

bool ScrollingFocusManager::handleInput(InputEvent& event) {
    if (!active || navigationCount() < 1) return true;
    if (event.device != kInputDeviceKeyboard && event.device != kInputDeviceGamePad) return true;

    const std::string& name = event.actionName;
    if (DisplayObject::isInputCaptureMode()) {
        if (!closeOnCancel || name != kScrollCancelAction) return true;
        if (scrollIsReleaseType(event.type)) deactivate();
        return false;
    }

    const bool move = isMoveAction(name);
    const bool confirm = isConfirmAction(name);

    // One frame's worth of scrolling across each range, at most a screen.
    float screen = 0.0f;
    float divisor = 1.0f;
    if (const IUIBounds* bounds = uiBounds()) {
        screen = std::max(bounds->width(), bounds->height());
        if (bounds->scale() > 0.0f) divisor = bounds->scale();
    }
    const float frameTime = frameStep();
    const float speedX = std::min(screen, scrollRangeX) / divisor * frameTime * scrollSpeed;
    const float speedY = std::min(screen, scrollRangeY) / divisor * frameTime * scrollSpeed;

    const int type = event.type;
    const bool pressType = type == kInputKeyDown || type == kInputPadButtonDown || type == kInputPadAxis;
    const bool releaseType = type == kInputKeyUp || type == kInputPadButtonUp;
    if (!pressType && !releaseType) return true;

    if (pressType && move && event.isAxis) {
        if (!isFreshInput(event)) return passInput;
        if (!(std::fabs(event.x) > kScrollAnalogThreshold || std::fabs(event.y) > kScrollAnalogThreshold)) {
            return passInput;
        }
        if (&event != &heldEvent) heldEvent = event;
        float acceleration = 0.5f;
        if (screen < std::max(scrollRangeX, scrollRangeY)) {
            const float fps = frameRate() > 0.0f ? frameRate() : 30.0f;
            acceleration = (float(repeatCount) - fps * 0.5f) / fps;
        }
        const float factor = 1.0f + std::clamp(acceleration, 0.0f, 1.0f) * 3.0f;
        float dx = event.x * speedX * factor;
        float dy = -event.y * speedY * factor;
        // A stick held across the longer axis of the bounds does not scroll along it.
        if (std::fabs(event.x) > std::fabs(event.y) && scrollRangeX < scrollRangeY) dy = 0.0f;
        if (std::fabs(event.x) < std::fabs(event.y) && scrollRangeX > scrollRangeY) dx = 0.0f;
        moveFocus(dx, dy);
        onMoved();
        return passInput;
    }

    if (type == kInputKeyDown || type == kInputPadButtonDown) {
        if (confirm) {
            if (!(isNavigationInputActive() || globalNavigation()) || !confirmEnabled) return true;
            const SpecificFunctor due(static_cast<FocusManager*>(this), &FocusManager::onFocusTimeout);
            if (hasFocusTimeout()) {
                if (globalDelayObject().triggerDelayedCall(due)) confirmPressedDuringTimeout = 1;
            } else {
                globalDelayObject().cancelDelayedCall(due);
            }
            if (currentItem()) return confirmFocused(true);
            dispatchEvent(CONFIRMED);
            repeating = 0;
            globalDelayObject().cancelDelayedCall(
                SpecificFunctor(static_cast<FocusManager*>(this), &FocusManager::onRepeatTimer));
            return true;
        }
        if (move) {
            if (!isFreshInput(event)) return passInput;
            if (&event != &heldEvent) heldEvent = event;
            moveFocus(speedX, 0.0f);
            onMoved();
            return passInput;
        }
        return true;
    }

    if (releaseType && move) {
        repeating = 0;
        heldEvent.type = -1;
        repeatCount = 0;
    }
    return true;
}

}  // namespace keld
