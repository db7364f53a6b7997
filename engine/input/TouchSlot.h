#pragma once
// The state of one pointer index (a mouse button or a touch) that the pointer
// keeps for press, drag and tap detection. Positions are in stage units.

#include <cstdint>

namespace keld {

struct TouchSlot {
    bool down = false;
    float pressX = 0.0f;
    float pressY = 0.0f;
    // The position at the previous drag step.
    float lastX = 0.0f;
    float lastY = 0.0f;
    // Wall-clock milliseconds.
    uint64_t pressTimeMs = 0;
    uint64_t lastTapTimeMs = 0;
    // Taps in a row.
    int32_t tapCount = 0;
};

}  // namespace keld
