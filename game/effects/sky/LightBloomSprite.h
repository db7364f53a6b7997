#pragma once
// The "lightbloom" glow sprite of torches and lights: tinted, camera-facing,
// centred, uniformly scaled, sorted at a fixed distance and unlit. Made only
// when forced or when the current profile's graphics quality is not 0 (no
// profile counts as its default quality). The caller adds it to its parent.

#include <cstdint>

namespace keld {

class Sprite;

// colour 0xRRGGBB; the sprite's own alpha is `alpha`.
Sprite* createLightBloomSprite(uint32_t colour, bool force, float scale, float alpha);

}  // namespace keld
