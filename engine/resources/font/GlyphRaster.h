#pragma once
// Measuring a glyph into its record and rendering it into its place in an
// atlas: the two steps both atlas builds take per glyph. Rendering repeats
// FreeType's work instead of keeping bitmaps, so a build holds no more than
// one byte per atlas pixel.
#include <cstdint>

#include "engine/resources/font/AtlasBitmap.h"
#include "engine/resources/font/FontFace.h"
#include "engine/resources/font/GlyphSet.h"

namespace keld {

// Renders the character with the face and fills its record (made when
// missing): present, metrics in layout units, kerning and the bitmap's pixel
// size. Null, with nothing changed, when the face has no usable glyph for it.
// The record's place in the atlas is the caller's to choose.
GlyphRecord* measureGlyph(FontFace& face, uint32_t code, FontGlyphSet& glyphs);

// Renders the glyph again and copies it into the atlas at the record's place,
// clipped to the size measuring found; then sets its texture rectangle.
void renderGlyph(FontFace& face, GlyphRecord& glyph, AtlasBitmap& atlas, int32_t margin);

// The texture rectangle of a placed glyph, margin ring included.
void setGlyphRectangle(GlyphRecord& glyph, int32_t margin, int32_t atlasWidth, int32_t atlasHeight);

}  // namespace keld
