// The button's state machine: input dispatch, press and release with the
// click rule, the wheel click, the cancels from outside, the modal-window
// release, focus and navigation.
#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/object/Event.h"
#include "engine/core/os/FrameClock.h"
#include "engine/input/GamePad.h"
#include "engine/input/InputLock.h"
#include "engine/input/Mouse.h"
#include "engine/input/glyphs/ButtonList.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

namespace {

bool buttonIsPointerRecord(const InputEvent& event) { return event.device == kInputDevicePointer; }

}  // namespace

// --- Dispatch --------------------------------------------------------------------------------------

bool Button::dispatchInput(InputEvent& event) {
    if (!isInputEnabled()) return true;
    if (!isEnabled() || (inputLocked() && !ignoresInputLock)) {
        if (dragWhenDisabled) handleDragInput(event);
        return true;
    }
    // A hidden button takes no pointer input (only a transparent one is
    // skipped by the display list); its key and pad actions stay, as a
    // window's unseen close button carries the cancel action.
    if ((buttonIsPointerRecord(event) || event.device == kInputDeviceTouch) && !isVisibleInHierarchy()) {
        if (pressed && pointerId == event.index && (event.type == kInputTap || event.type == kInputRelease)) {
            releaseWithoutClick(&event, true);
        }
        return true;
    }
    if (childrenFirst && !DisplayObject::dispatchInput(event)) return false;
    if (ignoresEvent(event)) return true;
    if (event.device == kInputDeviceGamePad) {
        IGamePad* pad = IGamePad::current();
        if (!pad || !pad->controllersAvailable) return true;
    }
    if (isInputCaptureMode()) {
        capturedEvent = &event;
    } else {
        const InputEvent* captured = capturedEvent;
        capturedEvent = nullptr;
        if (captured == &event) return true;
    }
    if (draggable) handleDragInput(event);
    const bool matched = matchesInputEvent(event);

    bool accepted = false;
    bool provisional = false;
    if (buttonIsPointerRecord(event)) {
        const bool actionBound = !event.actionName.empty() && isBoundTo(event.actionName);
        const bool ignored = (event.index == 0 && ignorePrimaryPointer) || (event.index == 1 && ignoreSecondaryPointer);
        accepted = (!pointerActionsNeedHit && actionBound) ||
                   (!ignored && ((event.index == 0 && primaryPointerActs) || (event.index == 1 && secondaryPointerActs)));
        if (accepted) provisional = actionBound ? !hitTestEvent(event) : false;
    }
    const auto defaultPath = [&] { return provisional || !blocksInput(event); };

    switch (event.type) {
        case kInputPress: {
            if ((forceRequired && !forceReached(event) && event.actionName.empty()) ||
                (!accepted && !hitTestEvent(event))) {
                return defaultPath();
            }
            if (!pressed) press(&event, false);
            return provisional || passPress;
        }
        case kInputTap: {
            if (!pressed) return true;
            if (pointerId == kNavigationPointer) {
                pointerId = event.index;
            } else if (pointerId != event.index) {
                return true;
            } else if (!accepted && !hitTestEvent(event)) {
                resetPressState();
                clickFeedback(&event);
                dispatchButtonEvent(CANCELLED, &event);
                return defaultPath();
            }
            release(&event, false, true);
            if (event.tapCount == 2) dispatchEvent(DOUBLE_TAPPED);
            return provisional || passTap;
        }
        case kInputRelease: {
            if (!pressed) return true;
            if (pointerId == kNavigationPointer) {
                pointerId = event.index;
            } else if (pointerId != event.index) {
                return true;
            } else if (!accepted && !keepPressOnDragOff && !hitTestEvent(event)) {
                return defaultPath();
            }
            release(&event, false, false);
            return provisional || passRelease;
        }
        case kInputDrag:
        case kInputMove: return dispatchMove(event, accepted, provisional);
        case kInputPressure: {
            if (!pressed || pointerId != event.index) return true;
            const bool reached = forceReached(event);
            if (forceRequired && !reached && event.actionName.empty()) return defaultPath();
            if (!forcePressed && reached) {
                forcePressed = true;
                dispatchButtonEvent(FORCE_BEGAN, &event);
            } else if (forcePressed && !reached) {
                forcePressed = false;
                const bool inPlace =
                    !dragCancelsClick || (distanceFromPress(event.x, event.y) < dragSlop && !isLongPress());
                dispatchButtonEvent(FORCE_ENDED, &event);
                if (inPlace) dispatchButtonEvent(FORCE_CLICKED, &event);
            }
            return defaultPath();
        }
        case kInputWheel: {
            if (accepted) {
                if (!pressed) press(&event, false);
                release(&event, false, false);
                return false;
            }
            if ((wheelUpClicks && event.deltaY > 0.0f) || (wheelDownClicks && event.deltaY < 0.0f)) {
                return clickByWheel(event);
            }
            return defaultPath();
        }
        case kInputKeyDown:
        case kInputPadButtonDown: {
            if (!actionsEnabled) return true;
            if (!matched || event.isAxis) return defaultPath();
            press(&event, true);
            if (!passPress || !passesUnlistedActions) return passActions.contains(event.actionName);
            return true;
        }
        case kInputKeyUp:
        case kInputPadButtonUp: {
            if (!pressed) return true;
            if (!matched || event.isAxis) return defaultPath();
            const bool clicked = release(&event, true, false);
            if (!(clicked ? passTap : passRelease) || !passesUnlistedActions) {
                return passActions.contains(event.actionName);
            }
            return true;
        }
        default: return defaultPath();
    }
}

bool Button::dispatchMove(InputEvent& event, bool accepted, bool provisional) {
    if (!pressed && (!rollOver || dragCancels)) return true;
    const float distance = distanceFromPress(event.x, event.y);
    if (pressed && dragCancels && isSamePointer(event) && dragCancelsClick && (distance >= dragSlop || isLongPress())) {
        releaseWithoutClick(&event, false);
        return true;
    }
    if ((!pressed || (!ignoreHitWhilePressed && !accepted)) && !hitTestEvent(event)) {
        if (pressed && !keepPressOnDragOff && isSamePointer(event)) {
            releaseWithoutClick(&event, true);
            if (buttonIsPointerRecord(event) && tooltipEnabled && !tooltipSticky) hideTooltip(0.1f, tooltipHideDelay);
        }
        return provisional || !blocksInput(event);
    }
    pointerPress = buttonIsPointerRecord(event) && event.actionName.empty();
    actionPress = !event.actionName.empty();
    if (!pointerPress && pressed && !repeatNeedsStillHeld) {
        if (!event.actionName.empty()) {
            const Vector2 centre = localToGlobal2D(true, false, width * 0.5f, height * 0.5f);
            pointerX = centre.x;
            pointerY = centre.y;
        }
    } else {
        pointerX = event.x;
        pointerY = event.y;
    }
    if (!pressed) {
        enterPressedState();
        forcePressed = forceReached(event);
        softPress = true;
        pointerId = event.index;
        pressedTime = 0.0f;
        showPressedLook(&event, false);
        if (!pointerPress || actionPress) cancelOtherPresses(this, event.index);
        dispatchButtonEvent(SOFT_PRESSED, &event);
        if (!buttonIsPointerRecord(event) || Mouse::current()->slot(Mouse::kLeftSlot).down || rollOverPresses) {
            dispatchButtonEvent(PRESSED, &event);
        }
        if (forcePressed) dispatchButtonEvent(FORCE_BEGAN, &event);
    } else if (holdEnabled || reportMoves) {
        dispatchButtonEvent(MOVED, &event);
    }
    if (buttonIsPointerRecord(event) && tooltipEnabled) {
        showTooltip(false, tooltipFade, 2.0f * tooltipDelay);
    } else if (distance > 10.0f && tooltipEnabled && !tooltipSticky) {
        hideTooltip(0.1f, 0.0f);
    }
    return provisional || passDrag;
}

bool Button::clickByWheel(InputEvent& event) {
    enterPressedState();
    pointerId = event.index;
    pressTime = float(currentTime());
    pressX = pointerX = event.x;
    pressY = pointerY = event.y;
    showPressedLook(&event, false);
    dispatchButtonEvent(PRESSED, &event);
    const bool wasForced = forcePressed;
    resetPressState();
    clickFeedback(&event);
    if (wasForced) dispatchButtonEvent(FORCE_ENDED, &event);
    dispatchButtonEvent(RELEASED, &event);
    clickX = event.x;
    clickY = event.y;
    dispatchButtonEvent(CLICKED, &event);
    clickX = clickY = 0.0f;
    return false;
}

bool Button::hitTestEvent(const InputEvent& event) {
    if (buttonIsPointerRecord(event) &&
        (event.type <= kInputRelease || event.type == kInputMove) &&
        ((event.index == 0 && ignorePrimaryPointer) || (event.index == 1 && ignoreSecondaryPointer))) {
        return false;
    }
    return hitTest(event.x, event.y);
}

// --- Press and release -------------------------------------------------------------------------------

void Button::press(InputEvent* event, bool viaAction) {
    pointerPress = event && buttonIsPointerRecord(*event) && event->actionName.empty();
    actionPress = event && !event->actionName.empty();
    pressAction = event ? event->actionName : std::string();
    enterPressedState();
    if (!viaAction) {
        pointerId = event ? event->index : 0;
        forcePressed = event && forceReached(*event);
    } else {
        pointerId = kActionPointer;
        forcePressed = false;
    }
    softPress = false;
    pressTime = float(currentTime());
    if (viaAction || !event) {
        const Vector2 origin = localToGlobal2D(true, false, 0.0f, 0.0f);
        pressX = pointerX = origin.x;
        pressY = pointerY = origin.y;
    } else {
        pressX = pointerX = event->x;
        pressY = pointerY = event->y;
    }
    pressedTime = 0.0f;
    showPressedLook(event, false);
    dispatchButtonEvent(PRESSED, event);
    if (forcePressed) dispatchButtonEvent(FORCE_BEGAN, event);
}

bool Button::release(InputEvent* event, bool viaAction, bool forceClick) {
    const bool wasForced = forcePressed;
    bool clicks = forceClick;
    if (!clicks) {
        bool inPlace = true;
        if (viaAction) {
            inPlace = !isLongPress();
        } else if (dragCancelsClick) {
            inPlace = event && distanceFromPress(event->x, event->y) < dragSlop && !isLongPress();
        }
        const bool tooltipAllows = !isTooltipVisible() || (!tooltipBlocksClick && rollOver && !viaAction);
        const bool repeatAllows = repeatCount < 1 || !repeatBlocksClick;
        clicks = inPlace && tooltipAllows && repeatAllows;
    }
    if (!clicks) {
        resetPressState();
        showNormalLook(event, false);
        if (wasForced) dispatchButtonEvent(FORCE_ENDED, event);
        dispatchButtonEvent(RELEASED, event);
        return false;
    }
    resetPressState();
    clickFeedback(event);
    if (wasForced) {
        dispatchButtonEvent(FORCE_ENDED, event);
        dispatchButtonEvent(FORCE_CLICKED, event);
    }
    dispatchButtonEvent(RELEASED, event);
    clickX = event ? event->x : 0.0f;
    clickY = event ? event->y : 0.0f;
    dispatchButtonEvent(CLICKED, event);
    clickX = clickY = 0.0f;
    return true;
}

// Cancelled (when asked), then force ended and released: a press that ends
// without a click.
void Button::releaseWithoutClick(InputEvent* event, bool cancelled) {
    const bool wasForced = forcePressed;
    resetPressState();
    showNormalLook(event, false);
    if (cancelled) dispatchButtonEvent(CANCELLED, event);
    if (wasForced) dispatchButtonEvent(FORCE_ENDED, event);
    dispatchButtonEvent(RELEASED, event);
}

void Button::enterPressedState() {
    if (pressed) return;
    pressed = true;
    tooltipArmed = true;
    tooltipCountdown = tooltipDelay;
    if (showHandCursor && pointerPress) setHandCursor(true);
    updatePrompt();
    if (Mouse::current()->isMouseAvailable()) startFrameUpdates();
}

void Button::resetPressState() {
    const bool wasPressed = pressed;
    pressAction.clear();
    softPress = pressed = forcePressed = pointerPress = actionPress = false;
    pointerId = -1;
    pressTime = 0.0f;
    pressX = pressY = pointerX = pointerY = 0.0f;
    repeatCount = 0;
    holdCountdown = holdTime;
    holdComplete = false;
    tooltipArmed = true;
    tooltipCountdown = tooltipHideDelay;
    if (wasPressed) {
        setHandCursor(false);
        updatePrompt();
    }
}

void Button::cancelPress() {
    if (!pressed) return;
    resetPressState();
    showNormalLook(nullptr, false);
}

void Button::setPressed(bool on) {
    if (on == pressed) return;
    if (!on) {
        cancelPress();
        return;
    }
    enterPressedState();
    pressTime = float(currentTime());
    pressX = pressY = pointerX = pointerY = 0.0f;
    pressedTime = 0.0f;
    showPressedLook(nullptr, false);
}

void Button::setHandCursor(bool on) {
    if (on == handCursorShown) return;
    Mouse::current()->requestCursor(on ? 1 : -1);
    handCursorShown = on;
}

// --- Events --------------------------------------------------------------------------------------------

void Button::dispatchButtonEvent(int id, InputEvent* event) {
    if (!event) return;
    if (id == CLICKED && holdActionMode && !event->actionName.empty()) return;
    ButtonEvent record(id);
    record.tapCount = event->tapCount;
    record.x = event->x;
    record.y = event->y;
    record.inputEvent = event;
    dispatch(record);
}

void Button::redispatchButtonEvent(const ButtonEvent& event) {
    ButtonEvent record(event.type);
    record.tapCount = event.tapCount;
    record.x = event.x;
    record.y = event.y;
    record.inputEvent = event.inputEvent;
    dispatch(record);
}

// --- Cancels from outside ------------------------------------------------------------------------------

void Button::onPointerIndexPressed(int32_t index) {
    if (pointerId == index) cancelPress();
}

void Button::onPointerIndexReleased(int32_t index) {
    if (pointerId == index) cancelPress();
}

void Button::onOtherButtonPressed(int32_t index) {
    if (!cancelWhenPointerLeaves && Mouse::current()->isMouseAvailable()) return;
    if (pressed && pointerId == index) cancelPress();
}

void Button::onWindowShown(Event* event) {
    (void)event;
    if (!isWindowScreenEnabled() || !releaseOnWindowShown || !pressed) return;
    cancelPress();
    if (tooltipEnabled) hideTooltip(0.1f, 0.0f);
    InputEvent empty;
    dispatchButtonEvent(RELEASED, &empty);
}

// --- Focus ---------------------------------------------------------------------------------------------

void Button::setFocused(bool on, int32_t mode) {
    if (bool(focused) == on) return;
    UIComponent::setFocused(on, mode);
    if (!on) {
        if (FocusManager::globalNavigation() && actions.empty() && !promptAction.empty()) {
            promptAction.clear();
            updatePrompt();
        }
        if (mode == 1) {
            InputEvent empty;
            releaseWithoutClick(&empty, true);
            if (tooltipEnabled && !tooltipSticky) hideTooltip(0.1f, tooltipHideDelay);
        } else {
            if (pressedWhileFocused && !pressed) showNormalLook(nullptr, false);
            if (tooltipEnabled) hideTooltip(0.1f, tooltipHideDelay);
        }
    } else {
        if (mode == 1) {
            if (!pressed) {
                InputEvent padDown;
                padDown.set(kInputDeviceGamePad, kInputPadButtonDown, false, 0.0f, 0.0f);
                press(&padDown, true);
            }
        } else if (!pressed) {
            InputEvent empty;
            enterPressedState();
            pressed = true;
            forcePressed = false;
            pointerPress = false;
            softPress = true;
            pointerId = kFocusPointer;
            pressedTime = 0.0f;
            showPressedLook(&empty, false);
            dispatchButtonEvent(SOFT_PRESSED, &empty);
            dispatchButtonEvent(PRESSED, &empty);
            resetPressState();
            showNormalLook(&empty, false);
            dispatchButtonEvent(CANCELLED, &empty);
            dispatchButtonEvent(RELEASED, &empty);
            if (pressedWhileFocused && FocusManager::isNavigationHighlightAllowed()) showPressedLook(nullptr, false);
        }
        if (tooltipEnabled) showTooltip(false, tooltipFade, tooltipDelay);
        if (FocusManager::globalNavigation() && mode == 2 && confirmPromptOnFocus && Device::inputMode() == 0 &&
            !FocusManager::spatialUsed()) {
            promptAction = "GenericConfirm";
            updatePrompt();
        }
    }
    if (activateOnFocus && isFocused() && FocusManager::isNavigationInput()) activateFocus();
}

bool Button::activateFocus() {
    if (FocusManager::globalNavigation() && Device::inputMode() == 0 && !FocusManager::spatialUsed() &&
        !confirmPromptOnFocus) {
        return false;
    }
    if (isVisibleInHierarchy() && isEnabled() && (!inputLocked() || ignoresInputLock)) {
        activateByNavigation();
        dispatchEvent(FOCUS_CONFIRMED);
        return passFocusConfirm;
    }
    return true;
}

// --- Navigation --------------------------------------------------------------------------------------------

void Button::activateByNavigation() {
    if (!isActivatable()) return;
    navigationActivation = true;
    InputEvent down;
    down.set(kInputDeviceGamePad, kInputPadButtonDown, false, 0.0f, 0.0f);
    press(&down, true);
    InputEvent up;
    up.set(kInputDeviceGamePad, kInputPadButtonUp, false, pressX, pressY);
    release(&up, true, true);
    navigationActivation = false;
}

void Button::highlightByNavigation() {
    if (!isActivatable()) return;
    navigationActivation = true;
    if (!pressed) {
        enterPressedState();
        forcePressed = false;
        softPress = true;
        pointerId = kNavigationPointer;
        pressedTime = 0.0f;
        InputEvent empty;
        showPressedLook(&empty, false);
        dispatchButtonEvent(SOFT_PRESSED, &empty);
    }
    navigationActivation = false;
}

void Button::unhighlightByNavigation() {
    if (!isActivatable()) return;
    navigationActivation = true;
    if (pressed) {
        InputEvent empty;
        releaseWithoutClick(&empty, true);
    }
    navigationActivation = false;
}

}  // namespace keld
