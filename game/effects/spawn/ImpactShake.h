#pragma once
// The impact module's two extras: a camera shake that weakens with the
// distance from the focus point (what the camera follows), delayed to match
// a delayed explosion and dropped when the game changed state meanwhile;
// and a short flickering point light at an impact.

#include <cstdint>

namespace keld {

class Event;
class Light;

// No shake closer than t 0.5 (300 units with multiplier 1); t is capped at
// 2 (75 units). A running stronger shake goes on. A delay above 0 replays
// the shake later through replayDelayedShake.
void shakeCameraAt(float x, float y, float z, float strength, float delay);
// The delayed part: the record's position, strength and multipliers, unless
// the application's state is no longer the record's.
void replayDelayedShake(Event* event);
// Fades in over 0.25 s after the delay, out over the 0.5 s before duration
// (-1: 1 s), then goes. Null without lighting ("lighting" "0") or with
// effects quality 0.
Light* addImpactLight(int32_t colour, float x, float y, float z, float size, float delay, float duration);

}  // namespace keld
