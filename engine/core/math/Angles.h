#pragma once
// Angles (degrees) and scalar helpers.

#include <type_traits>

namespace keld {

// Heading in degrees (0 to 360) of a ground direction: 0 along -z, 90 along +x,
// 180 along +z, 270 along -x. 0 for (0, 0). With bit 0 of flags set the
// direction is taken as already normalised. Uses the portable arc cosine, so
// the result is the same on every build.
inline constexpr int kHeadingNormalised = 1;
float directionToHeading(int flags, float dx, float dz);

// An angle above high loses the smallest number of whole turns that brings it
// to high or below; an angle below low gains them likewise; otherwise it is
// returned unchanged. A range narrower than a turn may leave the result outside it.
float wrapAngleRange(float angle, float low, float high);

// The smallest difference between two angles, 0 to 180 degrees.
float angleDifference(float a, float b);

// The nearest whole multiple of step (halves away from zero). A step of 0
// returns the value unchanged. The float form rounds in single precision, the
// double form in double.
float roundToMultiple(float value, float step);
double roundToMultiple(double value, double step);

// -1 for a negative value, else +1 (also for 0).
template <typename T>
constexpr T signOf(T value) {
    return value < T(0) ? T(-1) : T(1);
}

// min <= value <= max, compared in the common type of the three (so an int
// value against float bounds is not truncated).
template <typename T, typename U, typename V>
constexpr bool inRangeInclusive(T value, U min, V max) {
    using C = std::common_type_t<T, U, V>;
    return C(min) <= C(value) && C(value) <= C(max);
}

// With inclusive set: min <= value <= max; otherwise min < value < max.
template <typename T, typename U, typename V>
constexpr bool inRange(T value, U min, V max, bool inclusive) {
    using C = std::common_type_t<T, U, V>;
    return inclusive ? (C(min) <= C(value) && C(value) <= C(max)) : (C(min) < C(value) && C(value) < C(max));
}

}  // namespace keld
