#pragma once
// A fighter's state as a lockstep state record: 76 bytes, little-endian,
// the same in memory and on the wire.

#include <cstdint>

namespace keld {

struct FighterSnapshot {
    int32_t unitNumber = 0;
    // -1 without a target.
    int32_t targetUnitNumber = -1;
    float position[3] = {0.0f, 0.0f, 0.0f};
    // Degrees about x, y and z.
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float hp = 0.0f;
    // -1 while blended (bone-controller) animations play.
    float animationFrame = -1.0f;
    // Negative plays backwards.
    float animationSpeed = 1.0f;
    // NUL-terminated, at most 31 characters.
    char animationName[32] = {};
};
static_assert(sizeof(FighterSnapshot) == 76, "a state record is 76 bytes");

}  // namespace keld
