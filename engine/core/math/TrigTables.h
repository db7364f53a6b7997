#pragma once
// Look-up tables for sine/cosine, arc sine and arc tangent, and the portable
// double-precision functions that fill them.
//
// The tables feed lockstep simulation, so every peer must hold the same bits.
// They are computed with our own range reduction and series in double
// precision (only +, -, *, / and sqrt, all correctly rounded by IEEE 754, and
// the build forbids contraction into fused multiply-add), then rounded to
// float. The result does not depend on the C library of the build. Against a
// correctly rounded reference the stored floats agree to within one unit in
// the last place, and in practice almost always exactly.
//
// Each table is built on first use (thread-safe static initialisation) and is
// read-only and never destroyed afterwards.

#include <cmath>
#include <cstdint>

namespace keld {

// One entry of the sine table: the cosine and sine of one angle step.
struct SinCos {
    float cos;
    float sin;
};

inline constexpr int kSinCosSteps = 32768;          // steps per full turn
inline constexpr int kSinCosEntries = kSinCosSteps + 1;  // last entry repeats entry 0
inline constexpr int kArcSteps = 4096;               // steps of the ratio 0..1
inline constexpr int kArcEntries = kArcSteps + 1;

// kSinCosEntries pairs; entry i is the angle i / 32768 of a full turn.
const SinCos* sinCosTable();

// Index into sinCosTable for an angle in degrees: the fraction of a turn
// (plus 1 for negative angles, including -0), clamped to 0..1, times 32768,
// truncated. Always 0..32768; NaN and infinite angles give 0. Inline: the
// particle fill and update look one up per particle.
[[gnu::always_inline]] inline int sinCosIndex(float degrees) {
    const float turns = degrees / 360.0f;
    float fraction = turns - std::trunc(turns);
    if (std::signbit(turns)) fraction += 1.0f;
    if (!(fraction > 0.0f)) return 0;  // also NaN (infinite angles end here)
    if (fraction >= 1.0f) return kSinCosSteps;
    return static_cast<int>(fraction * static_cast<float>(kSinCosSteps));
}

// The table entry of an angle in degrees.
inline SinCos sinCosDegrees(float degrees) { return sinCosTable()[sinCosIndex(degrees)]; }
inline float tableSin(float degrees) { return sinCosDegrees(degrees).sin; }
inline float tableCos(float degrees) { return sinCosDegrees(degrees).cos; }

// kArcEntries floats: entry i = asin(i / 4096) (the ratio formed in single
// precision), entry 4096 = asin(1). Indexed by a ratio in 0..1 times 4096, truncated.
const float* asinTable();
// kArcEntries floats: entry i = atan(i / 4096), entry 4096 = atan(1).
const float* atanTable();

// Builds all tables now (for programs that want them ready before the first
// simulation step rather than on first use).
void initTrigTables();

// Portable double-precision functions: the same bits on every build.
// Accurate to a few units in the last place of a double.
double portableSin(double radians);
double portableCos(double radians);
double portableAtan(double x);
double portableAsin(double x);  // x outside [-1, 1] is clamped
double portableAcos(double x);  // x outside [-1, 1] is clamped

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr float kDegreesPerRadian = 57.29578f;
inline constexpr float kRadiansPerDegree = 0.017453292f;

}  // namespace keld
