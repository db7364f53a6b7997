#pragma once
// A finger gesture: the same record type from fingers 0 to n-1, each within
// the step window of the one before (a two-finger tap, a three-finger
// press, ...). Its record carries where the fingers were on average and the
// highest tap count among them.

#include <string>

#include "engine/input/GestureListener.h"

namespace keld {

// Longest time between the fingers of one finger gesture.
inline constexpr double kFingerGestureStepSeconds = 0.1;

class BasicGesture : public GestureListener {
public:
    BasicGesture() = default;
    // `fingers` steps of `stepType` (finger 0 first), each within
    // kFingerGestureStepSeconds; the routed record's code is `gestureType`.
    BasicGesture(std::string gestureName, int gestureType, int fingers, int stepType);

    void complete() override;
    void makeRecord(InputEvent& out) const override;

    // Filled by complete() from the matched records.
    float averageX = 0.0f;
    float averageY = 0.0f;
    int32_t maxTapCount = 0;
};

}  // namespace keld
