#include "engine/input/BasicGesture.h"

#include <utility>

namespace keld {

BasicGesture::BasicGesture(std::string gestureName, int gestureType, int fingers, int stepType) {
    name = std::move(gestureName);
    type = gestureType;
    for (int finger = 0; finger < fingers; ++finger) addStep(finger, stepType, kFingerGestureStepSeconds);
}

void BasicGesture::complete() {
    float sumX = 0.0f;
    float sumY = 0.0f;
    int count = 0;
    int32_t taps = 0;
    for (const Slot& slot : matched_) {
        if (!slot.held) continue;
        sumX += slot.record.x;
        sumY += slot.record.y;
        if (count == 0 || slot.record.tapCount > taps) taps = slot.record.tapCount;
        ++count;
    }
    averageX = count ? sumX / static_cast<float>(count) : 0.0f;
    averageY = count ? sumY / static_cast<float>(count) : 0.0f;
    maxTapCount = taps;
    GestureListener::complete();
}

void BasicGesture::makeRecord(InputEvent& out) const {
    GestureListener::makeRecord(out);
    out.x = averageX;
    out.y = averageY;
    out.tapCount = maxTapCount;
}

}  // namespace keld
