#include "engine/ui/text/TextFieldBridge.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/app/InputHooks.h"
#include "engine/app/OrientationController.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/text/OSInputTextField.h"
#include "engine/ui/text/TextViewPlatform.h"

namespace keld {

namespace {

// Main-thread state under the bridge lock.
struct TextBridgeState {
    std::map<const InputTextField*, std::unique_ptr<OSInputTextField>> views;
    // Views of fields destroyed since the last sync; deleted on the main
    // thread by the next one.
    std::vector<std::unique_ptr<OSInputTextField>> retired;
};

TextBridgeState& textBridgeState() {
    static TextBridgeState* state = new TextBridgeState();
    return *state;
}

std::atomic<float> textBridgeRotation{0.0f};

void onTextBridgeMainThreadUpdate(Event*) { syncTextFields(); }
void onTextBridgeUpdateLate(Event*) { tickTextFields(); }

void addTextBridgeListeners() {
    textBridgeLock();
    InputTextField::textFieldLock();
    textBridgeState();
    GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                   FunctionFunctor<Event*>(&onTextBridgeMainThreadUpdate));
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_LATE, FunctionFunctor<Event*>(&onTextBridgeUpdateLate));
    setRouteBeforeLayersHook(&routeToTextFields);
}

void removeTextBridgeListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                      FunctionFunctor<Event*>(&onTextBridgeMainThreadUpdate));
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_LATE, FunctionFunctor<Event*>(&onTextBridgeUpdateLate));
    if (routeBeforeLayersHook() == &routeToTextFields) setRouteBeforeLayersHook(nullptr);
}

INITIALIZER(addTextBridgeListeners, removeTextBridgeListeners);

}  // namespace

Mutex& textBridgeLock() {
    static Mutex* lock = new Mutex();
    return *lock;
}

void syncTextFields() {
    ScopedLock bridge(textBridgeLock());
    TextBridgeState& state = textBridgeState();
    TextViewPlatform& platform = textViewPlatform();
    float sx = 1.0f, sy = 1.0f;
    platform.textFieldScale(sx, sy);
    InputTextField::setPlatformScale(sx, sy);
    OrientationController* orientation = OrientationController::current();
    textBridgeRotation.store(orientation ? orientation->screenAngle() : 0.0f);
    bool removed = !state.retired.empty();
    state.retired.clear();
    bool anyActive = false;
    {
        ScopedLock hold(InputTextField::textFieldLock());
        for (InputTextField* field = InputTextField::first(); field; field = field->next) {
            if (!field->active) continue;
            anyActive = true;
            auto found = state.views.find(field);
            bool fresh = false;
            if (found == state.views.end() || !found->second) {
                OSInputTextField* made = platform.createTextField(*field);
                if (!made) continue;
                bindTextView(*made, field);
                found = state.views.insert_or_assign(field, std::unique_ptr<OSInputTextField>(made)).first;
                fresh = true;
            }
            found->second->update(*field, fresh);
        }
        // Every key is a live field (a destroyed one retired its entry):
        // only the inactive ones go.
        for (auto it = state.views.begin(); it != state.views.end();) {
            if (it->first->active) {
                ++it;
                continue;
            }
            bindTextView(*it->second, nullptr);
            it = state.views.erase(it);
            removed = true;
        }
    }
    if (removed) platform.afterTextFieldsRemoved();
    platform.setTextInputActive(anyActive);
}

float textFieldPassRotation() { return textBridgeRotation.load(); }

void tickTextFields() {
    ScopedLock bridge(textBridgeLock());
    for (auto& [field, view] : textBridgeState().views) view->tick(*const_cast<InputTextField*>(field));
}

bool routeToTextFields(InputEvent& record) {
    ScopedLock hold(InputTextField::textFieldLock());
    for (InputTextField* field = InputTextField::first(); field; field = field->next) {
        if (!field->handleInput(record)) return true;
    }
    return false;
}

OSInputTextField* bridgedTextView(const InputTextField* field) {
    ScopedLock bridge(textBridgeLock());
    auto& views = textBridgeState().views;
    auto found = views.find(field);
    return found == views.end() ? nullptr : found->second.get();
}

int32_t bridgedTextViewCount() {
    ScopedLock bridge(textBridgeLock());
    return int32_t(textBridgeState().views.size());
}

void retireTextView(InputTextField* field) {
    ScopedLock bridge(textBridgeLock());
    TextBridgeState& state = textBridgeState();
    auto found = state.views.find(field);
    if (found == state.views.end()) return;
    bindTextView(*found->second, nullptr);
    state.retired.push_back(std::move(found->second));
    state.views.erase(found);
}

}  // namespace keld
