#include "engine/input/Gestures.h"

#include <string>

#include "engine/app/InputHooks.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/input/BasicGesture.h"
#include "engine/input/PinchGesture.h"
#include "engine/input/SwipeGesture.h"

namespace keld {

namespace {

bool& madeOnce() {
    static bool made = false;
    return made;
}

float readPinchDistance() { return pinchValues().pinchDistance; }

struct FingerCodes {
    int press;
    int release;
    int tap;
};

// Four and five fingers share their codes.
constexpr FingerCodes kFingerCodes[] = {
    {kInputTwoFingerPress, kInputTwoFingerRelease, kInputTwoFingerTap},
    {kInputThreeFingerPress, kInputThreeFingerRelease, kInputThreeFingerTap},
    {kInputMultiFingerPress, kInputMultiFingerRelease, kInputMultiFingerTap},
    {kInputMultiFingerPress, kInputMultiFingerRelease, kInputMultiFingerTap},
};

void addGesturesListeners() { installGestureHooks(); }

void removeGesturesListeners() {
    setGestureHooks(nullptr, nullptr);
    setPinchDistanceHook(nullptr);
    if (mainThreadStartHook() == &setUpGestures) setMainThreadStartHook(nullptr);
}

INITIALIZER(addGesturesListeners, removeGesturesListeners);

}  // namespace

std::vector<std::unique_ptr<GestureListener>>& gestureListeners() {
    static auto* list = new std::vector<std::unique_ptr<GestureListener>>();
    return *list;
}

void setUpGestures() {
    if (madeOnce()) return;
    madeOnce() = true;
    auto& list = gestureListeners();
    int fingers = 2;
    for (const FingerCodes& codes : kFingerCodes) {
        const std::string count = std::to_string(fingers);
        list.push_back(std::make_unique<BasicGesture>(count + " finger press", codes.press, fingers, kInputPress));
        list.push_back(
            std::make_unique<BasicGesture>(count + " finger release", codes.release, fingers, kInputRelease));
        list.push_back(std::make_unique<BasicGesture>(count + " finger tap", codes.tap, fingers, kInputTap));
        ++fingers;
    }
    list.push_back(std::make_unique<PinchGesture>());
    list.push_back(std::make_unique<SwipeGesture>());
}

void feedGestures(InputEvent& record) {
    for (auto& listener : gestureListeners()) listener->feed(record);
}

int stepGestures(InputEvent* completed, int capacity) {
    auto& list = gestureListeners();
    for (auto& listener : list) listener->update();
    int made = 0;
    for (auto& listener : list) {
        if (!listener->completed || made >= capacity) continue;
        listener->makeRecord(completed[made++]);
        listener->reset();
    }
    return made;
}

void installGestureHooks() {
    setGestureHooks(&feedGestures, &stepGestures);
    setPinchDistanceHook(&readPinchDistance);
    setMainThreadStartHook(&setUpGestures);
}

void clearGestureListeners() {
    gestureListeners().clear();
    madeOnce() = false;
}

}  // namespace keld
