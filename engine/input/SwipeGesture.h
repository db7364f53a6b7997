#pragma once
// The one-finger swipe: a touch that covers more than kSwipeDistance from
// where it started, within kSwipeSeconds and without turning, routes a swipe
// record whose index is the finger; at most once per touch. Each of the
// first six fingers is followed on its own; the last swipe's length and
// direction per finger stay readable for the game.

#include <cstdint>

#include "engine/core/math/MathTypes.h"
#include "engine/input/GestureListener.h"

namespace keld {

// The record type of a swipe.
inline constexpr int kInputSwipe = 25;
static_assert(kInputSwipe == kInputRotate, "the swipe code is record type 25");

inline constexpr int kSwipeFingers = 6;
// A swipe must be made this soon after its start (record times).
inline constexpr double kSwipeSeconds = 0.1;
// Stage units the finger must cover, strictly more.
inline constexpr float kSwipeDistance = 20.0f;
// A swipe whose direction turns so that the dot product of the old and the
// new direction falls below this starts again.
inline constexpr float kSwipeDirectionTolerance = 0.3f;

// The finger's last swipe length and unit direction; 0 and (0, 0) for a
// finger that has not swiped since its start was dropped, or any other index.
float swipeDistance(int finger);
Vector2 getSwipeDirection(int finger);

class SwipeGesture : public GestureListener {
public:
    SwipeGesture();

    // Named "swipe", code kInputSwipe, every finger without a start, nothing
    // fired.
    void init() override;
    void feed(const InputEvent& record) override;
    // Only the completion: the fingers' starts are kept.
    void reset() override;
    // Drops the finger's start, its length and direction.
    virtual void resetFinger(int finger);

    // The record that started the finger's swipe; null when none.
    const InputEvent* start(int finger) const { return matched(finger); }
    bool hasFired(int finger) const;

private:
    uint8_t fired_ = 0;
};

}  // namespace keld
