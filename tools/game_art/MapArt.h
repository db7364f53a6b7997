#pragma once
// The world map's stand-in pictures, as uncompressed PVR (version 3,
// RGBA8888, one level, the bottom row first as textures upload them):
//   "pvrc_realistic_map2.pvr"  a painted land of coloured regions in a sea,
//                              sandy coasts and roads between the regions;
//   "pvrc_clouds1..3.pvr"      soft white clouds of three shapes on clear;
//   "pvrc_cloud_border.pvr"    clear in the middle, thick cloud towards the
//                              edges (it is stretched over the whole map).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace keld::gameart {

struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    RgbaPicture(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

namespace mapart {

inline void putWord(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

inline uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// A repeatable hash of a lattice point in [0, 1).
inline float hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0x1000000);
}

// Smooth value noise over a lattice of `cell` pixels.
inline float noise(float x, float y, float cell, int seed) {
    const float fx = x / cell, fy = y / cell;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float tx = fx - float(ix), ty = fy - float(iy);
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed);
    const float c = hash(ix, iy + 1, seed), d = hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

inline float fractal(float x, float y, float cell, int seed) {
    return 0.5f * noise(x, y, cell, seed) + 0.3f * noise(x, y, cell * 0.5f, seed + 1) +
           0.2f * noise(x, y, cell * 0.25f, seed + 2);
}

inline float distanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
    const float vx = bx - ax, vy = by - ay;
    const float length2 = vx * vx + vy * vy;
    const float t = length2 > 0 ? std::clamp(((px - ax) * vx + (py - ay) * vy) / length2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - ax - vx * t, py - ay - vy * t);
}

}  // namespace mapart

// The bytes of a version 3 PVR file of the picture.
inline std::vector<uint8_t> pvrBytes(const RgbaPicture& picture) {
    std::vector<uint8_t> out;
    out.reserve(52 + picture.rgba.size());
    mapart::putWord(out, 0x03525650);  // "PVR" 3
    mapart::putWord(out, 0);           // flags
    for (char channel : {'r', 'g', 'b', 'a'}) out.push_back(uint8_t(channel));
    for (int i = 0; i < 4; ++i) out.push_back(8);
    mapart::putWord(out, 0);  // linear colour space
    mapart::putWord(out, 0);  // unsigned normalised bytes
    mapart::putWord(out, uint32_t(picture.height));
    mapart::putWord(out, uint32_t(picture.width));
    mapart::putWord(out, 1);  // depth
    mapart::putWord(out, 1);  // surfaces
    mapart::putWord(out, 1);  // faces
    mapart::putWord(out, 1);  // levels
    mapart::putWord(out, 0);  // no meta data
    const size_t row = size_t(picture.width) * 4;
    for (int y = picture.height - 1; y >= 0; --y) {
        const auto first = picture.rgba.begin() + std::ptrdiff_t(size_t(y) * row);
        out.insert(out.end(), first, first + std::ptrdiff_t(row));
    }
    return out;
}

inline bool writePvrFile(const std::string& path, const RgbaPicture& picture) {
    const std::vector<uint8_t> bytes = pvrBytes(picture);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr;
    if (file) {
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        ok = std::fclose(file) == 0 && ok;
    }
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

constexpr int kMapArtWidth = 640;
constexpr int kMapArtHeight = 448;

// Regions around 24 seats on a jittered grid, each in a land colour of its
// own; the land's outline from noise, fading to shallows and deep sea.
inline RgbaPicture makeRealisticMap() {
    using namespace mapart;
    RgbaPicture map(kMapArtWidth, kMapArtHeight);
    constexpr int kColumns = 6, kRows = 4;
    struct Seat {
        float x, y;
        float colour[3];
    };
    const float landColours[][3] = {{0.42f, 0.58f, 0.30f}, {0.55f, 0.62f, 0.34f}, {0.66f, 0.60f, 0.38f},
                                    {0.36f, 0.50f, 0.28f}, {0.58f, 0.52f, 0.36f}, {0.48f, 0.56f, 0.40f},
                                    {0.70f, 0.66f, 0.46f}, {0.40f, 0.46f, 0.32f}};
    std::vector<Seat> seats;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            Seat s{};
            s.x = (float(c) + 0.25f + 0.5f * hash(c, r, 11)) * float(kMapArtWidth) / kColumns;
            s.y = (float(r) + 0.25f + 0.5f * hash(c, r, 12)) * float(kMapArtHeight) / kRows;
            const float* base = landColours[(c * 3 + r * 5) % 8];
            const float shade = 0.9f + 0.2f * hash(c, r, 13);
            for (int i = 0; i < 3; ++i) s.colour[i] = base[i] * shade;
            seats.push_back(s);
        }
    }
    const float cx = kMapArtWidth * 0.5f, cy = kMapArtHeight * 0.5f;
    for (int y = 0; y < kMapArtHeight; ++y) {
        for (int x = 0; x < kMapArtWidth; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            // Land where the noise beats the distance from the middle.
            const float ex = (fx - cx) / (kMapArtWidth * 0.47f), ey = (fy - cy) / (kMapArtHeight * 0.45f);
            const float land = fractal(fx, fy, 96.0f, 3) * 0.7f + 0.55f - std::sqrt(ex * ex + ey * ey) * 0.75f;
            float c[3];
            if (land < 0.0f) {
                const float depth = std::clamp(-land * 4.0f, 0.0f, 1.0f);
                c[0] = 0.30f - 0.18f * depth, c[1] = 0.55f - 0.22f * depth, c[2] = 0.68f - 0.16f * depth;
            } else {
                // The two nearest seats: the region and its border.
                float first = 1e9f, second = 1e9f;
                int nearest = 0;
                for (size_t i = 0; i < seats.size(); ++i) {
                    const float d = std::hypot(fx - seats[i].x, fy - seats[i].y);
                    if (d < first) {
                        second = first;
                        first = d;
                        nearest = int(i);
                    } else if (d < second) {
                        second = d;
                    }
                }
                const float grain = 0.92f + 0.16f * fractal(fx, fy, 12.0f, 7);
                for (int i = 0; i < 3; ++i) c[i] = seats[size_t(nearest)].colour[i] * grain;
                if (second - first < 1.6f) {
                    for (float& v : c) v *= 0.72f;
                }
                if (land < 0.035f) {
                    // Sand along the coast.
                    c[0] = 0.86f, c[1] = 0.80f, c[2] = 0.60f;
                }
            }
            uint8_t* p = map.at(x, y);
            p[0] = toByte(c[0]), p[1] = toByte(c[1]), p[2] = toByte(c[2]), p[3] = 255;
        }
    }
    // Roads from each seat to its right and lower neighbours, over land only.
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const Seat& a = seats[size_t(r * kColumns + c)];
            for (const auto& step : {std::pair<int, int>{1, 0}, std::pair<int, int>{0, 1}}) {
                const int nc = c + step.first, nr = r + step.second;
                if (nc >= kColumns || nr >= kRows) continue;
                const Seat& b = seats[size_t(nr * kColumns + nc)];
                const int x0 = int(std::min(a.x, b.x)) - 3, x1 = int(std::max(a.x, b.x)) + 3;
                const int y0 = int(std::min(a.y, b.y)) - 3, y1 = int(std::max(a.y, b.y)) + 3;
                for (int y = std::max(y0, 0); y <= std::min(y1, kMapArtHeight - 1); ++y) {
                    for (int x = std::max(x0, 0); x <= std::min(x1, kMapArtWidth - 1); ++x) {
                        const float d = distanceToSegment(x + 0.5f, y + 0.5f, a.x, a.y, b.x, b.y);
                        uint8_t* p = map.at(x, y);
                        const bool sea = p[2] > p[0] + 40;
                        if (d > 1.4f || sea) continue;
                        p[0] = toByte(0.52f), p[1] = toByte(0.40f), p[2] = toByte(0.26f);
                    }
                }
            }
        }
    }
    return map;
}

// Large: the map draws its clouds at a fifth to a third of this.
constexpr int kCloudArtWidth = 512;
constexpr int kCloudArtHeight = 256;

// A cloud of puffs: white, its alpha soft at the rim and ragged by noise.
inline RgbaPicture makeCloud(int shape) {
    using namespace mapart;
    RgbaPicture cloud(kCloudArtWidth, kCloudArtHeight);
    const int puffs = 5 + shape * 2;
    for (int y = 0; y < kCloudArtHeight; ++y) {
        for (int x = 0; x < kCloudArtWidth; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            float density = 0.0f;
            for (int i = 0; i < puffs; ++i) {
                const float px = kCloudArtWidth * (0.2f + 0.6f * hash(i, shape, 21));
                const float py = kCloudArtHeight * (0.35f + 0.3f * hash(i, shape, 22));
                const float radius = kCloudArtHeight * (0.18f + 0.14f * hash(i, shape, 23));
                const float d = std::hypot(fx - px, (fy - py) * 1.3f) / radius;
                density = std::max(density, 1.0f - d);
            }
            const float ragged = density * 1.6f - 0.25f * fractal(fx, fy, 48.0f, 30 + shape);
            uint8_t* p = cloud.at(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = toByte(std::clamp(ragged, 0.0f, 1.0f) * 0.95f);
        }
    }
    return cloud;
}

constexpr int kCloudBorderSide = 256;

// Clear inside an inner rounded rectangle, thick cloud beyond it.
inline RgbaPicture makeCloudBorder() {
    using namespace mapart;
    RgbaPicture border(kCloudBorderSide, kCloudBorderSide);
    const float half = kCloudBorderSide * 0.5f;
    for (int y = 0; y < kCloudBorderSide; ++y) {
        for (int x = 0; x < kCloudBorderSide; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float ex = std::fabs(fx - half) / half, ey = std::fabs(fy - half) / half;
            // A squircle: 0 in the middle, 1 at the edge.
            const float edge = std::pow(std::pow(ex, 6.0f) + std::pow(ey, 6.0f), 1.0f / 6.0f);
            const float fog = (edge - 0.78f) / 0.16f + 0.35f * (fractal(fx, fy, 20.0f, 41) - 0.5f);
            uint8_t* p = border.at(x, y);
            p[0] = p[1] = p[2] = 250;
            p[3] = toByte(std::clamp(fog, 0.0f, 1.0f));
        }
    }
    return border;
}

// Every map picture into the folder (with its trailing "/").
inline bool writeMapArt(const std::string& folder) {
    if (!writePvrFile(folder + "pvrc_realistic_map2.pvr", makeRealisticMap())) return false;
    for (int shape = 0; shape < 3; ++shape) {
        if (!writePvrFile(folder + "pvrc_clouds" + std::to_string(shape + 1) + ".pvr", makeCloud(shape))) return false;
    }
    return writePvrFile(folder + "pvrc_cloud_border.pvr", makeCloudBorder());
}

}  // namespace keld::gameart
