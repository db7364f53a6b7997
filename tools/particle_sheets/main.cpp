// Writes the effects' particle art through the engine's PNG writer: sheets of
// white shapes in alpha (the particles' colours tint them), each cell drawn
// for what the effects show in it; a few single images and sprites; the
// revive column's banded texture and the effects gallery's ground. Run by the
// build; the argument is the output folder (ending in a slash).
//
//   singleParticles       4 x 4: puffs 0-2, glow 3, spark 4, flares 5-6,
//                         round glow 7, dust 8, streak 9, ring 10, rising
//                         puff 11, flash line 12, debris 13, star 14
//   explosionParticles    4 x 4: fireball puff 0, billow 1, debris chunk 2,
//                         glow 3, hot dot (embers, sparks, scorch) 4, plume 5,
//                         soil plume 6, energy plume 7, light ray 8, flare 9,
//                         streak 10, tube band 11, tube disc 12, glow disc 13,
//                         round glow 14, shock ring 15
//   environmentParticles  4 x 4: rain 0, splash 1, soft dot 4 (snow, motes,
//                         dust, wind streaks), flakes 5-6, glowing dot 7
//                         (embers, snow, motes, dust), leaves 9-11
//   sunParticles          2 x 2: halo 0, small flare 1, glare 2, flare 3
//   lightningParticles    2 x 2: dot 0, glow 1, streak 2 (along x), spark 3
//   bloodParticles        3 x 3 of 170: drop 0, splat 1, splashes 2-5, splats 6-8
//   shootingParticles     4 x 4 of 64: tracer 0, beam 1, arcs 2-3, flash tongues
//                         4-6, flash glow 7, smoke streak 8, smoke puff 9,
//                         fading beam 10, bolt head 11, slow beam 12, bolt
//                         body 13, orb 14
//   projectileParticles   as auraParticles, with smoke puffs in cells 0-2
//   auraParticles         4 x 4 for the auras' recipes: glow 0, round glow 1,
//                         spark 2, glow mote 3, ember 4, shard 5, flame
//                         sheet 6, star 7, streak 8 (the ribbon trail reads
//                         it), wisp 9, halos 10-11, rings 12-14, flare 15
//                         (cells 4, 5, 13 and 14 in AuraCells.h)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/PictureTool.h"
#include "tools/particle_sheets/AuraCells.h"

namespace {

constexpr float kPi = 3.14159265f;

enum class Shape {
    Puff, Glow, Spark, Flare, RoundGlow, Dust, Streak, Ring, RisingPuff, FlashLine, Debris, Star, None,
    Fireball, Billow, Chunk, HotDot, Plume, SoilPlume, Wisp, Ray, Disc, TubeBand, RimDisc, Rain, Splash, Flake, Leaf, Halo, Glare,
    Drop, Splat, Beam, Arc, FlashTongue, SmokeBand, Bolt, SplashBurst,
};

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A cheap, repeatable lumpiness for puffs and debris.
float lumps(float x, float y, int seed) {
    const float s = float(seed) * 1.7f;
    return 0.5f + 0.25f * std::sin(x * 7.0f + s) * std::cos(y * 6.0f - s) + 0.25f * std::sin((x + y) * 11.0f + s * 2.0f);
}

// Alpha at (x, y) of a cell, both in -1 .. 1 (y down).
float alphaOf(Shape shape, float x, float y, int seed) {
    const float r = std::sqrt(x * x + y * y);
    const float angle = std::atan2(y, x);
    switch (shape) {
    case Shape::Puff: return clamp01((1.0f - r) * 1.6f) * (0.55f + 0.45f * lumps(x, y, seed));
    case Shape::Glow: return std::pow(clamp01(1.0f - r), 2.0f);
    case Shape::Spark: return std::pow(clamp01(1.0f - r), 6.0f) + clamp01(1.0f - r * 6.0f);
    case Shape::Flare: {
        const float rays = clamp01(1.0f - std::fabs(x) * 12.0f) * clamp01(1.0f - std::fabs(y)) +
                           clamp01(1.0f - std::fabs(y) * 12.0f) * clamp01(1.0f - std::fabs(x));
        return clamp01(rays + std::pow(clamp01(1.0f - r), 4.0f));
    }
    case Shape::RoundGlow: return clamp01(1.0f - r * r);
    case Shape::Dust: return clamp01((1.0f - r) * 1.2f) * 0.6f * lumps(x, y, seed + 5);
    case Shape::Streak: return clamp01(1.0f - std::fabs(y) * 4.0f) * clamp01((x + 1.0f) * 0.5f);
    case Shape::Ring: return clamp01(1.0f - std::fabs(r - 0.75f) * 8.0f);
    case Shape::RisingPuff: return clamp01((1.0f - r) * 1.4f) * (0.4f + 0.6f * clamp01(0.5f - y * 0.5f)) * lumps(x, y, seed);
    case Shape::FlashLine: return clamp01(1.0f - std::fabs(y) * 6.0f) * clamp01(1.0f - std::fabs(x) * 0.9f);
    case Shape::Debris: return std::max(std::fabs(x), std::fabs(y)) + 0.3f * lumps(x, y, seed) < 0.7f ? 1.0f : 0.0f;
    case Shape::Star: {
        const float edge = 0.45f + 0.4f * std::pow(std::fabs(std::cos(angle * 2.5f)), 3.0f);
        return clamp01((edge - r) * 10.0f);
    }
    case Shape::None: return 0.0f;
    // A dense fire puff: a full core, a ragged rim.
    case Shape::Fireball: {
        const float edge = 0.8f + 0.15f * std::sin(angle * 7.0f + float(seed)) * std::cos(angle * 3.0f);
        return clamp01((edge - r) * 5.0f) * (0.75f + 0.25f * lumps(x, y, seed));
    }
    // A cauliflower of overlapping lobes, thinner at the edge.
    case Shape::Billow: {
        float a = 0.0f;
        for (int i = 0; i < 6; ++i) {
            const float t = float(i) * kPi / 3.0f + float(seed);
            const float cx = 0.38f * std::cos(t), cy = 0.38f * std::sin(t);
            const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            a = std::max(a, clamp01((0.5f - d) * 4.0f));
        }
        return std::max(a, clamp01((0.55f - r) * 4.0f)) * (0.6f + 0.4f * lumps(x, y, seed));
    }
    // A hard-edged rock with a chipped outline.
    case Shape::Chunk: {
        const float edge = 0.55f + 0.15f * std::cos(angle * 5.0f + float(seed)) + 0.08f * std::sin(angle * 11.0f);
        return clamp01((edge - r) * 25.0f);
    }
    // A bright core with a short soft fall-off: embers, sparks and, drawn
    // large and black, the scorch mark.
    case Shape::HotDot: return clamp01(std::pow(clamp01(1.0f - r), 1.5f) * 1.4f);
    // A flame tongue: round below, drawn out and thinning upward.
    case Shape::Plume: {
        const float py = (y + 1.0f) * 0.5f;  // 0 top, 1 bottom
        const float width = 0.25f + 0.6f * std::sqrt(clamp01(py));
        return clamp01(1.0f - std::fabs(x) / std::max(width, 0.01f)) * clamp01(py * 1.6f) *
               clamp01((1.0f - py) * 6.0f + 0.3f);
    }
    case Shape::SoilPlume:
        return clamp01((0.9f - r) * 2.0f) * (0.3f + 0.7f * lumps(x * 1.5f, y * 1.5f, seed)) *
               clamp01(0.7f - y * 0.4f);
    // A thin curling strand.
    case Shape::Wisp: {
        const float cx = 0.35f * std::sin(y * 3.0f);
        return clamp01(1.0f - std::fabs(x - cx) * 5.0f) * clamp01(1.0f - std::fabs(y));
    }
    // A soft vertical beam, brightest at its foot (the bottom).
    case Shape::Ray: return clamp01(1.0f - std::fabs(x) * 3.0f) * clamp01((y + 1.0f) * 0.5f);
    // A flat disc with a soft rim.
    case Shape::Disc: return clamp01((0.95f - r) * 6.0f) * (0.5f + 0.5f * clamp01(1.0f - r));
    // The shockwave's ring: a soft band across the tube's height.
    case Shape::TubeBand: return clamp01(1.0f - std::fabs(y)) * (0.6f + 0.4f * lumps(x, y, seed));
    // The disc under the ring: faint inside, bright toward its rim.
    case Shape::RimDisc: return clamp01((0.95f - r) * 6.0f) * (0.15f + 0.85f * r * r);
    // A streak across most of the cell: rain quads are a few units wide.
    case Shape::Rain: return clamp01(1.0f - std::fabs(x) * 1.6f) * clamp01(1.0f - std::fabs(y) * 1.1f);
    case Shape::Splash: {
        const float crown = clamp01(1.0f - std::fabs(r - 0.5f) * 10.0f) * (y > 0.0f ? 0.4f : 1.0f);
        return clamp01(crown + 0.6f * std::pow(clamp01(1.0f - std::fabs(angle + kPi / 2.0f) * 2.0f), 3.0f) *
                                   clamp01(1.0f - r));
    }
    case Shape::Flake: {
        const float arms = std::pow(std::fabs(std::cos(angle * 3.0f)), 20.0f) * clamp01(1.0f - r);
        return clamp01(arms * 1.5f + clamp01(0.2f - r) * 5.0f);
    }
    case Shape::Leaf: {
        // An ellipse along a tilted axis with a central vein.
        const float t = float(seed) * 0.7f;
        const float u = x * std::cos(t) + y * std::sin(t), v = -x * std::sin(t) + y * std::cos(t);
        const float e = (u * u) / 0.7f + (v * v) / 0.12f;
        return clamp01((1.0f - e) * 4.0f) * (std::fabs(v) < 0.03f ? 0.6f : 1.0f);
    }
    case Shape::Halo: return clamp01(1.0f - std::fabs(r - 0.7f) * 5.0f) * 0.8f + 0.2f * clamp01(1.0f - r);
    case Shape::Glare: {
        const float rays = std::pow(std::fabs(std::cos(angle * 4.0f)), 30.0f) * clamp01(1.0f - r) * 0.6f;
        return clamp01(std::pow(clamp01(1.0f - r), 3.0f) + rays);
    }
    case Shape::Drop: {
        // Round below, pointed above.
        const float w = 0.45f * clamp01((y + 0.9f) * 0.9f);
        return clamp01((w - std::fabs(x)) * 12.0f) * clamp01((0.85f - y) * 12.0f);
    }
    // A full-length band with soft long edges: beams.
    case Shape::Beam: return std::pow(clamp01(1.0f - std::fabs(y) * 2.2f), 1.5f) * clamp01((1.0f - std::fabs(x)) * 10.0f);
    // A jagged bright line across the cell: an arc segment.
    case Shape::Arc: {
        const float zig = 0.35f * std::sin(x * 8.0f + float(seed) * 2.1f) * std::cos(x * 3.0f - float(seed));
        return clamp01(1.0f - std::fabs(y - zig) * 9.0f) * clamp01((1.0f - std::fabs(x)) * 12.0f);
    }
    // A flame tongue lying along +x: wide at the muzzle (left), pointed ahead.
    case Shape::FlashTongue: {
        const float t = clamp01((x + 1.0f) * 0.5f);
        const float half = 0.65f * std::pow(1.0f - t, 0.6f) * (0.8f + 0.2f * lumps(x, y, seed));
        return clamp01((half - std::fabs(y)) * 6.0f) * clamp01(t * 8.0f);
    }
    // A soft lumpy smoke band along x.
    case Shape::SmokeBand:
        return clamp01(1.0f - std::fabs(y) * 1.8f) * clamp01((1.0f - std::fabs(x)) * 3.0f) * (0.5f + 0.5f * lumps(x, y, seed));
    // An elongated glow with a hot core: bolt bodies and heads.
    case Shape::Bolt: {
        const float e = std::sqrt(x * x + y * y * 9.0f);
        return clamp01(std::pow(clamp01(1.0f - e), 1.5f) + clamp01(1.0f - e * 3.0f));
    }
    // A crown of droplets thrown out from a centre: the blood splash.
    case Shape::SplashBurst: {
        const float spikes = std::pow(std::fabs(std::cos(angle * 3.5f + float(seed))), 6.0f);
        const float edge = 0.35f + 0.5f * spikes;
        return clamp01((edge - r) * 8.0f) * (0.7f + 0.3f * lumps(x, y, seed));
    }
    case Shape::Splat: {
        const float edge = 0.5f + 0.2f * std::sin(angle * 9.0f + float(seed)) * std::cos(angle * 4.0f - float(seed));
        const float blot = clamp01((edge - r) * 12.0f);
        float dots = 0.0f;
        for (int i = 0; i < 5; ++i) {
            const float t = float(i * 2 + seed) * 1.3f;
            const float cx = 0.75f * std::cos(t), cy = 0.75f * std::sin(t);
            dots = std::max(dots, clamp01((0.1f - std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy))) * 30.0f));
        }
        return std::max(blot, dots);
    }
    }
    return 0.0f;
}

// A white sheet of `grid` x `grid` cells of `cell` pixels, shapes row by row.
std::vector<uint8_t> sheet(const std::vector<Shape>& shapes, int grid, int cell) {
    const int side = grid * cell;
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (int py = 0; py < side; ++py) {
        for (int px = 0; px < side; ++px) {
            const int index = (py / cell) * grid + px / cell;
            const Shape shape = index < int(shapes.size()) ? shapes[size_t(index)] : Shape::None;
            const float x = (float(px % cell) + 0.5f) / float(cell) * 2.0f - 1.0f;
            const float y = (float(py % cell) + 0.5f) / float(cell) * 2.0f - 1.0f;
            uint8_t* p = &rgba[(size_t(py) * side + px) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(clamp01(alphaOf(shape, x, y, index)) * 255.0f));
        }
    }
    return rgba;
}

// A single picture of `w` x `h` whose pixels `f(x, y, rgba)` fills (x, y in -1 .. 1).
template <class F>
std::vector<uint8_t> picture(int w, int h, F&& f) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            float c[4] = {1.0f, 1.0f, 1.0f, 0.0f};
            f((float(px) + 0.5f) / float(w) * 2.0f - 1.0f, (float(py) + 0.5f) / float(h) * 2.0f - 1.0f, c);
            for (int i = 0; i < 4; ++i) rgba[(size_t(py) * w + px) * 4 + size_t(i)] = uint8_t(std::lround(clamp01(c[i]) * 255.0f));
        }
    }
    return rgba;
}

// A white shape in alpha as a single picture.
std::vector<uint8_t> shapePicture(Shape shape, int side, int seed = 0) {
    return picture(side, side, [&](float x, float y, float* c) { c[3] = alphaOf(shape, x, y, seed); });
}

// The revive column's stand-in: grey bands around it (so its turn shows),
// brighter and more opaque in the bands, fading out towards the top.
std::vector<uint8_t> columnBands(int side) {
    constexpr int kBands = 8;
    return picture(side, side, [](float x, float y, float* c) {
        const float u = (x + 1.0f) * 0.5f, v = (y + 1.0f) * 0.5f;
        const float band = 0.5f + 0.5f * std::sin(u * 2.0f * kPi * kBands);
        c[0] = c[1] = c[2] = 0.45f + 0.5f * band;
        c[3] = (0.25f + 0.75f * band) * v;
    });
}

// Hue 0 .. 1 to RGB at full saturation.
void hueColour(float h, float* c) {
    for (int i = 0; i < 3; ++i) {
        const float k = std::fmod(5.0f - 2.0f * float(i) + h * 6.0f, 6.0f);
        c[i] = 1.0f - clamp01(std::min(k, 4.0f - k));
    }
}

bool write(const std::string& folder, const char* name, const std::vector<uint8_t>& rgba, int w, int h) {
    return keld::tools::writePicturePng(folder + name + ".png", rgba.data(), w, h);
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = keld::tools::pictureToolFolder(argc, argv);
    if (!out) return 2;
    const std::string folder = out;
    using S = Shape;
    const std::vector<Shape> single = {S::Puff,  S::Puff,   S::Puff,      S::Glow,      S::Spark,     S::Flare,
                                       S::Flare, S::RoundGlow, S::Dust,   S::Streak,    S::Ring,      S::RisingPuff,
                                       S::FlashLine, S::Debris, S::Star,  S::None};
    const std::vector<Shape> explosion = {S::Fireball, S::Billow, S::Chunk,  S::Glow,   S::HotDot, S::Plume,
                                          S::SoilPlume, S::Wisp,  S::Ray,    S::Flare,  S::Streak, S::TubeBand,
                                          S::RimDisc,  S::Disc,   S::RoundGlow, S::Ring};
    const std::vector<Shape> mixed = {S::Glow,   S::RoundGlow, S::Spark, S::Flare, S::Ring,   S::Ring,
                                      S::Glow,   S::Star,      S::Streak, S::FlashLine, S::Streak, S::Glow,
                                      S::Debris, S::Debris,    S::Dust,  S::Puff};
    // Cells 4 and 7 serve several kinds (snow, motes, dust; wind streaks
    // stretch 4, embers glow in 7): soft round dots; 5 and 6 flakes.
    const std::vector<Shape> environment = {S::Rain,  S::Splash, S::None, S::None, S::RoundGlow, S::Flake,
                                            S::Flake, S::HotDot, S::None, S::Leaf, S::Leaf,      S::Leaf,
                                            S::None,  S::None,   S::None, S::None};
    const std::vector<Shape> sun = {S::Halo, S::Flare, S::Glare, S::Star};
    const std::vector<Shape> lightning = {S::HotDot, S::Glow, S::Beam, S::Spark};
    // Drop 0, splat 1, splashes 2-5, more splats 6-8.
    const std::vector<Shape> blood = {S::Drop,        S::Splat,       S::SplashBurst, S::SplashBurst, S::SplashBurst,
                                      S::SplashBurst, S::Splat,       S::Splat,       S::Splat};
    // Tracer 0, beam 1, arcs 2-3, flash tongues 4-6, flash glow 7, smoke
    // streak 8, smoke puff 9, fading beam 10, bolt head 11, slow beam 12,
    // bolt body 13, orb 14.
    const std::vector<Shape> shooting = {S::Streak,      S::Beam,       S::Arc,       S::Arc,
                                         S::FlashTongue, S::FlashTongue, S::FlashTongue, S::Glow,
                                         S::SmokeBand,   S::Puff,       S::Beam,      S::Bolt,
                                         S::Beam,        S::Bolt,       S::RoundGlow, S::None};
    // Cells 4, 5, 13 and 14 are drawn by AuraCells.h.
    const std::vector<Shape> aura = {S::Glow,  S::RoundGlow, S::Spark, S::Glow, S::None, S::None,
                                     S::Plume, S::Star,      S::Streak, S::Wisp, S::Halo, S::Ring,
                                     S::Ring,  S::None,      S::None,   S::Flare};
    std::vector<uint8_t> auraSheet = sheet(aura, 4, 128);
    aura_cells::drawOwnCells(auraSheet, 4, 128);
    // Smoke puffs 0-2, then the mixed cells.
    std::vector<Shape> projectile = mixed;
    projectile[0] = projectile[1] = projectile[2] = S::Puff;

    bool ok = write(folder, "singleParticles", sheet(single, 4, 128), 512, 512);
    ok = write(folder, "explosionParticles", sheet(explosion, 4, 128), 512, 512) && ok;
    ok = write(folder, "auraParticles", auraSheet, 512, 512) && ok;
    // Drawn at 64 x 64 a cell.
    ok = write(folder, "shootingParticles", sheet(shooting, 4, 64), 256, 256) && ok;
    ok = write(folder, "projectileParticles", sheet(projectile, 4, 128), 512, 512) && ok;
    ok = write(folder, "environmentParticles", sheet(environment, 4, 128), 512, 512) && ok;
    ok = write(folder, "sunParticles", sheet(sun, 2, 128), 256, 256) && ok;
    ok = write(folder, "lightningParticles", sheet(lightning, 2, 32), 64, 64) && ok;
    // Drawn at 170 x 170 a cell.
    ok = write(folder, "bloodParticles", sheet(blood, 3, 170), 510, 510) && ok;
    ok = write(folder, "plasmaSphereBW", columnBands(128), 128, 128) && ok;

    // Single images.
    ok = write(folder, "Flame", picture(128, 128, [](float x, float y, float* c) { c[3] = alphaOf(S::Plume, x, y, 0); }),
               128, 128) && ok;
    ok = write(folder, "sunHalo", shapePicture(S::Halo, 256), 256, 256) && ok;
    ok = write(folder, "gradient_radial", picture(128, 128, [](float x, float y, float* c) {
                   c[3] = clamp01(1.0f - std::sqrt(x * x + y * y));
               }), 128, 128) && ok;
    // Sprites.
    ok = write(folder, "spark_ember", shapePicture(S::HotDot, 64), 64, 64) && ok;
    // A soft glow over its whole width, 512 units at its natural size: a
    // torch's bloom is drawn at a fraction of it.
    ok = write(folder, "lightbloom", picture(512, 512, [](float x, float y, float* c) {
                   c[3] = std::pow(clamp01(1.0f - std::sqrt(x * x + y * y)), 1.5f);
               }), 512, 512) && ok;
    ok = write(folder, "rainbow_ring", picture(256, 256, [](float x, float y, float* c) {
                   const float r = std::sqrt(x * x + y * y);
                   hueColour(clamp01((r - 0.6f) / 0.3f), c);
                   c[3] = clamp01(1.0f - std::fabs(r - 0.75f) * 7.0f) * 0.8f;
               }), 256, 256) && ok;
    ok = write(folder, "reticle", picture(128, 128, [](float x, float y, float* c) {
                   const float r = std::sqrt(x * x + y * y);
                   const float ring = clamp01(1.0f - std::fabs(r - 0.8f) * 25.0f);
                   const float ticks = (std::fabs(x) < 0.04f || std::fabs(y) < 0.04f) && r > 0.35f && r < 0.95f ? 1.0f : 0.0f;
                   c[3] = std::max(ring, ticks);
               }), 128, 128) && ok;
    ok = write(folder, "disarm", picture(128, 128, [](float x, float y, float* c) {
                   const float r = std::sqrt(x * x + y * y);
                   const float ring = clamp01(1.0f - std::fabs(r - 0.8f) * 14.0f);
                   const float bar = clamp01(1.0f - std::fabs(x - y) * 8.0f) * (r < 0.8f ? 1.0f : 0.0f);
                   c[3] = std::max(ring, bar);
               }), 128, 128) && ok;
    ok = write(folder, "hero_glow2", picture(128, 128, [](float x, float y, float* c) {
                   const float r = std::sqrt(x * x + y * y);
                   c[3] = std::pow(clamp01(1.0f - r), 1.5f) * 0.9f;
               }), 128, 128) && ok;
    ok = write(folder, "slash1", picture(256, 128, [](float x, float y, float* c) {
                   // A crescent: the band between two offset circles, thinning at its tips.
                   const float outer = std::sqrt(x * x + (y - 0.9f) * (y - 0.9f) * 0.25f);
                   const float inner = std::sqrt(x * x + (y - 1.3f) * (y - 1.3f) * 0.25f);
                   c[3] = clamp01((1.0f - outer) * 8.0f) * clamp01((inner - 0.95f) * 8.0f) * clamp01(1.0f - std::fabs(x));
               }), 256, 128) && ok;
    // The effects gallery's ground: mid grey with a faint grid every tile.
    ok = write(folder, "effects_gallery_ground", picture(64, 64, [](float x, float y, float* c) {
                   const bool line = std::fabs(x) > 0.96f || std::fabs(y) > 0.96f;
                   c[0] = c[1] = c[2] = line ? 0.42f : 0.5f;
                   c[3] = 1.0f;
               }), 64, 64) && ok;
    return ok ? 0 : 1;
}
