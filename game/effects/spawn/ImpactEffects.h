#pragma once
// The impact module: explosions (fiery, dirt, snow, energy, spark, light
// beam), flames, lightning bolts and scorch marks at world positions, each
// optionally with a camera shake, a light at the spot and an impact sound,
// switched by the module's settings. With the settings' initial values the
// effects come alone: no shake, no light, no sound. Every function first
// checks the gate (the module enabled and a parent: the override, else the
// 3D layer) and returns null when it fails, or when a position or size is
// not finite. Colours are 0xRRGGBB, -1 for none.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"

namespace keld {

class DirtExplosionEffect;
class DisplayObject;
class EnergyExplosionEffect;
class ExplosionEffect;
class FlameEffect;
class LightBeamExplosionEffect;
class LightningEffect;
class SnowExplosionEffect;
class SparkExplosionEffect;
class Sprite;

// The module's process-wide settings, with their initial values.
struct ImpactSettings {
    uint8_t impactModuleEnabled = 1;
    // When set, the module's effects go under it instead of the 3D layer.
    TypedReference<DisplayObject> effectsParentOverride;
    uint8_t shakeOnImpact = 0;
    uint8_t flashLightOnImpact = 0;
    uint8_t impactSoundsEnabled = 1;
    std::vector<std::string> explosionImpactSounds;
    std::vector<std::string> energyImpactSounds;
    // Where the shake distance is measured from: what the camera follows.
    Vector3 shakeFocusPoint{};
    float impactShakeMultiplier = 1.0f;
    float impactShakeIntensityMultiplier = 1.0f;
    float impactShakeDurationMultiplier = 1.0f;
};

ImpactSettings& impactSettings();
// Back to the initial values (tests).
void resetImpactSettings();
// The module's parent, or null when the gate fails.
DisplayObject* impactParent();

ExplosionEffect* spawnExplosion(bool onGround, int32_t colour, float x, float y, float z, float size, float delay);
DirtExplosionEffect* spawnDirtExplosion(float x, float y, float z, float size, float delay);
EnergyExplosionEffect* spawnEnergyExplosion(int32_t colour, int32_t secondColour, float x, float y, float z,
                                            float size, float delay);
// With flame tongues, without the sound.
EnergyExplosionEffect* spawnSilentEnergyExplosion(int32_t colour, int32_t secondColour, float x, float y, float z,
                                                  float size, float delay);
SnowExplosionEffect* spawnSnowExplosion(float x, float y, float z, float size, float delay);
SparkExplosionEffect* spawnSparkExplosion(int32_t colour, float x, float y, float z, float size, float delay);
// A duration above 0 replaces the beam's 2 s; white for colour -1.
LightBeamExplosionEffect* spawnLightBeamExplosion(int32_t colour, float x, float y, float z, float size,
                                                  float duration, float delay);
// Four tongues; strength -1 is size x 0.0065; a duration above 0 stops the
// flame delay + duration seconds after the call, 0 keeps it burning.
FlameEffect* spawnFlameEffect(float x, float y, float z, float size, float strength, float duration, float delay);
// kind, colour, burstSize, displacement and segmentLength -1 are 0, yellow,
// 0.7 x width, 100 and 8. A burst above 0 goes off at the end point at once,
// whatever the bolt's delay.
LightningEffect* spawnLightningBolt(int32_t kind, int32_t colour, float x1, float y1, float z1, float x2, float y2,
                                    float z2, float width, float burstSize, float displacement, float segmentLength,
                                    float delay);
// A black decal just above the ground, below the parent's other children:
// whole for fadeDelay seconds (-1: 3), then gone over 3 s; alpha -1 is
// random in [0.8, 1).
Sprite* spawnScorchMark(float x, float y, float z, float size, float fadeDelay, float alpha);

}  // namespace keld
