#pragma once
// What a weapon leaves as its blow lands or its shot leaves: a gun's smoke
// cloud with the muzzle flash leaping out along the shot, and the slash arc
// of a melee swing in front of its wielder. Nothing without the
// application's 3D layer or with values that are not finite. Presentation
// only: draws are from the local stream.

#include <cstdint>

namespace keld {

class GameWeapon;
class MusketSmokeEffect;

// count and spread -1 take the smoke's defaults; the smoke goes below every
// other effect of the layer.
MusketSmokeEffect* spawnMusketSmoke(int32_t count, float x, float y, float z, float dirX, float dirY, float dirZ,
                                    float size, float spread);
// Nothing for a weapon nobody wields; the arc is gone after half a second.
void spawnSlashTrail(GameWeapon* weapon);

}  // namespace keld
