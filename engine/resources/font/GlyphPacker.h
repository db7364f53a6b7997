#pragma once
// The shelf packer of glyph atlases. Glyphs go left to right in rows with a
// margin ring around each: margin pixels from the row start, 2 × margin apart
// from each other and from the row above.
#include <cstdint>
#include <span>

namespace keld {

// The margin of atlases at a screen pixel scale: the integer part of min(scale, 4).
int32_t atlasMargin(float screenPixelScale);

struct GlyphPacker {
    int32_t margin = 0;
    int32_t rowHeight = 0;
    // The top-left pixel of the next glyph.
    int32_t x = 0, y = 0;
    int32_t width = 0;
    // The pixel height the atlas needs so far.
    int32_t bottom = 0;

    GlyphPacker() = default;
    GlyphPacker(int32_t width, int32_t margin);

    // Back to the start: x = y = bottom = margin, no row.
    void reset();

    // Places a w × h bitmap: a new row when x + w + 2 × margin reaches the
    // width. Returns the bitmap's top-left pixel in outX, outY.
    void place(int32_t w, int32_t h, int32_t& outX, int32_t& outY);

    // Places it only when the glyph with its ring fits the width and the atlas
    // stays within maxHeight; false, and nothing changed, otherwise.
    bool tryPlace(int32_t w, int32_t h, int32_t maxHeight, int32_t& outX, int32_t& outY);
};

struct GlyphSize {
    int32_t width = 0, rows = 0;
};

// The static build's width: 2048, or 4096 when packing at 2048 ends past 4096,
// or 8192 when packing at 4096 still ends past 8192. No width above the
// maximum texture size is chosen.
int32_t chooseAtlasWidth(std::span<const GlyphSize> glyphs, int32_t margin, int32_t maxTextureSize);

}  // namespace keld
