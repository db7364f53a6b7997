#pragma once
// The pixels of a glyph atlas on the CPU, and the copy of a rendered glyph
// into them.
#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace keld {

// One 8-bit coverage value per pixel, width bytes per row, rows top down and
// no padding: what an alpha texture (pixel format code 2) uploads as it is.
struct AtlasBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    // Drops the pixels and the size.
    void clear();
};

// Copies a rendered glyph bitmap into the atlas with its top-left pixel at
// (x, y): at most maxWidth × maxRows pixels, and only what lies inside the
// atlas. Rows are read by the bitmap's pitch (a negative pitch stores the
// bottom row first) and its pixel mode: 1-bit mono, 2-, 4- and 8-bit gray
// (scaled to 0-255 by its number of grays) and the alpha of BGRA. Other modes,
// and rows shorter than the mode needs, copy nothing. The number of pixels
// written.
int32_t copyGlyphBitmap(const FT_Bitmap& bitmap, AtlasBitmap& atlas, int32_t x, int32_t y, int32_t maxWidth,
                        int32_t maxRows);

}  // namespace keld
