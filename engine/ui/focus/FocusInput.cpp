// Input of a focus manager: directions with their repeat, next and previous,
// confirm, cancel in the capture phase, and the focus timeout.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/input/Mouse.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/ui/focus/FocusGlobals.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

using focus_detail::focusGlobals;

namespace {

constexpr std::string_view kCancelAction = "GenericCancel";
constexpr std::string_view kMouseModeClick = "GenericMouseModeClick";
// An analog direction counts beyond this deflection.
constexpr float kAnalogThreshold = 0.25f;
// Attached children asked without a heap copy, as most managers have few.
constexpr size_t kInlineChildren = 8;

bool isPressLike(int type) {
    return type == kInputPress || type == kInputMove || type == kInputKeyDown || type == kInputPadButtonDown ||
           type == kInputPadAxis;
}

float axisSign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

}  // namespace

bool FocusManager::handleInput(InputEvent& event) {
    if (!active || focusGlobals().navigationCount < 1) return true;
    if (event.device != kInputDeviceKeyboard && event.device != kInputDeviceGamePad) return true;

    // Attached children first, over a copy: a child may leave the list.
    const size_t count = children_.size();
    if (count > 0) {
        std::array<TypedReference<FocusManager>, kInlineChildren> inlineCopy;
        std::vector<TypedReference<FocusManager>> spill;
        TypedReference<FocusManager>* copy = inlineCopy.data();
        if (count > kInlineChildren) {
            spill = children_;
            copy = spill.data();
        } else {
            std::copy(children_.begin(), children_.end(), inlineCopy.begin());
        }
        TypedReference<FocusManager> alive(this);
        for (size_t i = 0; i < count; ++i) {
            FocusManager* child = copy[i].get();
            if (child && !child->handleInput(event)) return false;
            if (!alive) return true;
        }
    }

    const std::string& name = event.actionName;
    if (DisplayObject::isInputCaptureMode()) {
        if (name != kCancelAction) return true;
        if (hasFocusTimeout() && current) {
            finishFocusTimeout(true);
            globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &FocusManager::onFocusTimeout));
            return false;
        }
        if (closeOnCancel) {
            deactivate();
            return false;
        }
        return true;
    }

    const bool confirm = isConfirmAction(name) || (name == kMouseModeClick && isNavigationInputActive());
    const bool move = isMoveAction(name);
    const bool prev = isPrevAction(name);
    const int type = event.type;
    if (type > kInputPadAxis) return true;

    if (isPressLike(type)) {
        const bool analogMove = move && event.isAxis;
        const bool button = (type == kInputKeyDown || type == kInputPadButtonDown) && (move || prev);
        if (!analogMove && !button) return true;
        if (!isFreshInput(event)) return passInput;
        if (analogMove && !(std::fabs(event.x) > kAnalogThreshold || std::fabs(event.y) > kAnalogThreshold)) {
            return passInput;
        }
        if (&event != &heldEvent) heldEvent = event;
        // The first pad input of global navigation may only hide the cursor.
        if (globalNavigation() && highlightEnabled && Device::inputMode() == 2 &&
            Mouse::current()->hideCursorForNavigation()) {
            return false;
        }
        if (runDirection(event, move && !analogMove, prev && !analogMove && !move)) {
            onMoved();
            return passInput;
        }
        return passInput || !isModal();
    }

    if (type == kInputKeyUp || type == kInputPadButtonUp) {
        if (confirm || isConfirmStackedSince(event)) {
            if (!(isNavigationInputActive() || globalNavigation()) || !confirmEnabled) return !isModal();
            if (hasFocusTimeout()) {
                const SpecificFunctor due(this, &FocusManager::onFocusTimeout);
                if (globalDelayObject().triggerDelayedCall(due)) {
                    confirmPressedDuringTimeout = 1;
                    return !isModal();
                }
                globalDelayObject().cancelDelayedCall(due);
            }
            if (current) return confirmFocused(true);
            dispatchEvent(CONFIRMED);
            return !isModal();
        }
        if (move || prev) {
            repeating = 0;
            heldEvent.type = -1;
            repeatCount = 0;
        }
        return true;
    }
    return true;
}

// Analog: the dominant axis. Next: right, else down, else the first cell
// of the grid's top row; previous the other way round.
bool FocusManager::runDirection(const InputEvent& event, bool next, bool prev) {
    if (!next && !prev) {
        const float dx = std::fabs(event.x) > std::fabs(event.y) ? axisSign(event.x) : 0.0f;
        const float dy = std::fabs(event.x) > std::fabs(event.y) ? 0.0f : axisSign(event.y);
        return moveFocus(dx, dy);
    }
    const float step = next ? 1.0f : -1.0f;
    if (moveFocus(step, 0.0f)) return true;
    if (moveFocus(0.0f, -step)) return true;
    if (!(wrapColumns && wrapRows) || parentHasSeveralItems()) return false;
    const Cell corner = next ? Cell{gridMin.column, gridMax.row} : Cell{gridMax.column, gridMin.row};
    return focusCell(int32_t(corner.column), int32_t(corner.row), false);
}

// The frame's records are named against the stack as it stood when the frame
// was read: a move read first that gives this manager its first focus stacks
// the confirm layer too late for a press and release of the same frame.
bool FocusManager::isConfirmStackedSince(const InputEvent& event) const {
    if (!confirmStackedInPass_ || confirmStackedPass_ != inputEventBuffer().swapCount()) return false;
    if (event.actionName.empty() || isConfirmAction(event.actionName)) return false;
    InputActionController* controller = InputActionController::instance();
    const InputAction* confirmer = findInputAction(confirmAction);
    const InputAction* named = findInputAction(event.actionName);
    if (!controller || !confirmer || !named || confirmer == named) return false;
    const bool shared = event.device == kInputDeviceGamePad ? named->padConflictsWith(*confirmer)
                                                            : named->keyConflictsWith(*confirmer);
    if (!shared) return false;
    // The confirm above it now: read now, the record would have been the confirm.
    StackedActionIterator walk = controller->beginActionIteration();
    while (const InputAction* action = walk.next()) {
        if (action == confirmer) return true;
        if (action == named) return false;
    }
    return false;
}

// The held event handed back by a repeat tick is fresh; an equal record
// from the operating system's key repeat is not.
bool FocusManager::isFreshInput(const InputEvent& event) {
    if (repeating) return false;
    if (&event != &heldEvent && event.type == heldEvent.type && event.actionName == heldEvent.actionName &&
        pointerInputMode() == 0) {
        return false;
    }
    return true;
}

// --- Repeat --------------------------------------------------------------------------------------

void FocusManager::onMoved() {
    ++repeatCount;
    if (showsHighlight()) setPointerInputMode(0);
    if (!keyRepeat || heldEvent.type < 0) return;
    repeating = 1;
    const SpecificFunctor tick(this, &FocusManager::onRepeatTimer);
    globalDelayObject().cancelDelayedCall(tick);
    // 0.2 s for the first five moves of a hold, 0.1 s for the next five,
    // then the minimum interval.
    const float steps = std::ceil(float(repeatCount) / 5.0f);
    delayCall(tick, nullptr, std::max(minRepeatInterval, 0.2f / std::max(steps, 1.0f)));
}

void FocusManager::onRepeatTimer() {
    repeating = 0;
    if (!inputReady) {
        repeating = 1;
        delayCall(SpecificFunctor(this, &FocusManager::onRepeatTimer), nullptr, 0.25f);
        return;
    }
    if (heldEvent.type < 0) return;
    if ((current || repeatWithoutFocus) && active && keyRepeat && isBeforeFirstModal()) {
        handleInput(heldEvent);
    } else {
        heldEvent.type = -1;
        repeatCount = 0;
    }
}

void FocusManager::cancelRepeat() { heldEvent.type = -1; }

bool FocusManager::isRepeating() {
    if (heldEvent.type < 0) {
        repeating = 0;
        return false;
    }
    return repeating != 0;
}

// --- Confirm ---------------------------------------------------------------------------------------

bool FocusManager::confirmFocused(bool byConfirm) {
    if (!current) return true;
    if (byConfirm == (focusMode() == 0)) return true;
    if (confirmDepth_ > focus_detail::kMaxFocusNesting) return true;
    ++confirmDepth_;
    // The item may be removed while its object acts (it stays readable
    // until the frame's end).
    FocusManagerItem* item = current;
    bool result = true;
    if (DisplayObject* object = item->object.get()) {
        result = object->activateFocus();
        if (globalNavigation() && !item->noDescend) {
            if (FocusManager* own = ownManager(item)) result = own->confirmFocused(byConfirm) && result;
        }
    } else if (FocusManager* nested = item->subManager.get()) {
        result = nested->confirmFocused(byConfirm);
    }
    --confirmDepth_;
    if (byConfirm && clearFocusAfterConfirm) clearFocus();
    return result;
}

void FocusManager::disableConfirm() {
    if (!confirmEnabled) return;
    confirmEnabled = 0;
    if (active) layerAcquisitions.release(confirmLayer);
}

void FocusManager::enableConfirm() {
    if (confirmEnabled) return;
    confirmEnabled = 1;
    if (active) layerAcquisitions.acquire(confirmLayer, false, -1);
}

void FocusManager::blockInput(float seconds) {
    inputReady = 0;
    const SpecificFunctor unblock(this, &FocusManager::unblockInput);
    globalDelayObject().cancelDelayedCall(unblock);
    delayCall(unblock, nullptr, seconds);
}

void FocusManager::unblockInput() { inputReady = 1; }

// --- The focus timeout ---------------------------------------------------------------------------

void FocusManager::onFocusTimeout() {
    if (!confirmOnTimeout && !confirmPressedDuringTimeout) {
        endFocusTimeout();
        return;
    }
    if (current) {
        confirmFocused(true);
    } else {
        dispatchEvent(CONFIRMED);
    }
    delayCall(SpecificFunctor(this, &FocusManager::endFocusTimeout), nullptr, 2.0f * frameStep());
}

void FocusManager::endFocusTimeout() { finishFocusTimeout(clearFocusAfterTimeout != 0); }

void FocusManager::finishFocusTimeout(bool clear) {
    if (clear) {
        clearFocus();
        rememberedCell = Cell{};
        setPointerInputMode(1);
    }
    disableConfirm();
    layerAcquisitions.release(1);
    confirmPressedDuringTimeout = 0;
}

}  // namespace keld
