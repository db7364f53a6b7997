#pragma once
// The plume column the energy and light bursts share: plume i of the column
// is smaller the later it comes, its colour moves toward the second colour,
// and the last ones become small sparks.

#include "engine/core/math/MathTypes.h"
#include "engine/particles/ParticleRecords.h"

namespace keld::energy_column {

// Plume i after its own set-up: size by 0.6 + 0.4 x (20 - i) / 20, colour
// toward `second` by clamp((i - 2) x 0.05, 0, 1); from `firstSpark` on,
// cell 4 without pivot, facing the camera.
void shapePlume(Particle* p, int i, int firstSpark, const Vector3& second);

}  // namespace keld::energy_column
