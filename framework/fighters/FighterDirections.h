#pragma once
// Ground directions and point checks shared by the fighter's code. The
// portable sine keeps peers in step.

#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/math/TrigTables.h"

namespace keld::fighters {

// Points from weapons and players' actions: a coordinate that is not finite
// makes the point none.
inline bool allFinite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// (x, z) turned about the vertical axis by degrees.
inline void turnAboutVertical(float& x, float& z, float degrees) {
    const double r = double(degrees) * 3.14159265358979323846 / 180.0;
    const double c = portableCos(r), s = portableSin(r);
    const double nx = double(x) * c - double(z) * s, nz = double(x) * s + double(z) * c;
    x = float(nx);
    z = float(nz);
}

// A random horizontal direction: one synchronised draw.
inline void randomGroundDirection(float& dx, float& dz) {
    dx = 0.0f;
    dz = -1.0f;
    turnAboutVertical(dx, dz, randomFloat(0.0f, 360.0f));
    dz = -dz;
}

}  // namespace keld::fighters
