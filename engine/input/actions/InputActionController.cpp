#include "engine/input/actions/InputActionController.h"

#include <algorithm>
#include <cstdint>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/InputHooks.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/InputLayerCalls.h"
#include "engine/input/Mouse.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/glyphs/ButtonList.h"

namespace keld {

namespace {

InputActionController* made = nullptr;
bool togglePending = false;

void translate(InputEvent* records, int& count) { InputActionController::instance()->processFrameEvents(records, count); }

void onPointerMode(bool on) {
    InputActionController* controller = InputActionController::instance();
    if (on) {
        controller->enterMouseMode();
    } else {
        controller->exitMouseMode();
    }
}

InputAction* stackedLookup(std::string_view name) { return InputActionController::instance()->findAction(name); }

bool acquireCall(int layer, const void* owner, int position) {
    return InputActionController::instance()->acquireLayer(layer, owner, position);
}

bool releaseCall(int layer, const void* owner) { return InputActionController::instance()->releaseLayer(layer, owner); }

bool isTopCall(int layer, const void* owner) { return InputActionController::instance()->isTopLayer(layer, owner); }

bool actionLayerCall(std::string_view name, int& layer) {
    const InputAction* action = findInputAction(name);
    if (!action) return false;
    layer = action->layer;
    return true;
}

// The managers reach the controller (made on their first call) from the start.
void installLayerCalls() {
    InputLayerCalls calls;
    calls.acquire = &acquireCall;
    calls.release = &releaseCall;
    calls.isTop = &isTopCall;
    calls.actionLayer = &actionLayerCall;
    setInputLayerCalls(calls);
}

// The controller's places in the frame and in the layers below it.
void join() {
    setInputTranslateHook(&translate);
    Mouse::setPointerModeHandler(&onPointerMode);
    setStackedActionLookup(&stackedLookup);
    installLayerCalls();
}

void onInputActionControllerTestInterfaces(Event*) { InputActionController::instance(); }

void addInputActionControllerListeners() {
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onInputActionControllerTestInterfaces));
    installLayerCalls();
}

void removeInputActionControllerListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onInputActionControllerTestInterfaces));
    if (inputLayerCalls().acquire == &acquireCall) setInputLayerCalls({});
}

INITIALIZER(addInputActionControllerListeners, removeInputActionControllerListeners);

}  // namespace

const void* baseLayerOwner() { return reinterpret_cast<const void*>(~uintptr_t{0}); }

bool mouseModeTogglePending() { return togglePending; }
void setMouseModeTogglePending(bool on) { togglePending = on; }

// --- Instance -----------------------------------------------------------------------------

InputActionController::InputActionController() {
    className_ = "InputActionLayer";
    stack_.reserve(32);
    walk_.reserve(64);
}

InputActionController::~InputActionController() = default;

InputActionController* InputActionController::instance() {
    if (!made) {
        made = new InputActionController();
        join();
    }
    return made;
}

InputActionController* InputActionController::existing() { return made; }

void InputActionController::reset() {
    stack_.clear();
    ++stackVersion_;
    queued_ = 0;
    suspended_ = false;
    dropped_ = 0;
    mouseModeMoveName = "GenericMouseModeMove";
    mouseModeClickName = "GenericMouseModeClick";
    mouseModeEnableName = "GenericMouseModeEnable";
    mouseMode = 1;
    mouseLayerAcquired = 0;
    legacyPadEvents = 0;
    singlePad = 0;
    matchPad = capturePad = matchKeys = captureKeys = matchPointer = capturePointer = 1;
    savedFlags.fill(1);
    cursorSpeed = 0.0f;
    previousBaseLayer = -1;
    togglePending = false;
    join();
}

// --- Flags ----------------------------------------------------------------------------------

void InputActionController::setSuspended(bool suspended) {
    uint8_t* flags[6] = {&matchPad, &capturePad, &matchKeys, &captureKeys, &matchPointer, &capturePointer};
    if (suspended) {
        // A second suspend would save the cleared flags and the resume could
        // never bring input back.
        if (suspended_) return;
        for (int i = 0; i < 6; ++i) {
            savedFlags[i] = *flags[i];
            *flags[i] = 0;
        }
        suspended_ = true;
        return;
    }
    for (int i = 0; i < 6; ++i) *flags[i] = savedFlags[i];
    suspended_ = false;
}

bool InputActionController::hasKeyOrPadBinding(const InputAction& action) const {
    return action.key >= 0 || action.padButton >= 0;
}

// --- The stack ------------------------------------------------------------------------------

bool InputActionController::setBaseLayer(int layer) {
    if (stack_.empty()) {
        stack_.push_back({layer, baseLayerOwner()});
    } else {
        if (stack_.front().layer == layer) return false;
        previousBaseLayer = stack_.front().layer;
        stack_.front() = {layer, baseLayerOwner()};
    }
    stackChanged();
    return true;
}

bool InputActionController::acquireLayer(int layer, const void* owner, int position) {
    // A base layer comes first.
    if (stack_.empty()) return false;
    if (const ActionLayer* record = findActionLayer(layer); record && !record->acquirable()) return false;
    const StackEntry entry{layer, owner};
    std::erase(stack_, entry);
    int onTop = 0;
    for (auto it = stack_.rbegin(); it != stack_.rend() && it->layer == kMouseModeActionLayer; ++it) ++onTop;
    const int highest = static_cast<int>(stack_.size()) - onTop;
    if (position < 0 || position > highest) position = highest;
    stack_.insert(stack_.begin() + position, entry);
    stackChanged();
    return true;
}

bool InputActionController::releaseLayer(int layer, const void* owner) {
    if (std::erase(stack_, StackEntry{layer, owner}) == 0) return false;
    stackChanged();
    return true;
}

bool InputActionController::isTopLayer(int layer, const void* owner) const {
    return !stack_.empty() && stack_.back() == StackEntry{layer, owner};
}

InputAction* InputActionController::findAction(std::string_view name) const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const ActionLayer* record = findActionLayer(it->layer);
        if (!record) continue;
        if (InputAction* action = record->findAction(name)) return action;
    }
    return nullptr;
}

void InputActionController::restorePreviousBaseLayer() {
    if (previousBaseLayer < 0) return;
    setBaseLayer(previousBaseLayer);
    previousBaseLayer = -1;
}

void InputActionController::stackChanged() {
    ++stackVersion_;
    resolveConflicts();
    refreshAllPrompts();
}

const std::vector<InputActionController::WalkEntry>& InputActionController::stackWalk() const {
    const uint32_t generation = actionLayerRegistryGeneration();
    if (walkStackVersion_ == stackVersion_ && walkRegistryGeneration_ == generation) return walk_;
    walk_.clear();
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const ActionLayer* record = findActionLayer(it->layer);
        if (!record) continue;
        for (InputAction* action : record->actions()) walk_.push_back({action, it->layer});
    }
    walkStackVersion_ = stackVersion_;
    walkRegistryGeneration_ = generation;
    ++walkBuilds_;
    return walk_;
}

StackedActionIterator InputActionController::beginActionIteration() const {
    StackedActionIterator it;
    it.controller_ = this;
    return it;
}

InputAction* StackedActionIterator::next(int skipLayer) {
    if (!controller_) return nullptr;
    // Made again when the stack changed under the walk: never past its end.
    const std::vector<InputActionController::WalkEntry>& walk = controller_->stackWalk();
    while (position_ < walk.size()) {
        const InputActionController::WalkEntry& entry = walk[position_++];
        if (entry.layer != skipLayer) return entry.action;
    }
    return nullptr;
}

// --- Queue ----------------------------------------------------------------------------------

void InputActionController::queueClick(std::string_view name) {
    queueAction(name, kInputPadButtonDown, false, 0.0f, 0.0f);
    queueAction(name, kInputPadButtonUp, false, 0.0f, 0.0f);
}

void InputActionController::queueAction(std::string_view name, int type, bool switchToPad, float x, float y) {
    if (switchToPad) Device::switchToGamePadInput();
    // Records past the used ones keep their names' storage.
    if (queued_ == static_cast<int>(queue_.size())) queue_.emplace_back();
    QueuedAction& record = queue_[queued_++];
    record.name.assign(name);
    record.type = type;
    record.x = x;
    record.y = y;
}

// --- Conflicts ------------------------------------------------------------------------------

void InputActionController::resolveConflicts() {
    for (ActionLayer* layer : registeredActionLayers()) {
        for (InputAction* held : layer->actions()) {
            if (!held->active) continue;
            StackedActionIterator it = beginActionIteration();
            while (InputAction* other = it.next()) {
                // Held by the highest action of its binding.
                if (other == held) break;
                const bool byPad = held->activeByPad != 0;
                const bool byKey = held->activeByKey != 0;
                if (!(byPad && held->padConflictsWith(*other)) && !(byKey && held->keyConflictsWith(*other))) continue;
                held->setActive(false, false, false, false);
                other->suppressed = 1;
                // Delivered with the next frame; skipped when that one is full.
                if (InputEvent* release = acquireInputEvent()) {
                    release->setNamed(held->name, held->hash, byPad ? kInputDeviceGamePad : kInputDeviceKeyboard,
                                      byPad ? kInputPadButtonUp : kInputKeyUp, held->directional != 0, 0.0f, 0.0f);
                }
                break;
            }
        }
    }
}

// --- Mouse mode -----------------------------------------------------------------------------

void InputActionController::enterMouseMode() {
    if (!mouseLayerAcquired) {
        mouseLayerAcquired = acquireLayer(kMouseModeActionLayer, this, static_cast<int>(stack_.size())) ? 1 : 0;
    }
    if (!mouseMode) {
        mouseMode = 1;
        if (togglePending) dispatchEvent(MOUSE_MODE_ENTERED);
    }
}

void InputActionController::exitMouseMode() {
    if (!mouseMode) return;
    mouseMode = 0;
    mouseLayerAcquired = 0;
    releaseLayer(kMouseModeActionLayer, this);
    dispatchEvent(MOUSE_MODE_LEFT);
}

std::string InputActionController::getLayerName(int layer, bool keyForm) const {
    const ActionLayer* record = findActionLayer(layer);
    if (keyForm) return record ? record->keyName() : ActionLayer::keyNameOf(layer);
    return record ? record->getDisplayName() : std::string();
}

}  // namespace keld
