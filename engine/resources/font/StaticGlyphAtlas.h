#pragma once
// The static build: a whole character set rendered into one new atlas when an
// outline font loads.
#include <cstdint>
#include <span>

#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/AtlasBitmap.h"
#include "engine/resources/font/FontFace.h"
#include "engine/resources/font/GlyphSet.h"

namespace keld {

struct GlyphAtlasLimits {
    // Pixels around each glyph (atlasMargin of the screen pixel scale).
    int32_t margin = 0;
    // The driver's maximum texture size: no atlas is wider or taller.
    int32_t maxTextureSize = 2048;
};

// Renders the characters from the faces, which the caller has acquired at the
// font's size, primary first, into a new atlas, and raises `ascent` to the
// highest glyph top. Every character comes from the first face that has it;
// those below 128 only from the primary face. Failed fallback faces are
// skipped. The width is 2048, 4096 or 8192 by the packing passes; glyphs that
// would make the atlas taller than the maximum texture size stay absent.
// Records of the set are rewritten for this atlas (present only when in it).
// False, with nothing changed, when the primary face cannot render.
bool buildStaticAtlas(std::span<FontFace* const> faces, const CharacterSet& characters, FontGlyphSet& glyphs,
                      const GlyphAtlasLimits& limits, float& ascent, AtlasBitmap& atlas);

}  // namespace keld
