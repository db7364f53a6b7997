#include "engine/resources/font/AtlasBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace keld {

void AtlasBitmap::clear() {
    width = height = 0;
    pixels.clear();
    pixels.shrink_to_fit();
}

namespace {

// Bytes a row of `width` pixels takes in a pixel mode; 0 for modes we do not read.
int64_t rowBytes(const FT_Bitmap& b) {
    const int64_t w = b.width;
    switch (b.pixel_mode) {
        case FT_PIXEL_MODE_MONO: return (w + 7) / 8;
        case FT_PIXEL_MODE_GRAY2: return (w + 3) / 4;
        case FT_PIXEL_MODE_GRAY4: return (w + 1) / 2;
        case FT_PIXEL_MODE_GRAY: return w;
        case FT_PIXEL_MODE_BGRA: return w * 4;
        default: return 0;
    }
}

uint8_t coverage(const FT_Bitmap& b, const uint8_t* row, int32_t column) {
    switch (b.pixel_mode) {
        case FT_PIXEL_MODE_MONO: return (row[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
        case FT_PIXEL_MODE_GRAY2: return uint8_t(((row[column >> 2] >> (6 - 2 * (column & 3))) & 3) * 85);
        case FT_PIXEL_MODE_GRAY4: return uint8_t(((row[column >> 1] >> (4 - 4 * (column & 1))) & 15) * 17);
        case FT_PIXEL_MODE_BGRA: return row[column * 4 + 3];
        default: {
            const int levels = b.num_grays;
            if (levels == 256 || levels < 2) return row[column];
            return uint8_t(std::min(255, row[column] * 255 / (levels - 1)));
        }
    }
}

}  // namespace

int32_t copyGlyphBitmap(const FT_Bitmap& bitmap, AtlasBitmap& atlas, int32_t x, int32_t y, int32_t maxWidth,
                        int32_t maxRows) {
    const int64_t needed = rowBytes(bitmap);
    const int64_t pitch = bitmap.pitch;
    if (!bitmap.buffer || needed == 0 || std::llabs(pitch) < needed || x < 0 || y < 0) return 0;
    const int32_t columns = int32_t(std::min<int64_t>({int64_t(bitmap.width), maxWidth, int64_t(atlas.width) - x}));
    const int32_t rows = int32_t(std::min<int64_t>({int64_t(bitmap.rows), maxRows, int64_t(atlas.height) - y}));
    if (columns <= 0 || rows <= 0 || atlas.pixels.size() < size_t(atlas.width) * size_t(atlas.height)) return 0;
    // With a negative pitch the buffer starts with the bottom row.
    const uint8_t* top = bitmap.buffer + (pitch < 0 ? -pitch * (int64_t(bitmap.rows) - 1) : 0);
    const bool plainBytes = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* source = top + pitch * r;
        uint8_t* target = atlas.pixels.data() + size_t(y + r) * size_t(atlas.width) + size_t(x);
        if (plainBytes) {
            std::memcpy(target, source, size_t(columns));
        } else {
            for (int32_t c = 0; c < columns; ++c) target[c] = coverage(bitmap, source, c);
        }
    }
    return columns * rows;
}

}  // namespace keld
