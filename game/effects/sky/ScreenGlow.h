#pragma once
// What the screen-space glows share (the sun's glare and flares, its ring,
// the torch ring): the application's 2D and 3D layers, the screen in UI
// units, the glow's fade by its distance from the screen centre, the ring
// sprite, and writes to a sprite that touch it only when the value changes,
// so that a steady glow queues no invalidation.
//
// The glows measure the screen in UI units, the 2D layer's own, where their
// sprites go: the fractions of the screen they read (a distance from the
// centre over a share of the screen's side) are the same in pixels.

#include <cstdint>

#include "engine/core/math/MathTypes.h"

namespace keld {

class Camera;
class DisplayObject;
class Layer;
class Sprite;

// The application's 2D layer, or null.
Layer* glowLayer2D();
// The camera of the application's 3D layer, or null.
Camera* glowCamera3D();
// The whole screen in UI units (the stage without installed UI bounds).
Vector2 uiScreenSize();
// A finite value, or 0.
float finiteOrZero(float v);

// The alpha of a glow at distance d (in its own units from the centre):
// max(floor, peak x d) up to 1, then peak x max(0, 2 - d) squared.
float glowAlphaAt(float d, float floor, float peak);

// The "rainbow_ring" sprite at its natural size: alpha 0, camera-facing,
// centred, sorted at 100, unlit, inserted first in the 2D layer; null
// without one.
Sprite* makeRingSprite();

// Each writes only a changed value.
void setGlowAlpha(DisplayObject& object, float alpha);
void setGlowScale(DisplayObject& object, float scale);
void setGlowPosition(DisplayObject& object, float x, float y);
// Centres the object again when its size changed since (a natural-size
// sprite whose texture came later).
void keepCentred(DisplayObject& object);

}  // namespace keld
