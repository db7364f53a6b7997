#pragma once
// Number and matrix rules of the JSON model form, over parsed values.

#include <array>
#include <cstdint>

namespace keld {

class Data2;

// A number: integers and doubles as they are; a string by its leading
// decimal number text in every locale (0 without one); any other type 0.
float jsonNumber(const Data2& value);
// A 16-bit face index: the low 16 bits of an integer, a truncated double or
// a string's leading decimal integer; 0 for anything else.
uint16_t jsonIndex(const Data2& value);
// The shape's 4 x 4 column-major matrix: the identity, overwritten by up to
// 16 values of "transform", then the ("tx" | "ty" | "tz" | "rx" | "ry" |
// "rz", value) pairs of "transforms" in order (angles in degrees).
std::array<float, 16> readShapeTransform(const Data2& shape);
// trunc((v x 255 - 1) / 2) as a signed byte: 1 gives 127, -1 gives -128.
int8_t directionByte(double v);
// trunc(v x scale + offset) kept to its low 16 bits; 0 when not finite.
int16_t quantisePosition(float v, float scale, float offset);

}  // namespace keld
