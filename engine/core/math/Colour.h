#pragma once
// Packing of 0xRRGGBB colours.

#include <cstdint>

namespace keld {

struct RgbInts {
    int r = 0;
    int g = 0;
    int b = 0;
};

struct RgbFloats {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// int(r) << 16 | int(g) << 8 | int(b), components truncated and not clamped
// (a component above 255 spills into the next). NaN counts as 0 and values
// beyond the int range saturate, so no input is undefined.
uint32_t floatsToRgb(float r, float g, float b);
// Bytes to 0xRRGGBB.
uint32_t packRgb(uint8_t r, uint8_t g, uint8_t b);
// 0xRRGGBB to integers 0-255; bits above 24 are ignored (so -1 gives 255s).
RgbInts unpackRgb(uint32_t colour);
// 0xRRGGBB to floats 0-255.
RgbFloats rgbToFloats(uint32_t colour);

}  // namespace keld
