#include "engine/core/math/Interpolation.h"

namespace keld {
namespace {

// Clamped to 0..1 so the weight stays within the range the shifts assume; NaN gives 0.
float unitWeight(float t) {
    if (!(t > 0.0f)) return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

}  // namespace

void lerpFloatArray(const float* a, const float* b, float* out, int count, float t) {
    for (int i = 0; i < count; ++i) out[i] = a[i] + t * (b[i] - a[i]);
}

void lerpInt16Array(const int16_t* a, const int16_t* b, int16_t* out, int count, float t) {
    const int32_t k = static_cast<int32_t>(unitWeight(t) * 4095.0f);
    for (int i = 0; i < count; ++i) {
        const int32_t from = a[i];
        out[i] = static_cast<int16_t>(from + (((int32_t{b[i]} - from) * k) >> 12));
    }
}

void lerpInt8Array(const int8_t* a, const int8_t* b, int8_t* out, int count, float t) {
    const int32_t k = static_cast<int32_t>(unitWeight(t) * 128.0f);
    for (int i = 0; i < count; ++i) {
        const int32_t from = a[i];
        out[i] = static_cast<int8_t>(from + (((int32_t{b[i]} - from) * k) >> 7));
    }
}

void expandInt8x3To4(const int8_t* source, int8_t* destination, int count) {
    for (int i = 0; i < count; ++i) {
        destination[i * 4] = source[i * 3];
        destination[i * 4 + 1] = source[i * 3 + 1];
        destination[i * 4 + 2] = source[i * 3 + 2];
        destination[i * 4 + 3] = 0;
    }
}

void expandInt16x3To4(const int16_t* source, int16_t* destination, int count) {
    for (int i = 0; i < count; ++i) {
        destination[i * 4] = source[i * 3];
        destination[i * 4 + 1] = source[i * 3 + 1];
        destination[i * 4 + 2] = source[i * 3 + 2];
        destination[i * 4 + 3] = 0;
    }
}

void lerpEulerDegrees(const float a[3], const float b[3], float t, float out[3]) {
    float r[3];
    for (int i = 0; i < 3; ++i) {
        float d = b[i] - a[i];
        if (d > 180.0f) d -= 360.0f;
        else if (d < -180.0f) d += 360.0f;
        r[i] = a[i] + d * t;
    }
    for (int i = 0; i < 3; ++i) out[i] = r[i];
}

}  // namespace keld
