#pragma once
// When a GPU buffer's storage is made again: the resize policy embedded in
// every buffer, which the back ends consult before reallocating.

#include <cstdint>

namespace keld {

struct BufferReallocPolicy {
    // Mode 0 reallocates on any change, 1 never shrinks, 2 shrinks once the
    // surplus stayed at or above the threshold for the delay.
    static constexpr uint8_t kAlways = 0;
    static constexpr uint8_t kNeverShrink = 1;
    static constexpr uint8_t kShrinkAfterDelay = 2;

    int32_t shrinkThreshold = 4096;  // bytes
    float shrinkDelay = 0.0f;        // seconds
    double surplusSince = 0.0;       // application time the current large surplus was first seen; 0 = not counting
    uint8_t mode = kAlways;

    // True when storage of `allocated` bytes must be made again to hold
    // `needed`: always when growing, never when equal; when shrinking, by the
    // mode. Mode 2 starts counting on the application clock at the first
    // surplus at or above the threshold and stops only when the surplus falls
    // below it: a re-creation does not stop it, so after one delayed shrink a
    // later large surplus re-creates at once.
    bool shouldReallocate(uint32_t allocated, uint32_t needed);
};

}  // namespace keld
