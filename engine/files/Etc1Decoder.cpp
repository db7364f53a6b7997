#include "engine/files/Etc1Decoder.h"

#include <algorithm>
#include <new>

namespace keld {

namespace {

constexpr std::int64_t kEtc1DecoderMaxDecodedBytes = std::int64_t(1) << 30;

// Intensity modifiers per table codeword, for pixel index values 0 and 1;
// values 2 and 3 are their negatives.
constexpr int kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

int expand4(int v) { return (v << 4) | v; }
int expand5(int v) { return (v << 3) | (v >> 2); }

void decodeBlock(const std::uint8_t* block, std::uint8_t out[16][3]) {
    const std::uint32_t high = (std::uint32_t(block[0]) << 24) | (std::uint32_t(block[1]) << 16) |
                               (std::uint32_t(block[2]) << 8) | block[3];
    const std::uint32_t low = (std::uint32_t(block[4]) << 24) | (std::uint32_t(block[5]) << 16) |
                              (std::uint32_t(block[6]) << 8) | block[7];
    const bool differential = (high >> 1) & 1;
    const bool flip = high & 1;
    int base[2][3];
    for (int c = 0; c < 3; ++c) {
        const int shift = 24 - 8 * c;  // R in bits 63..56, G 55..48, B 47..40
        if (differential) {
            const int first = int(high >> (shift + 3)) & 31;
            int delta = int(high >> shift) & 7;
            if (delta >= 4) delta -= 8;
            // A second colour outside 5 bits is not a valid ETC1 block; keep it in range.
            const int second = std::clamp(first + delta, 0, 31);
            base[0][c] = expand5(first);
            base[1][c] = expand5(second);
        } else {
            base[0][c] = expand4(int(high >> (shift + 4)) & 15);
            base[1][c] = expand4(int(high >> shift) & 15);
        }
    }
    const int table[2] = {int(high >> 5) & 7, int(high >> 2) & 7};
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const int i = x * 4 + y;  // pixel indices run down the columns
            const int value = int(((low >> (16 + i)) & 1) << 1 | ((low >> i) & 1));
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int magnitude = kModifiers[table[sub]][value & 1];
            const int modifier = (value & 2) ? -magnitude : magnitude;
            for (int c = 0; c < 3; ++c) out[y * 4 + x][c] = std::uint8_t(std::clamp(base[sub][c] + modifier, 0, 255));
        }
    }
}

}  // namespace

std::int64_t etc1LevelSize(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return -1;
    return ((std::int64_t(width) + 3) / 4) * ((std::int64_t(height) + 3) / 4) * 8;
}

std::vector<std::uint8_t> decodeEtc1(const std::uint8_t* blocks, std::int64_t size, std::int32_t width,
                                     std::int32_t height) {
    const std::int64_t needed = etc1LevelSize(width, height);
    if (needed < 0 || !blocks || size < needed || std::int64_t(width) * height * 4 > kEtc1DecoderMaxDecodedBytes) return {};
    std::vector<std::uint8_t> rgba;
    try {
        rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    } catch (const std::bad_alloc&) {
        return {};
    }
    const std::int32_t blocksX = (width + 3) / 4;
    const std::int32_t blocksY = (height + 3) / 4;
    std::uint8_t pixels[16][3];
    for (std::int32_t by = 0; by < blocksY; ++by) {
        for (std::int32_t bx = 0; bx < blocksX; ++bx) {
            decodeBlock(blocks + (std::size_t(by) * blocksX + bx) * 8, pixels);
            for (int y = 0; y < 4 && by * 4 + y < height; ++y) {
                for (int x = 0; x < 4 && bx * 4 + x < width; ++x) {
                    std::uint8_t* out = rgba.data() + (std::size_t(by * 4 + y) * width + bx * 4 + x) * 4;
                    out[0] = pixels[y * 4 + x][0];
                    out[1] = pixels[y * 4 + x][1];
                    out[2] = pixels[y * 4 + x][2];
                    out[3] = 255;
                }
            }
        }
    }
    return rgba;
}

}  // namespace keld
