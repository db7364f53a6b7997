#include "engine/files/PvrtcDecoder.h"

#include <algorithm>
#include <new>

namespace keld {

namespace {

constexpr std::int64_t kPvrtcDecoderMaxDecodedBytes = std::int64_t(1) << 30;
constexpr std::int32_t kPvrtcDecoderMaxSide = 1 << 15;

// Colour channels in 5 bits, alpha in 4.
struct Colour {
    int r, g, b, a;
};

int widen4(int v) { return (v << 1) | (v >> 3); }
int widen3(int v) { return (v << 2) | (v >> 1); }

Colour colourA(std::uint32_t word) {
    const int v = int(word & 0xFFFF);
    if (v & 0x8000) return {(v >> 10) & 31, (v >> 5) & 31, widen4((v >> 1) & 15), 15};
    return {widen4((v >> 8) & 15), widen4((v >> 4) & 15), widen3((v >> 1) & 7), ((v >> 12) & 7) << 1};
}

Colour colourB(std::uint32_t word) {
    const int v = int(word >> 16);
    if (v & 0x8000) return {(v >> 10) & 31, (v >> 5) & 31, v & 31, 15};
    return {widen4((v >> 8) & 15), widen4((v >> 4) & 15), widen4(v & 15), ((v >> 12) & 7) << 1};
}

// Position of block (x, y) in the Morton-ordered grid: y takes the even bits,
// x the odd ones, and the larger side's remaining bits go on top.
std::uint32_t blockAddress(std::uint32_t x, std::uint32_t y, std::uint32_t blocksX, std::uint32_t blocksY) {
    const std::uint32_t shorter = std::min(blocksX, blocksY);
    std::uint32_t address = 0;
    int shift = 0;
    int bits = 0;
    for (std::uint32_t bit = 1; bit < shorter; bit <<= 1, ++bits) {
        if (y & bit) address |= 1u << shift;
        if (x & bit) address |= 1u << (shift + 1);
        shift += 2;
    }
    const std::uint32_t rest = (blocksX > blocksY ? x : y) >> bits;
    return address | (rest << shift);
}

bool powerOfTwo(std::int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Modulation kinds of a pixel in 2-bit interpolated mode.
enum : std::uint8_t { kStored = 0, kBoth = 1, kHorizontal = 2, kVertical = 3 };

constexpr int kWeights[4] = {0, 3, 5, 8};
constexpr int kPunchWeights[4] = {0, 4, 4, 8};

}  // namespace

std::int64_t pvrtcLevelSize(std::int32_t width, std::int32_t height, bool twoBitMode) {
    if (width <= 0 || height <= 0) return -1;
    if (twoBitMode) return std::int64_t(std::max(width, 16)) * std::max(height, 8) * 2 / 8;
    return std::int64_t(std::max(width, 8)) * std::max(height, 8) * 4 / 8;
}

std::vector<std::uint8_t> decodePvrtc(const std::uint8_t* blocks, std::int64_t size, std::int32_t width,
                                      std::int32_t height, bool twoBitMode) {
    if (!blocks || width <= 0 || height <= 0 || width > kPvrtcDecoderMaxSide || height > kPvrtcDecoderMaxSide) return {};
    const std::int32_t blockW = twoBitMode ? 8 : 4;
    const std::int32_t blockH = 4;
    const std::int32_t paddedW = std::max(width, twoBitMode ? 16 : 8);
    const std::int32_t paddedH = std::max(height, 8);
    if (!powerOfTwo(paddedW) || !powerOfTwo(paddedH)) return {};
    if (size < pvrtcLevelSize(width, height, twoBitMode)) return {};
    if (std::int64_t(width) * height * 4 > kPvrtcDecoderMaxDecodedBytes) return {};

    const std::int32_t blocksX = paddedW / blockW;
    const std::int32_t blocksY = paddedH / blockH;
    std::vector<Colour> a, b;
    std::vector<std::uint8_t> weight, punch, kind, rgba;
    try {
        a.resize(std::size_t(blocksX) * blocksY);
        b.resize(a.size());
        weight.resize(std::size_t(paddedW) * paddedH);
        punch.resize(weight.size());
        kind.resize(weight.size());
        rgba.resize(std::size_t(width) * height * 4);
    } catch (const std::bad_alloc&) {
        return {};
    }

    // Colours and modulation weights of every block.
    for (std::int32_t by = 0; by < blocksY; ++by) {
        for (std::int32_t bx = 0; bx < blocksX; ++bx) {
            const std::uint8_t* block = blocks + std::size_t(blockAddress(bx, by, blocksX, blocksY)) * 8;
            std::uint32_t modulation = std::uint32_t(block[0]) | (std::uint32_t(block[1]) << 8) |
                                       (std::uint32_t(block[2]) << 16) | (std::uint32_t(block[3]) << 24);
            const std::uint32_t colours = std::uint32_t(block[4]) | (std::uint32_t(block[5]) << 8) |
                                          (std::uint32_t(block[6]) << 16) | (std::uint32_t(block[7]) << 24);
            a[std::size_t(by) * blocksX + bx] = colourA(colours);
            b[std::size_t(by) * blocksX + bx] = colourB(colours);
            const bool modeBit = colours & 1;
            const auto at = [&](int x, int y) { return std::size_t(by * blockH + y) * paddedW + bx * blockW + x; };
            if (!twoBitMode) {
                for (int y = 0; y < 4; ++y) {
                    for (int x = 0; x < 4; ++x) {
                        const int value = int(modulation >> (2 * (y * 4 + x))) & 3;
                        weight[at(x, y)] = std::uint8_t(modeBit ? kPunchWeights[value] : kWeights[value]);
                        punch[at(x, y)] = modeBit && value == 2;
                    }
                }
            } else if (!modeBit) {
                // One bit per pixel: colour A or colour B.
                for (int y = 0; y < 4; ++y) {
                    for (int x = 0; x < 8; ++x) weight[at(x, y)] = ((modulation >> (y * 8 + x)) & 1) ? 8 : 0;
                }
            } else {
                // Two bits for every other pixel (checkerboard); the rest are
                // interpolated from their neighbours. Bit 0, and in the
                // one-direction modes bit 20, choose the mode and then take
                // the value of the bit above them.
                std::uint8_t unstored = kBoth;
                if (modulation & 1) {
                    unstored = (modulation & (1u << 20)) ? kVertical : kHorizontal;
                    modulation = (modulation & ~(1u << 20)) | ((modulation >> 1) & (1u << 20));
                }
                modulation = (modulation & ~1u) | ((modulation >> 1) & 1u);
                for (int y = 0; y < 4; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        if (((x ^ y) & 1) == 0) {
                            weight[at(x, y)] = std::uint8_t(kWeights[modulation & 3]);
                            modulation >>= 2;
                        } else {
                            kind[at(x, y)] = unstored;
                        }
                    }
                }
            }
        }
    }
    if (twoBitMode) {
        // Interpolated pixels read stored neighbours only (the checkerboard
        // is the same in every block), wrapping around the level's edges.
        for (std::int32_t y = 0; y < paddedH; ++y) {
            for (std::int32_t x = 0; x < paddedW; ++x) {
                const std::uint8_t k = kind[std::size_t(y) * paddedW + x];
                if (k == kStored) continue;
                const auto w = [&](std::int32_t px, std::int32_t py) {
                    px = (px + paddedW) % paddedW;
                    py = (py + paddedH) % paddedH;
                    return int(weight[std::size_t(py) * paddedW + px]);
                };
                const int horizontal = w(x - 1, y) + w(x + 1, y);
                const int vertical = w(x, y - 1) + w(x, y + 1);
                int value = 0;
                if (k == kBoth) {
                    value = (horizontal + vertical + 2) / 4;
                } else if (k == kHorizontal) {
                    value = (horizontal + 1) / 2;
                } else {
                    value = (vertical + 1) / 2;
                }
                weight[std::size_t(y) * paddedW + x] = std::uint8_t(value);
            }
        }
    }

    // Bilinear upscale of A and B from the block centres, then the blend.
    const int total = blockW * blockH;
    const auto to8 = [total](int sum, int maxValue) {
        return (sum * 255 + total * maxValue / 2) / (total * maxValue);
    };
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t py = y - blockH / 2 + paddedH;
        const std::int32_t by0 = (py / blockH) % blocksY;
        const std::int32_t by1 = (by0 + 1) % blocksY;
        const int fy = py % blockH;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int32_t px = x - blockW / 2 + paddedW;
            const std::int32_t bx0 = (px / blockW) % blocksX;
            const std::int32_t bx1 = (bx0 + 1) % blocksX;
            const int fx = px % blockW;
            const int wp = (blockW - fx) * (blockH - fy);
            const int wq = fx * (blockH - fy);
            const int wr = (blockW - fx) * fy;
            const int ws = fx * fy;
            const std::size_t p = std::size_t(by0) * blocksX + bx0;
            const std::size_t q = std::size_t(by0) * blocksX + bx1;
            const std::size_t r = std::size_t(by1) * blocksX + bx0;
            const std::size_t s = std::size_t(by1) * blocksX + bx1;
            const auto mix = [&](const std::vector<Colour>& c, int Colour::*channel) {
                return c[p].*channel * wp + c[q].*channel * wq + c[r].*channel * wr + c[s].*channel * ws;
            };
            const int ca[4] = {to8(mix(a, &Colour::r), 31), to8(mix(a, &Colour::g), 31), to8(mix(a, &Colour::b), 31),
                               to8(mix(a, &Colour::a), 15)};
            const int cb[4] = {to8(mix(b, &Colour::r), 31), to8(mix(b, &Colour::g), 31), to8(mix(b, &Colour::b), 31),
                               to8(mix(b, &Colour::a), 15)};
            const std::size_t at = std::size_t(y) * paddedW + x;
            const int m = weight[at];
            std::uint8_t* out = rgba.data() + (std::size_t(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) out[c] = std::uint8_t((ca[c] * (8 - m) + cb[c] * m + 4) >> 3);
            if (punch[at]) out[3] = 0;
        }
    }
    return rgba;
}

}  // namespace keld
