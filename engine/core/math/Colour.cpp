#include "engine/core/math/Colour.h"

namespace keld {
namespace {

// Truncation towards zero that is defined for every float.
uint32_t truncateBits(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return 0x7FFFFFFFu;
    if (v <= -2147483648.0f) return 0x80000000u;
    return static_cast<uint32_t>(static_cast<int32_t>(v));
}

}  // namespace

uint32_t floatsToRgb(float r, float g, float b) {
    return (truncateBits(r) << 16) | (truncateBits(g) << 8) | truncateBits(b);
}

uint32_t packRgb(uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}

RgbInts unpackRgb(uint32_t colour) {
    return {static_cast<int>((colour >> 16) & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
            static_cast<int>(colour & 0xFFu)};
}

RgbFloats rgbToFloats(uint32_t colour) {
    const RgbInts c = unpackRgb(colour);
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}

}  // namespace keld
