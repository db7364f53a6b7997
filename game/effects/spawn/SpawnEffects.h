#pragma once
// Single bursts at a world position: the functions combat code, projectiles,
// buildings, skills and a few windows call instead of building an effect.
// Each places its effect in the application's 3D layer and returns it, or
// null when nothing was made: no 3D layer, a missing combatant or building,
// or a position or size that is not finite. Colours are 0xRRGGBB, -1 for
// none; a colour given goes on with a random darkening to 0.9 unless the
// function says exact. Presentation only: draws are from the local stream.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace keld {

class BuildingCollapseEffect;
class DirtExplosionEffect;
class DisplayObject;
class EnergyExplosionEffect;
class ExplosionEffect;
class ExtraBloodEffect;
class Game3DModel;
class Layer3D;
class LightBeamExplosionEffect;
class Model;
class SparkEffect;

// The application's 3D layer when it is a display layer; null otherwise.
Layer3D* effectsLayer3D();
// Whether every value is finite.
bool finiteValues(std::initializer_list<float> values);

// The explosion sound ("explosion1.wav" to "explosion3.wav") at a point,
// heard twice as far as an ordinary sound.
void playExplosionSound(float x, float y, float z);

// A fiery explosion; its sound only when it goes off at once (delay 0).
ExplosionEffect* spawnExplosionEffect(bool onGround, int32_t colour, float x, float y, float z, float size,
                                      float delay);
// Earth (or snow on a snow land), exactly coloured; spikes with full
// effects; the explosion sound when asked for and the delay is 0.
DirtExplosionEffect* spawnDirtExplosionEffect(bool withSound, float x, float y, float z, float size, float delay);
// Sparks, white when the colour is -1.
SparkEffect* spawnSparkEffect(int32_t colour, float x, float y, float z, float size);
ExtraBloodEffect* spawnExtraBlood(int32_t colour, float x, float y, float z, float size);
// A dirt and an energy burst where a combatant arrives, both at least 0.1 s
// later (the energy burst's options apply at its trigger); an evil team's
// burst darkens (blend mode 2). The energy burst.
EnergyExplosionEffect* spawnSummonEffect(Game3DModel* combatant, float delay, float scale);
// A white shockwave without sparks or plumes at the right hand; size -1 is
// 150 (the effect's size is size x 0.005).
void spawnHandShockwave(Game3DModel* combatant, float size);
// A sphere burst and a shockwave of size 0.75; at (0, 0, 0) they go to the
// right hand instead.
void spawnEnergySphereBurst(Game3DModel* combatant, int32_t colour, float x, float y, float z);
// A light beam, exactly coloured (white for -1), following the target (or
// its bone) when one is given; a duration above 0 replaces the 2 s.
LightBeamExplosionEffect* spawnLightBeamEffect(DisplayObject* target, const std::string& boneName, int32_t colour,
                                               float size, float duration);
// Dust along a building that has a model file; a duration above 0 lets go
// of the building after it.
BuildingCollapseEffect* spawnBuildingCollapseEffect(Model* building, float size, float duration);

}  // namespace keld
