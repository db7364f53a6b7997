#pragma once
// Effects out of or on the ground: an ice crystal that grows and sinks
// away, a ring of brambles round a combatant, a dead combatant sinking into
// the earth, dust puffs, drifting dust clouds and a line of dust. The dust
// goes into the battle world's shared normal-blended particles, sandy brown
// (snow-white on a snow land). Nothing without the application's 3D layer
// or with values that are not finite. Presentation only: draws are from
// the local stream.

namespace keld {

class Game3DModel;
class Model;

// scale -1 is random (0.6 to 1), life -1 random (2.5 to 4 s); the crystal.
Model* spawnIceShards(float x, float y, float z, float scale, float life);
void spawnBrambleRing(Game3DModel* combatant);
// The fighter's own sinking (its sink depth at 60 units a second), never a
// kind's override of it.
void sinkIntoGround(Game3DModel* combatant);
// Half a particle per unit of size; a velocity of length 0 rises at 0.08 x
// size a tick; r -1 is the land's dust colour.
void spawnGroundDust(float x, float y, float z, float size, float vx, float vy, float vz, float r, float g, float b);
// A puff that fades and grows three to five times slower.
void spawnDustCloud(float x, float y, float z, float size, float vx, float vy, float vz);
// A dark particle every 5.5 units from the first point, the end left out.
void spawnDustTrail(float x1, float y1, float z1, float x2, float y2, float z2);

}  // namespace keld
