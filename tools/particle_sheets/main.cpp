// Writes the shared particle sheets through the engine's PNG writer: six
// 512 x 512 pictures of 16 frames of 128 x 128 in 4 x 4, white with the
// shape in alpha (the particles' colours tint them). "singleParticles" holds
// smoke puffs 0-2, glow 3, spark 4, flares 5-6, round glow 7, dust 8, streak
// 9, ring 10, rising puff 11, flash line 12, debris 13 and star 14; the other
// sheets hold radial glows, rings, streaks and debris. "plasmaSphereBW" (128
// x 128, grey bands with alpha) textures the revive column. Run by the build; the
// argument is the output folder (ending in a slash).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/PictureTool.h"

namespace {

constexpr int kSheet = 512;
constexpr int kFrame = 128;

enum class Shape { Puff, Glow, Spark, Flare, RoundGlow, Dust, Streak, Ring, RisingPuff, FlashLine, Debris, Star, None };

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A cheap, repeatable lumpiness for puffs and debris.
float lumps(float x, float y, int seed) {
    const float s = float(seed) * 1.7f;
    return 0.5f + 0.25f * std::sin(x * 7.0f + s) * std::cos(y * 6.0f - s) + 0.25f * std::sin((x + y) * 11.0f + s * 2.0f);
}

// Alpha at (x, y) of the frame, both in -1 .. 1.
float alphaOf(Shape shape, float x, float y, int seed) {
    const float r = std::sqrt(x * x + y * y);
    switch (shape) {
    case Shape::Puff: return clamp01((1.0f - r) * 1.6f) * (0.55f + 0.45f * lumps(x, y, seed));
    case Shape::Glow: return std::pow(clamp01(1.0f - r), 2.0f);
    case Shape::Spark: return std::pow(clamp01(1.0f - r), 6.0f) + clamp01(1.0f - r * 6.0f);
    case Shape::Flare: {
        const float rays = clamp01(1.0f - std::fabs(x) * 12.0f) * clamp01(1.0f - std::fabs(y)) +
                           clamp01(1.0f - std::fabs(y) * 12.0f) * clamp01(1.0f - std::fabs(x));
        return clamp01(rays + std::pow(clamp01(1.0f - r), 4.0f) + float(seed) * 0.0f);
    }
    case Shape::RoundGlow: return clamp01(1.0f - r * r);
    case Shape::Dust: return clamp01((1.0f - r) * 1.2f) * 0.6f * lumps(x, y, seed + 5);
    case Shape::Streak: return clamp01(1.0f - std::fabs(y) * 4.0f) * clamp01((x + 1.0f) * 0.5f);
    case Shape::Ring: return clamp01(1.0f - std::fabs(r - 0.75f) * 8.0f);
    case Shape::RisingPuff: return clamp01((1.0f - r) * 1.4f) * (0.4f + 0.6f * clamp01(0.5f - y * 0.5f)) * lumps(x, y, seed);
    case Shape::FlashLine: return clamp01(1.0f - std::fabs(y) * 6.0f) * clamp01(1.0f - std::fabs(x) * 0.9f);
    case Shape::Debris: return std::max(std::fabs(x), std::fabs(y)) + 0.3f * lumps(x, y, seed) < 0.7f ? 1.0f : 0.0f;
    case Shape::Star: {
        const float angle = std::atan2(y, x);
        const float edge = 0.45f + 0.4f * std::pow(std::fabs(std::cos(angle * 2.5f)), 3.0f);
        return clamp01((edge - r) * 10.0f);
    }
    case Shape::None: return 0.0f;
    }
    return 0.0f;
}

std::vector<uint8_t> sheet(const Shape (&frames)[16]) {
    std::vector<uint8_t> rgba(size_t(kSheet) * kSheet * 4);
    for (int py = 0; py < kSheet; ++py) {
        for (int px = 0; px < kSheet; ++px) {
            const int frame = (py / kFrame) * 4 + px / kFrame;
            const float x = (float(px % kFrame) + 0.5f) / kFrame * 2.0f - 1.0f;
            const float y = (float(py % kFrame) + 0.5f) / kFrame * 2.0f - 1.0f;
            uint8_t* p = &rgba[(size_t(py) * kSheet + px) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(clamp01(alphaOf(frames[frame], x, y, frame)) * 255.0f));
        }
    }
    return rgba;
}

bool write(const std::string& path, const std::vector<uint8_t>& rgba) {
    return keld::tools::writePicturePng(path, rgba.data(), kSheet, kSheet);
}

// The revive column's stand-in: grey bands around it (so its turn shows),
// brighter and more opaque in the bands, fading out towards the top.
constexpr int kColumnSize = 128;
constexpr int kColumnBands = 8;

std::vector<uint8_t> columnBands() {
    std::vector<uint8_t> rgba(size_t(kColumnSize) * kColumnSize * 4);
    const float pi = 3.14159265f;
    for (int py = 0; py < kColumnSize; ++py) {
        const float v = (float(py) + 0.5f) / kColumnSize;
        for (int px = 0; px < kColumnSize; ++px) {
            const float u = (float(px) + 0.5f) / kColumnSize;
            const float band = 0.5f + 0.5f * std::sin(u * 2.0f * pi * kColumnBands);
            const float grey = 0.45f + 0.5f * band;
            uint8_t* p = &rgba[(size_t(py) * kColumnSize + px) * 4];
            p[0] = p[1] = p[2] = uint8_t(std::lround(clamp01(grey) * 255.0f));
            p[3] = uint8_t(std::lround(clamp01((0.25f + 0.75f * band) * v) * 255.0f));
        }
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER/\n", argv[0]);
        return 2;
    }
    using S = Shape;
    const std::string folder = argv[1];
    const Shape single[16] = {S::Puff, S::Puff, S::Puff, S::Glow, S::Spark, S::Flare, S::Flare, S::RoundGlow,
                              S::Dust, S::Streak, S::Ring, S::RisingPuff, S::FlashLine, S::Debris, S::Star, S::None};
    const Shape mixed[16] = {S::Glow, S::RoundGlow, S::Spark, S::Flare, S::Ring, S::Ring, S::Glow, S::Star,
                             S::Streak, S::FlashLine, S::Streak, S::Glow, S::Debris, S::Debris, S::Dust, S::Puff};
    bool ok = write(folder + "singleParticles.png", sheet(single));
    for (const char* name : {"explosionParticles", "auraParticles", "shootingParticles", "environmentParticles",
                             "sunParticles"}) {
        ok = write(folder + name + ".png", sheet(mixed)) && ok;
    }
    ok = keld::tools::writePicturePng(folder + "plasmaSphereBW.png", columnBands().data(), kColumnSize, kColumnSize) &&
         ok;
    return ok ? 0 : 1;
}
