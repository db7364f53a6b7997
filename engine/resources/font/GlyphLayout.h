#pragma once
// What text layout reads from a glyph record. Metrics are in layout units at
// the size that owns the atlas; a font drawing from a larger size's atlas
// passes its scale (its size / the owner's size), and its own size never
// enters the values.
#include <cstdint>

#include "engine/resources/font/GlyphSet.h"

namespace keld {

// An outline glyph's quad, from the pen position on the baseline: the left
// edge's offset and the lower edge's height above the baseline, and its size.
struct GlyphQuad {
    float left = 0, bottom = 0, width = 0, height = 0;
};

GlyphQuad outlineGlyphQuad(const GlyphRecord& glyph, float scale);

// How far the pen moves after an outline glyph.
inline float outlineAdvance(const GlyphRecord& glyph, float scale) { return glyph.advance * scale; }

// How far the pen moves before the glyph for kerning against the previous
// character; only previous characters 32 to 127 have kerning.
float kerningOffset(const GlyphRecord& glyph, uint32_t previous, float scale);

// A bitmap glyph's advance factor: its own when 0 or more, else the font's
// lower-case, upper-case or other default by the character.
float bitmapWidthFactor(const GlyphRecord& glyph, uint32_t code, float lowercaseWidth, float uppercaseWidth,
                        float otherWidth);

}  // namespace keld
