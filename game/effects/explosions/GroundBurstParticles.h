#pragma once
// What the dirt and snow bursts share: the soil plume's set-up (the snow
// chunk is one with another colour), the waiting cloud's set-up, and the
// change that lays a cloud flat on the ground.

#include "engine/particles/ParticleRecords.h"

namespace keld {

class GameEffect;

namespace ground_burst {

// Frame, size, facing, rotations, pivot, scale, place and growth; the colour
// is the caller's.
void setUpPlume(Particle* p, float size);
// Frame, size, facing, pivot, rotations and place; invisible (alpha 0).
void setUpCloud(Particle* p, float size);
void layCloudFlat(Particle* p, float size);
// The cloud starts to rise and show (never again: userData[0] far away).
void startCloud(Particle* p, float size, float minRise, float maxRise);
// A started cloud's damping while it shows.
void dampCloud(Particle* p, float d095);
// The plume's and chunk's step after the base step.
void stepPlume(Particle* p, float d085, float d095);

}  // namespace ground_burst
}  // namespace keld
