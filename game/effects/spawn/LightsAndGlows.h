#pragma once
// Fire lights and torches of the battle world, and the glow burst that
// windows and skills put on any display parent (2D or 3D) to highlight
// something. The light-bloom sprite under torch flames is
// createLightBloomSprite (game/effects/sky/LightBloomSprite.h).

#include <cstdint>

namespace keld {

class DisplayObject;
class FlameEffect;
class Light;

// A flickering orange point light in the battle world's lights, without a
// position (the caller places it); null outside a battle world.
Light* addFireLight();
// A flame burning until removed, with a bloom of size 3 x strength as its
// child when effects are full ("effectsSetting" 1 or more).
FlameEffect* spawnTorchFlame(float x, float y, float z, float size, float strength);
// A spinning "hero_glow2" sprite that pops up and shrinks away in 0.75 s,
// and sparks, at (x, y, z) of the parent: on top for index -1, else at the
// index among its children.
void spawnGlowBurst(DisplayObject* parent, int32_t colour, int32_t index, float x, float y, float z, float scale);
// What two unit kinds' weapons call in their charge step: nothing.
DisplayObject* weaponChargeEffectHook();

}  // namespace keld
