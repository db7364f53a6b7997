#include "engine/core/math/Angles.h"

#include <cmath>

#include "engine/core/math/TrigTables.h"

namespace keld {

float directionToHeading(int flags, float dx, float dz) {
    if (dx == 0.0f && dz == 0.0f) return 0.0f;
    // Cosine of the angle to (0, -1).
    float cosine = -dz;
    if ((flags & kHeadingNormalised) == 0) cosine = -dz / std::sqrt(dx * dx + dz * dz);
    if (cosine > 1.0f) cosine = 1.0f;
    if (cosine < -1.0f) cosine = -1.0f;
    const float degrees = static_cast<float>(portableAcos(cosine) * (180.0 / kPi));
    return dx < 0.0f ? 360.0f - degrees : degrees;
}

float wrapAngleRange(float angle, float low, float high) {
    if (angle > high) return angle - std::ceil((angle - high) / 360.0f) * 360.0f;
    if (angle < low) return angle + std::ceil((low - angle) / 360.0f) * 360.0f;
    return angle;
}

float angleDifference(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

float roundToMultiple(float value, float step) {
    if (step == 0.0f) return value;
    return std::round(value / step) * step;
}

double roundToMultiple(double value, double step) {
    if (step == 0.0) return value;
    return std::round(value / step) * step;
}

}  // namespace keld
