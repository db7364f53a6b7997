#include "engine/input/SwipeGesture.h"

#include <cmath>

namespace keld {

namespace {

struct SwipeMaps {
    float distance[kSwipeFingers] = {};
    Vector2 direction[kSwipeFingers] = {};
};

SwipeMaps& maps() {
    static SwipeMaps m;
    return m;
}

bool isFinger(int finger) { return finger >= 0 && finger < kSwipeFingers; }

}  // namespace

float swipeDistance(int finger) { return isFinger(finger) ? maps().distance[finger] : 0.0f; }

Vector2 getSwipeDirection(int finger) { return isFinger(finger) ? maps().direction[finger] : Vector2{}; }

SwipeGesture::SwipeGesture() { init(); }

void SwipeGesture::init() {
    name = "swipe";
    type = kInputSwipe;
    matched_.assign(kSwipeFingers, Slot{});
    heldCount_ = 0;
    fired_ = 0;
    maps() = SwipeMaps{};
}

bool SwipeGesture::hasFired(int finger) const { return isFinger(finger) && (fired_ >> finger & 1u); }

void SwipeGesture::reset() { completed = false; }

void SwipeGesture::resetFinger(int finger) {
    if (!isFinger(finger)) return;
    if (matched_[finger].held) --heldCount_;
    matched_[finger].held = false;
    maps().distance[finger] = 0.0f;
    maps().direction[finger] = Vector2{};
}

void SwipeGesture::feed(const InputEvent& record) {
    if (!enabled || record.device != kInputDeviceTouch || !isFinger(record.index)) return;
    const int finger = record.index;
    Slot& start = matched_[finger];
    if (start.held && microsecondsBetween(start.record.timeSeconds, start.record.timeMicroseconds, record.timeSeconds,
                                          record.timeMicroseconds) > kSwipeSeconds * 1e6) {
        resetFinger(finger);
    }
    const bool moved = record.type == kInputDrag || record.type == kInputMove;
    if (record.type == kInputPress || (moved && !start.held)) {
        storeStep(record, finger);
        return;
    }
    if (record.type == kInputTap || record.type == kInputRelease) {
        resetFinger(finger);
        fired_ = static_cast<uint8_t>(fired_ & ~(1u << finger));
        return;
    }
    if (!moved || hasFired(finger)) return;
    const float dx = record.x - start.record.x;
    const float dy = record.y - start.record.y;
    if (dx == 0.0f && dy == 0.0f) return;
    const float length = std::sqrt(dx * dx + dy * dy);
    SwipeMaps& m = maps();
    m.distance[finger] = length;
    const Vector2 now{dx / length, dy / length};
    const Vector2 before = m.direction[finger];
    if ((before.x != 0.0f || before.y != 0.0f) && before.x * now.x + before.y * now.y < kSwipeDirectionTolerance) {
        resetFinger(finger);
        return;
    }
    m.direction[finger] = now;
    if (length > kSwipeDistance) {
        complete();
        index = finger;
        fired_ = static_cast<uint8_t>(fired_ | (1u << finger));
    }
}

}  // namespace keld
