#pragma once
// Per-particle tweens of an AdvancedParticle. A particle's array holds
// `animationCount` records; the first `pendingCount` have not started (in the
// order added), the rest run. A record that starts moves to the end of the
// array and is never removed: after its end it keeps writing its end value.
// Of two running records on one field the later one in the array wins.

#include <cstdint>

#include "engine/particles/ParticleRecords.h"

namespace keld {

// The bit pattern of `from` that means "take the field's value when the
// animation starts" (a quiet NaN).
inline constexpr uint32_t kParticleFromMarker = 0x7fc00000u;
// No animation runs shorter than this (seconds).
inline constexpr float kMinParticleAnimationDuration = 0.008889f;
// The most records one particle's array holds.
inline constexpr int kMaxParticleAnimations = 128;

enum ParticleRepeatMode : uint8_t {
    kParticleRepeatClamp = 0,
    kParticleRepeatLoop = 1,
    kParticleRepeatPingPong = 2,
};

// How the immediate store of a zero-length animation at age 0 writes the
// end value: as the float, or truncated as an 8- or 16-bit integer.
enum ParticleValueKind : uint8_t {
    kParticleValueFloat = 0,
    kParticleValueByte = 1,
    kParticleValueShort = 2,
};

struct ParticleAnimation {
    float start;     // particle age at which it starts
    float duration;  // seconds, never below kMinParticleAnimationDuration
    float from;      // start value, or the marker
    float delta;     // end minus from; the end value itself while `from` is the marker
    uint8_t easing;  // curve of easingTable()
    ParticleField field;
    uint8_t repeatMode;  // ParticleRepeatMode; read only by the repeating evaluation
};

// True when `from` is the start-value marker.
bool isParticleFromMarker(float from);

// Adds a tween to `end` that takes its start value from the field when it
// starts (at particle age `startAge`). A duration below the floor is raised to
// it; at start age 0 the end value is also stored at once. The 129th record of
// a particle is dropped (logged once per process) and nothing changes, as is
// a record with a field, curve or repeat mode out of range (logged). Returns
// false when dropped.
bool addParticleAnimation(AdvancedParticle* p, ParticleField field, uint8_t easing, uint8_t repeatMode,
                          uint8_t valueKind, float end, float duration, float startAge);
// The same from a given start value; with start age 0 or less the record
// runs at once.
bool addParticleAnimationFrom(AdvancedParticle* p, ParticleField field, uint8_t easing, uint8_t repeatMode,
                              uint8_t valueKind, float from, float end, float duration, float startAge);

// Lets the next dropped record log again, as in a fresh process (tests).
void resetParticleAnimationLog();

// Advances the particle's age by `step`, starts the pending records that are
// due and applies every running record (progress clamped at 1).
void evaluateParticleAnimations(AdvancedParticle* p, float step);
// The same with each record's repeat mode: clamp, loop or ping-pong.
void evaluateRepeatingParticleAnimations(AdvancedParticle* p, float step);

}  // namespace keld
