#pragma once
// The two-finger pinch. A second finger pressed soon after the first starts
// it; from then on the fingers' drags move them, and every frame in which
// their distance changed (once it moved past the threshold) routes a pinch-in
// or pinch-out record. Any other record ends the pinch. What the pinch
// measures is shared with the game in pinchValues().

#include <cstdint>

#include "engine/core/os/Clock.h"
#include "engine/input/GestureListener.h"

namespace keld {

// The second finger must come this soon after the first.
inline constexpr int32_t kPinchStartWindowMs = 250;
// The distance must change by more than this before the first report.
inline constexpr float kPinchDistanceThreshold = 5.0f;

struct PinchValues {
    bool pinchActive = false;
    bool pinchMoving = false;
    float pinchCentreX = 0.0f;
    float pinchCentreY = 0.0f;
    float pinchStartDistance = 0.0f;
    // The fingers' distance at the latest report (what the zoom reads).
    float pinchDistance = 0.0f;
    // Its change at the latest report.
    float pinchDelta = 0.0f;
};

// Game thread.
PinchValues& pinchValues();

class PinchGesture : public GestureListener {
public:
    PinchGesture();

    // Named "pinch", no code yet, not active.
    void init() override;
    void feed(const InputEvent& record) override;
    void update() override;

    float finger0X = 0.0f;
    float finger0Y = 0.0f;
    float finger1X = 0.0f;
    float finger1Y = 0.0f;
    float previous0X = 0.0f;
    float previous0Y = 0.0f;
    float previous1X = 0.0f;
    float previous1Y = 0.0f;

private:
    // Started at construction and again at each press of finger 0. Measured
    // from that press, so that a long run cannot make it saturate and let
    // every second finger start a pinch.
    Stopwatch sinceFinger0Press_;
};

}  // namespace keld
