#pragma once
// The energy rings of the auras (types 36 to 38) and of the swirl: thin open
// tubes named "energy" that show one cell of a particle sheet, turn about
// their axis, may tilt and spin about x and z, fade in and out and then
// remove and release themselves. They are display children of their effect,
// not particles: each ring is one tube and its animations (from the pools).

#include <cstdint>
#include <string>

#include "engine/core/math/MathTypes.h"

namespace keld {

class Animation;
class DisplayObject;
class Tube;

inline constexpr const char* kEnergyRingName = "energy";
inline constexpr int32_t kEnergyRingSegments = 24;

// A ring's life and spins, drawn in this order: the life L x rand(0.9, 1.1),
// two start angles rand(0, 360), a tilt spin rand(1, 2), a turn spin
// rand(20, 40) and a second tilt spin rand(1, 2).
struct EnergyRingSpins {
    float life = 0.0f;
    float startX = 0.0f;
    float startZ = 0.0f;
    float tiltX = 0.0f;
    float turn = 0.0f;
    float tiltZ = 0.0f;
};
EnergyRingSpins drawEnergyRingSpins(float life);

// What a ring shows of its sheet: the cell size, the grid's columns, the
// cell, the tint (0-255 each) and the render-on-top setting.
struct EnergyRingLook {
    float cellWidth = 128.0f;
    float cellHeight = 128.0f;
    int32_t columns = 4;
    int32_t cell = 4;
    Vector3 color{255.0f, 255.0f, 255.0f};
    bool onTop = false;
};

// A tube of 24 segments with both radii `radius` and the height, texture
// repeat 1 x 1, named "energy": unlit, alpha blending forced, the look's
// cell of the sheet, tinted (alpha kept), rotation order 1, its pivot at
// half its height; added to `owner` on top.
Tube* makeEnergyRing(DisplayObject& owner, float radius, float height, const std::string& sheet,
                     const EnergyRingLook& look);
// Turns a ring endlessly about axis 0 (x), 1 (y) or 2 (z) by the degrees
// every 1/30 s.
Animation* spinEnergyRing(DisplayObject* ring, int axis, float degreesPerTick);
// Alpha `from`, to `peak` over `life` (Regular.easeIn), to 0 over `life`
// after `life` (Regular.easeIn); then the ring is removed and released.
void fadeEnergyRing(DisplayObject* ring, float from, float peak, float life);
// The ring's alpha to 0 over `seconds` (Regular.easeIn), then removed and
// released: the end of a stopped effect's rings.
void fadeOutEnergyRing(DisplayObject* ring, float seconds);

}  // namespace keld
