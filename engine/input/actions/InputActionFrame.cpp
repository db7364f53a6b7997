// The controller's frame: matching the device records against the stacked
// layers, the action records it writes, the queued actions and the mouse
// mode's pass over the action records.
#include <algorithm>
#include <array>
#include <string>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/KeyState.h"
#include "engine/input/Mouse.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"

namespace keld {

namespace {

constexpr float kMaxCursorSpeed = 2.0f;
constexpr float kCursorRamp = 4.0f;
constexpr float kCursorStep = 5.0f;
// A queued axis under this squared length lets the action go.
constexpr float kQueuedAxisDeadZone = 0.001f;

// Made once: the frame assigns them into records without allocating.
const std::string& legacyName(int button) {
    static const std::array<std::string, kGamePadButtonCount + 1> names = [] {
        std::array<std::string, kGamePadButtonCount + 1> table;
        for (int b = 0; b < kGamePadButtonCount; ++b) table[b] = legacyInputName(b);
        table[kGamePadButtonCount] = legacyInputName(-1);
        return table;
    }();
    return names[(button >= 0 && button < kGamePadButtonCount) ? button : kGamePadButtonCount];
}

bool isEndType(int type) {
    return type == kInputTap || type == kInputRelease || type == kInputKeyUp || type == kInputPadButtonUp;
}

bool keyDown(int key) {
    KeyState state;
    return readKeyState(key, state) && state.down;
}

float keyAxis(int plus, int minus) { return (keyDown(plus) ? 1.0f : 0.0f) - (keyDown(minus) ? 1.0f : 0.0f); }

// The sum of the direction keys held now, of length 1 (or 0): two keys at
// right angles make a diagonal as fast as one key, opposite keys cancel.
Vector2 keyDirection(const std::array<int32_t, 4>& keys) {
    const float x = keyAxis(keys[kDirRight], keys[kDirLeft]);
    const float y = keyAxis(keys[kDirUp], keys[kDirDown]);
    if (x != 0.0f && y != 0.0f) {
        constexpr float kDiagonal = 0.70710678f;
        return Vector2{x * kDiagonal, y * kDiagonal};
    }
    return Vector2{x, y};
}

bool hasKeyDirections(const InputAction& action) {
    const auto& keys = action.keyDirections;
    return action.directional && (keys[0] >= 0 || keys[1] >= 0 || keys[2] >= 0 || keys[3] >= 0);
}

// Read before written: a run of one device's records then costs no atomic
// write each.
void switchToPointerInput() {
    if (Device::inputMode() != 0) Device::switchToPointerInput();
}

void switchToGamePadInput() {
    if (Device::inputMode() != 2) Device::switchToGamePadInput();
}

float padAxis(IGamePad& pad, int plus, int minus) {
    return (pad.isButtonDown(0, plus) ? 1.0f : 0.0f) - (pad.isButtonDown(0, minus) ? 1.0f : 0.0f);
}

}  // namespace

InputEvent* InputActionController::appendRecord(InputEvent* events, int& count) {
    if (count >= kFrameCapacity) {
        ++dropped_;
        return nullptr;
    }
    return &events[count++];
}

// --- First pass -------------------------------------------------------------------------------

void InputActionController::processFrameEvents(InputEvent* events, int& count) {
    dropped_ = 0;
    // Bindings are read afresh each frame.
    tablesValid_ = false;
    count = std::clamp(count, 0, kFrameCapacity);
    const int raw = count;
    for (int i = 0; i < raw; ++i) {
        InputEvent& event = events[i];
        if (!event.actionName.empty()) continue;
        switch (event.device) {
            case kInputDevicePointer:
                if (event.type == kInputPress || event.type == kInputRelease) {
                    switchToPointerInput();
                    Mouse::current()->showCursorAfterNavigation();
                }
                // The virtual pointer's own drag and hover.
                if (mouseMode && (event.index == 0 || event.index == Mouse::kHoverIndex)) break;
                if (matchPointer) {
                    matchRecord(event, events, count);
                } else {
                    event.consumed = capturePointer != 0;
                }
                break;
            case kInputDeviceKeyboard:
                switchToPointerInput();
                if (matchKeys) {
                    matchRecord(event, events, count);
                } else {
                    event.consumed = captureKeys != 0;
                }
                break;
            case kInputDeviceGamePad: {
                switchToGamePadInput();
                if (legacyPadEvents) {
                    const InputAction* click = findInputAction(mouseModeClickName);
                    if (!click || click->padButton != event.index) {
                        if (InputEvent* legacy = appendRecord(events, count)) {
                            fillLegacyPadEvent(*legacy, event.index, event.type, event.deltaX, event.deltaY);
                        }
                    }
                }
                if (matchPad) {
                    matchRecord(event, events, count);
                } else {
                    event.consumed = capturePad != 0;
                }
                break;
            }
            default:
                break;
        }
    }
    if (matchKeys && keyboardPresent()) refreshKeyDirections(events, count);
    flushQueuedActions(events, count);
    secondPass(events, count);
    releaseMouseActions();
    if (dropped_ > 0) logMessage("input: %d action record%s dropped, the frame is full", dropped_, dropped_ == 1 ? "" : "s");
}

void InputActionController::buildCodeTables(const std::vector<WalkEntry>& walk) {
    firstByKey_.assign(kKeyCount, -1);
    firstByPad_.assign(kGamePadButtonCount, -1);
    livePadEntries_.clear();
    pointerEntries_.clear();
    keyDirectionEntries_.clear();
    auto mark = [](std::vector<int32_t>& table, int code, int32_t entry) {
        if (code >= 0 && code < static_cast<int>(table.size())) table[size_t(code)] = entry;
    };
    // Bottom up, so that each code ends with its topmost (first) entry.
    for (size_t i = walk.size(); i-- > 0;) {
        const InputAction& a = *walk[i].action;
        const auto entry = static_cast<int32_t>(i);
        mark(firstByKey_, a.key, entry);
        for (int32_t k : a.extraKeys) mark(firstByKey_, k, entry);
        if (a.directional) {
            for (int32_t k : a.keyDirections) mark(firstByKey_, k, entry);
        }
        if (a.layer == kMouseModeActionLayer) continue;
        mark(firstByPad_, a.padButton, entry);
        for (int32_t b : a.extraPadButtons) mark(firstByPad_, b, entry);
        if (a.directional) {
            for (int32_t b : a.padDirections) mark(firstByPad_, b, entry);
        }
    }
    for (size_t i = 0; i < walk.size(); ++i) {
        const InputAction& a = *walk[i].action;
        const auto entry = static_cast<int32_t>(i);
        if (a.layer == kMouseModeActionLayer) livePadEntries_.push_back(entry);
        if (walk[i].layer != kMouseModeActionLayer && a.mouseKind >= 0 && a.mouseKind <= kMouseBindKindMax) {
            pointerEntries_.push_back(entry);
        }
        if (hasKeyDirections(a)) keyDirectionEntries_.push_back(entry);
    }
    tablesWalkBuild_ = walkBuilds_;
    tablesValid_ = true;
}

size_t InputActionController::firstKeyEntry(const std::vector<WalkEntry>& walk, int key) const {
    if (key >= 0 && key < static_cast<int>(firstByKey_.size())) {
        const int32_t entry = firstByKey_[size_t(key)];
        return entry < 0 ? walk.size() : size_t(entry);
    }
    // A code outside the table: asked of every action.
    for (size_t i = 0; i < walk.size(); ++i) {
        if (walk[i].action->isKeyBound(key)) return i;
    }
    return walk.size();
}

size_t InputActionController::firstPadEntry(const std::vector<WalkEntry>& walk, int button) const {
    size_t first = walk.size();
    if (button >= 0 && button < static_cast<int>(firstByPad_.size())) {
        const int32_t entry = firstByPad_[size_t(button)];
        if (entry >= 0) first = size_t(entry);
    } else {
        for (size_t i = 0; i < walk.size(); ++i) {
            if (walk[i].action->layer != kMouseModeActionLayer && walk[i].action->isPadButtonBound(button)) {
                first = i;
                break;
            }
        }
    }
    for (int32_t entry : livePadEntries_) {
        if (size_t(entry) >= first) break;
        if (walk[size_t(entry)].action->isPadButtonBound(button)) return size_t(entry);
    }
    return first;
}

void InputActionController::matchRecord(InputEvent& event, InputEvent* events, int& count) {
    // Every record of the frame is matched against the walk list.
    const std::vector<WalkEntry>& walk = stackWalk();
    if (!tablesValid_ || tablesWalkBuild_ != walkBuilds_) buildCodeTables(walk);
    switch (event.device) {
        case kInputDevicePointer:
            for (int32_t entry : pointerEntries_) {
                InputAction* action = walk[size_t(entry)].action;
                if (!action->matchesPointerEvent(event)) continue;
                // The emitter's search for a second binding goes on below.
                StackedActionIterator rest = beginActionIteration();
                rest.position_ = size_t(entry) + 1;
                emitPointerAction(event, *action, events, count, rest);
                return;
            }
            // The wheel goes on to the display list.
            if (capturePointer && event.type != kInputWheel) event.consumed = true;
            return;
        case kInputDeviceKeyboard: {
            const size_t i = firstKeyEntry(walk, event.index);
            if (i < walk.size()) {
                emitKeyAction(event, *walk[i].action, events, count);
                return;
            }
            if (captureKeys) event.consumed = true;
            return;
        }
        case kInputDeviceGamePad: {
            const size_t i = firstPadEntry(walk, event.index);
            if (i < walk.size()) {
                emitPadAction(event, *walk[i].action, events, count);
                return;
            }
            if (capturePad) event.consumed = true;
            return;
        }
        default:
            return;
    }
}

// --- Emitters ---------------------------------------------------------------------------------

void InputActionController::emitPointerAction(InputEvent& event, InputAction& action, InputEvent* events, int& count,
                                              StackedActionIterator& iterator) {
    // The device record may become the action record: keep what the second
    // match and the appended records need.
    const int type = event.type;
    const int index = event.index;
    const float x = event.x, y = event.y, dx = event.deltaX, dy = event.deltaY;
    const float wheelDelta = event.deltaY;
    const bool wheel = type == kInputWheel;
    auto appendFor = [&](InputAction& a) {
        if (type == kInputTap && a.mouseKind == kMouseBindTap) {
            // A tap binding first sees its press, then the tap; both or
            // neither, so a dropped tap leaves nothing held.
            if (count + 2 > kFrameCapacity) {
                dropped_ += 2;
                return;
            }
            fillPointerActionEvent(events[count++], a, kInputPress, index, x, y, dx, dy);
        }
        if (InputEvent* record = appendRecord(events, count)) fillPointerActionEvent(*record, a, type, index, x, y, dx, dy);
    };
    const bool tapBinding = type == kInputTap && action.mouseKind == kMouseBindTap;
    if (capturePointer && !tapBinding && !wheel) {
        fillPointerActionEvent(event, action, type, index, x, y, dx, dy);
        event.consumed = false;
    } else {
        event.consumed = capturePointer && !wheel;
        appendFor(action);
    }
    // A tap may also fire the click binding of the same button, and a click
    // the tap binding.
    int wanted = -1;
    if (action.mouseKind == kMouseBindClick) wanted = kMouseBindTap;
    if (action.mouseKind == kMouseBindTap) wanted = kMouseBindClick;
    if (wanted < 0) return;
    InputEvent probe;
    probe.device = kInputDevicePointer;
    probe.type = type;
    probe.index = index;
    probe.deltaY = wheelDelta;
    while (InputAction* other = iterator.next(kMouseModeActionLayer)) {
        if (other->mouseKind != wanted || !other->matchesPointerEvent(probe)) continue;
        appendFor(*other);
        return;
    }
}

void InputActionController::emitKeyAction(InputEvent& event, InputAction& action, InputEvent* events, int& count) {
    const int type = event.type;
    InputEvent* record = &event;
    if (captureKeys) {
        event.consumed = false;
    } else {
        record = appendRecord(events, count);
        if (!record) return;
    }
    fillKeyActionEvent(*record, action, type);
}

void InputActionController::emitPadAction(InputEvent& event, InputAction& action, InputEvent* events, int& count) {
    const int type = event.type;
    const int button = event.index;
    const float x = event.deltaX, y = event.deltaY;
    InputEvent* record = &event;
    if (capturePad) {
        event.consumed = false;
    } else {
        record = appendRecord(events, count);
        if (!record) return;
    }
    fillPadActionEvent(*record, action, type, button, x, y);
}

// --- Fills ------------------------------------------------------------------------------------

void InputActionController::fillPointerActionEvent(InputEvent& record, InputAction& action, int type, int index,
                                                   float x, float y, float deltaX, float deltaY) {
    const bool axis = type == kInputDrag || type == kInputMove || action.directional;
    record.setNamed(action.name, action.hash, kInputDevicePointer, type, axis, x, y);
    record.deltaX = deltaX;
    record.deltaY = deltaY;
    record.index = index;
    action.setActive(type != kInputTap && type != kInputRelease, false, false, true);
}

void InputActionController::fillKeyActionEvent(InputEvent& record, InputAction& action, int type) {
    record.setNamed(action.name, action.hash, kInputDeviceKeyboard, type, action.directional != 0, 0.0f, 0.0f);
    bool direction = false;
    if (record.isAxis) {
        // The keys held at the end of the frame, whichever key the record
        // is of (saved directions go through the key state's checked look-up).
        const Vector2 held = keyDirection(action.keyDirections);
        const float x = held.x, y = held.y;
        record.x = record.deltaX = action.valueX = x;
        record.y = record.deltaY = action.valueY = y;
        // Releasing one of two held direction keys keeps the action held.
        direction = x != 0.0f || y != 0.0f;
        if (direction) record.type = kInputKeyDown;
    }
    action.setActive(record.type == kInputKeyDown || direction, false, true, false);
}

void InputActionController::fillPadActionEvent(InputEvent& record, InputAction& action, int type, int button,
                                               float x, float y) {
    if (action.directional) {
        const Vector2 curved = action.applyResponseCurve(x, y);
        x = curved.x;
        y = curved.y;
    }
    record.setNamed(action.name, action.hash, kInputDeviceGamePad, type, action.directional != 0, x, y);
    if (action.active && action.suppressed) {
        // The taker holds the button: swallow until the button lets go.
        record.consumed = true;
        if (type != kInputPadButtonDown && type != kInputPadAxis) action.setActive(false, false, false, false);
        return;
    }
    bool active = type == kInputPadButtonDown || type == kInputPadAxis;
    const auto& dirs = action.padDirections;
    const bool directionButton = button == dirs[kDirUp] ||
                                 (dirs[kDirUp] != -1 && (button == dirs[kDirDown] || button == dirs[kDirLeft] ||
                                                         button == dirs[kDirRight]));
    if (record.isAxis && directionButton) {
        // isButtonDown refuses an unset or out-of-range direction.
        IGamePad& pad = *IGamePad::current();
        float ay = padAxis(pad, dirs[kDirUp], dirs[kDirDown]);
        float ax = padAxis(pad, dirs[kDirRight], dirs[kDirLeft]);
        if (type == kInputPadButtonDown) {
            // The pad may have let the button go before its press is read:
            // the pressed direction travels with the press.
            if (button == dirs[kDirUp]) ay = 1.0f;
            else if (button == dirs[kDirDown]) ay = -1.0f;
            else if (button == dirs[kDirRight]) ax = 1.0f;
            else if (button == dirs[kDirLeft]) ax = -1.0f;
        }
        record.x = record.deltaX = action.valueX = ax;
        record.y = record.deltaY = action.valueY = ay;
        if (ax != 0.0f || ay != 0.0f) active = true;
    }
    action.setActive(active, true, false, false);
}

void InputActionController::fillQueuedActionEvent(InputEvent& record, InputAction& action, int type, float x,
                                                  float y) {
    record.setNamed(action.name, action.hash, kInputDeviceGamePad, type, action.directional != 0, x, y);
    const bool active = type == kInputPadAxis ? x * x + y * y > kQueuedAxisDeadZone : type == kInputPadButtonDown;
    action.setActive(active, false, false, false);
}

void InputActionController::fillLegacyPadEvent(InputEvent& record, int button, int type, float x, float y) {
    const bool stick = button == kPadLeftStick || button == kPadRightStick;
    record.setNamed(legacyName(button), static_cast<uint64_t>(static_cast<uint32_t>(button)), kInputDeviceGamePad,
                    type, stick, x, y);
}

// --- Queued actions ---------------------------------------------------------------------------

void InputActionController::flushQueuedActions(InputEvent* events, int& count) {
    static const std::string kConfirm = "GenericConfirm";
    Mouse* mouse = Mouse::current();
    for (int i = 0; i < queued_ && count < kFrameCapacity; ++i) {
        const QueuedAction& queued = queue_[i];
        const std::string* name = &queued.name;
        // Pad navigation hid the cursor: the virtual click confirms instead.
        if (mouse->hiddenForNavigation && *name == "GenericMouseModeClick") name = &kConfirm;
        InputAction* action = findInputAction(*name);
        if (!action) {
            // Filled without an action it would reach every layer as a
            // nameless pad press.
            logMessage("input: queued action \"%s\" names no action; dropped", name->c_str());
            continue;
        }
        fillQueuedActionEvent(events[count++], *action, queued.type, queued.x, queued.y);
    }
    queued_ = 0;
}

// --- Second pass ------------------------------------------------------------------------------

void InputActionController::secondPass(InputEvent* events, int& count) {
    Mouse* mouse = Mouse::current();
    // Records the pointer writes below are not visited.
    const int end = count;
    bool moved = false;
    for (int i = 0; i < end; ++i) {
        InputEvent& record = events[i];
        const int type = record.type;
        if (record.consumed || record.actionName.empty()) {
            if (mouseMode && pointerInputMode() && mouseModeTogglePending() && isEndType(type) && !record.isAxis) {
                setMouseModeTogglePending(false);
            }
            continue;
        }
        if (mouseMode && record.actionName == mouseModeMoveName) {
            mouse->showCursorAfterNavigation();
            if (cursorSpeed < kMaxCursorSpeed) cursorSpeed = std::min(kMaxCursorSpeed, cursorSpeed + kCursorRamp * frameStep());
            const float dx = kCursorStep * record.x * cursorSpeed;
            const float dy = kCursorStep * record.y * cursorSpeed;
            const bool buttonDown = pointerInputMode() && isActionActiveByName(mouseModeClickName);
            mouse->dragPointerTo(mouse->pointerX + dx, mouse->pointerY + dy, buttonDown, events, &count);
            record.consumed = true;
            moved = true;
            continue;
        }
        if (mouseMode && pointerInputMode() && record.actionName == mouseModeClickName) {
            if (type != kInputPadAxis) {
                const int kind = type == kInputPadButtonDown ? kPointerPress : kPointerRelease;
                mouse->addPointerEvent(kind, 0, events, &count, mouse->pointerX, mouse->pointerY, 0.0f, 0.0f);
            }
            record.consumed = true;
            if (mouseModeTogglePending() && isEndType(type)) setMouseModeTogglePending(false);
            continue;
        }
        if (record.actionName == mouseModeEnableName) {
            const bool wanted = mouse->isPointerModeActive();
            if (type == kInputPress || type == kInputKeyDown || type == kInputPadButtonDown) {
                if (!wanted) {
                    setMouseModeTogglePending(true);
                    record.consumed = true;
                } else if (mouseModeTogglePending()) {
                    setMouseModeTogglePending(false);
                    record.consumed = true;
                }
            } else {
                record.consumed = !wanted;
            }
            continue;
        }
        if (mouseMode && mouseModeTogglePending()) {
            if (isEndType(type)) {
                if (!record.isAxis) setMouseModeTogglePending(false);
            } else {
                record.consumed = true;
            }
        }
    }
    if (!moved) cursorSpeed = 0.0f;
}

void InputActionController::refreshKeyDirections(InputEvent* events, int& count) {
    const std::vector<WalkEntry>& walk = stackWalk();
    if (!tablesValid_ || tablesWalkBuild_ != walkBuilds_) buildCodeTables(walk);
    for (int32_t entry : keyDirectionEntries_) {
        InputAction& action = *walk[size_t(entry)].action;
        // Only a hold the keys began: a key another action took starts nothing.
        if (!action.active || !action.activeByKey) continue;
        const Vector2 held = keyDirection(action.keyDirections);
        if (held.x == action.valueX && held.y == action.valueY) continue;
        InputEvent* record = appendRecord(events, count);
        if (!record) return;
        const bool down = held.x != 0.0f || held.y != 0.0f;
        fillKeyActionEvent(*record, action, down ? kInputKeyDown : kInputKeyUp);
    }
}

void InputActionController::releaseMouseActions() {
    Mouse* mouse = Mouse::current();
    for (ActionLayer* layer : registeredActionLayers()) {
        for (InputAction* action : layer->actions()) {
            if (!action->active || !action->activeByMouse || action->mouseButton < 0) continue;
            const bool down = action->mouseButton < Mouse::kSlotCount && mouse->slot(action->mouseButton).down;
            if (!down) action->setActive(false, false, false, false);
        }
    }
}

}  // namespace keld
