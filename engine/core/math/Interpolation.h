#pragma once
// Interpolation of value arrays (animation keyframes) and Euler angles.
// Outputs may be the same array as an input.

#include <cstdint>

namespace keld {

// out[i] = a[i] + t * (b[i] - a[i]) for count floats.
void lerpFloatArray(const float* a, const float* b, float* out, int count, float t);

// Fixed-point blend of signed 16-bit values: weight k = int(t * 4095),
// out = a + (((b - a) * k) >> 12). The weight never reaches 4096, so t = 1
// stops one 4096th short of b (0 -> 4096 gives 4095). t is clamped to 0..1.
void lerpInt16Array(const int16_t* a, const int16_t* b, int16_t* out, int count, float t);

// Signed 8-bit values: k = int(t * 128), out = a + (((b - a) * k) >> 7); t clamped to 0..1.
void lerpInt8Array(const int8_t* a, const int8_t* b, int8_t* out, int count, float t);

// Widens count packed 3-component items to 4-component ones with a fourth
// component 0. The destination must not overlap the source.
void expandInt8x3To4(const int8_t* source, int8_t* destination, int count);
void expandInt16x3To4(const int16_t* source, int16_t* destination, int count);

// Three Euler angles in degrees: out = a + d * t per component, where d = b - a
// brought into -180..180 by one turn (minus 360 above 180, plus 360 below -180).
void lerpEulerDegrees(const float a[3], const float b[3], float t, float out[3]);

}  // namespace keld
