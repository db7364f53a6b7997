#include "engine/resources/font/GlyphPacker.h"

#include <algorithm>

namespace keld {

int32_t atlasMargin(float screenPixelScale) {
    if (!(screenPixelScale > 0.0f)) return 0;
    return int32_t(std::min(screenPixelScale, 4.0f));
}

GlyphPacker::GlyphPacker(int32_t width, int32_t margin) : margin(margin), width(width) { reset(); }

void GlyphPacker::reset() {
    x = y = bottom = margin;
    rowHeight = 0;
}

void GlyphPacker::place(int32_t w, int32_t h, int32_t& outX, int32_t& outY) {
    if (x + w + 2 * margin >= width) {
        x = margin;
        y += rowHeight + 2 * margin;
        rowHeight = 0;
    }
    rowHeight = std::max(rowHeight, h);
    outX = x;
    outY = y;
    x += w + 2 * margin;
    bottom = y + rowHeight + 2 * margin + 1;
}

bool GlyphPacker::tryPlace(int32_t w, int32_t h, int32_t maxHeight, int32_t& outX, int32_t& outY) {
    if (w + 2 * margin > width) return false;
    GlyphPacker next = *this;
    next.place(w, h, outX, outY);
    if (next.bottom > maxHeight) return false;
    *this = next;
    return true;
}

namespace {

// The bottom of packing every glyph at a width; stops once past `limit`, so
// huge sets never overflow.
int32_t packedBottom(std::span<const GlyphSize> glyphs, int32_t width, int32_t margin, int32_t limit) {
    GlyphPacker packer(width, margin);
    int32_t x = 0, y = 0;
    for (const GlyphSize& g : glyphs) {
        packer.place(g.width, g.rows, x, y);
        if (packer.bottom > limit) break;
    }
    return packer.bottom;
}

}  // namespace

int32_t chooseAtlasWidth(std::span<const GlyphSize> glyphs, int32_t margin, int32_t maxTextureSize) {
    int32_t width = std::min(2048, std::max(maxTextureSize, 1));
    if (maxTextureSize < 4096 || packedBottom(glyphs, width, margin, 4096) <= 4096) return width;
    width = 4096;
    if (maxTextureSize >= 8192 && packedBottom(glyphs, width, margin, 8192) > 8192) width = 8192;
    return width;
}

}  // namespace keld
