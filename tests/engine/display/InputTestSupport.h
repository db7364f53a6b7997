#pragma once
// Doubles for the input tests: a display object that logs the events it is
// offered and may consume them or run an action first, and a focus manager
// that does the same as an input handler.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/FocusManagerBase.h"

namespace keld::testing {

using InputLog = std::vector<std::string>;

class InputProbe : public DisplayObject {
public:
    InputProbe(std::string label, InputLog* log) : label(std::move(label)), log(log) {}

    bool dispatchInput(InputEvent& event) override {
        if (log) log->push_back(label + (isInputCaptureMode() ? "^" : ""));
        if (action) action(event);
        if (consume) return false;
        return DisplayObject::dispatchInput(event);
    }
    void setFocused(bool on, int32_t mode) override {
        lastFocusMode = mode;
        DisplayObject::setFocused(on, mode);
    }

    std::string label;
    InputLog* log;
    bool consume = false;
    std::function<void(InputEvent&)> action;
    int32_t lastFocusMode = -1;
};

class RecordingManager : public FocusManagerBase {
public:
    RecordingManager(std::string label, InputLog* log, DisplayObject* owner = nullptr)
        : FocusManagerBase(owner), label(std::move(label)), log(log) {}

    bool handleInput(InputEvent& event) override {
        if (log) log->push_back(label + (DisplayObject::isInputCaptureMode() ? "^" : ""));
        if (action) action(event);
        return !consume;
    }

    std::string label;
    InputLog* log;
    bool consume = false;
    std::function<void(InputEvent&)> action;
};

// Managers made by a test, deleted at its end unless something else did.
class ManagerPool {
public:
    ~ManagerPool() {
        deleteDeferredObjects();
        for (auto& m : made_) {
            if (FocusManagerBase* manager = m.get(); manager && !manager->isReleased()) delete manager;
        }
        deleteDeferredObjects();
    }
    template <class T>
    T* own(T* manager) {
        made_.emplace_back(manager);
        return manager;
    }

private:
    std::vector<TypedReference<FocusManagerBase>> made_;
};

}  // namespace keld::testing
