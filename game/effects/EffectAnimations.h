#pragma once
// The animations the game effects run on the global animator: eased changes
// of a sub-object's scale and alpha, its endless spin, and eased changes of a
// particle's field. A particle's animations have the particle as their
// target, so that releasing or clearing it stops them (the pool hands the
// block to the next particle); they may carry a name so that the effect can
// pause and resume them with its own activity.

#include <cstdint>
#include <string_view>

#include "engine/core/math/Easing.h"

namespace keld {

class Animation;
class DisplayObject;
struct Particle;

// The value from `from` to `to` over `duration` after `delay`. A delay of 0
// replaces the value's running animations; a delayed one runs beside them.
Animation* animateObjectScale(DisplayObject* object, int axis, float to, float duration, int easing, float delay);
Animation* animateObjectAlpha(DisplayObject* object, float to, float duration, int easing, float delay);
// x, y and z at once.
void animateObjectScales(DisplayObject* object, float to, float duration, int easing, float delay);
// Turns the object about the vertical axis by `degreesPerTick` every 1/30 s.
Animation* spinObject(DisplayObject* object, float degreesPerTick);
// The object's display colour to (r, g, b), each held to 0-255; alpha kept.
void tintObject(DisplayObject* object, int32_t r, int32_t g, int32_t b);
// One float of a particle (a field of it), named.
Animation* animateParticleField(Particle* particle, float* field, float to, float duration, int easing, float delay,
                                std::string_view name);

}  // namespace keld
