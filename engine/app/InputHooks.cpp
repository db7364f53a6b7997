#include "engine/app/InputHooks.h"

#include <atomic>

namespace keld {

namespace {

std::atomic<InputStep> pointerStart{nullptr};
std::atomic<InputStep> pointerEnd{nullptr};
std::atomic<InputTranslateHook> translate{nullptr};
std::atomic<InputRecordHook> beforeRoute{nullptr};
std::atomic<InputRecordHook> afterRoute{nullptr};
std::atomic<RouteBeforeLayersHook> beforeLayers{nullptr};
std::atomic<InputRecordHook> gestureFeed{nullptr};
std::atomic<GestureStepHook> gestureStep{nullptr};
std::atomic<GestureValueHook> pinchDistance{nullptr};
std::atomic<InputStep> mainThreadStart{nullptr};
std::atomic<InputStep> focusLoss[kMaxFocusLossSteps] = {};

}  // namespace

void setPointerFrameHooks(InputStep frameStart, InputStep reportsEnd) {
    pointerStart.store(frameStart);
    pointerEnd.store(reportsEnd);
}
InputStep pointerFrameStartHook() { return pointerStart.load(); }
InputStep pointerReportsEndHook() { return pointerEnd.load(); }

void setInputTranslateHook(InputTranslateHook hook) { translate.store(hook); }
InputTranslateHook inputTranslateHook() { return translate.load(); }

void setRouteStepHooks(InputRecordHook before, InputRecordHook after) {
    beforeRoute.store(before);
    afterRoute.store(after);
}
InputRecordHook beforeRouteHook() { return beforeRoute.load(); }
InputRecordHook afterRouteHook() { return afterRoute.load(); }

void setRouteBeforeLayersHook(RouteBeforeLayersHook hook) { beforeLayers.store(hook); }
RouteBeforeLayersHook routeBeforeLayersHook() { return beforeLayers.load(); }

void setGestureHooks(InputRecordHook feed, GestureStepHook step) {
    gestureFeed.store(feed);
    gestureStep.store(step);
}
InputRecordHook gestureFeedHook() { return gestureFeed.load(); }
GestureStepHook gestureStepHook() { return gestureStep.load(); }

void setPinchDistanceHook(GestureValueHook hook) { pinchDistance.store(hook); }
float currentPinchDistance() {
    GestureValueHook hook = pinchDistance.load();
    return hook ? hook() : 0.0f;
}

bool addFocusLossStep(InputStep step) {
    if (!step) return false;
    for (auto& slot : focusLoss) {
        if (slot.load() == step) return true;
    }
    for (auto& slot : focusLoss) {
        InputStep empty = nullptr;
        if (slot.compare_exchange_strong(empty, step)) return true;
    }
    return false;
}

void removeFocusLossStep(InputStep step) {
    for (auto& slot : focusLoss) {
        InputStep expected = step;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

void runFocusLossSteps() {
    for (auto& slot : focusLoss) {
        if (InputStep step = slot.load()) step();
    }
}

void setMainThreadStartHook(InputStep hook) { mainThreadStart.store(hook); }
InputStep mainThreadStartHook() { return mainThreadStart.load(); }

}  // namespace keld
