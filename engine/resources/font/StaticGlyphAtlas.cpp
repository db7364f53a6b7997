#include "engine/resources/font/StaticGlyphAtlas.h"

#include <algorithm>
#include <vector>

#include "engine/resources/font/GlyphPacker.h"
#include "engine/resources/font/GlyphRaster.h"

namespace keld {

namespace {

// The flagged codes 0 to 127 in ascending order, then the higher code points.
template <typename Visit>
void forEachCharacter(const CharacterSet& characters, bool asciiToo, Visit&& visit) {
    if (asciiToo) {
        for (uint32_t c = 0; c < 128; ++c) {
            if (characters.contains(c)) visit(c);
        }
    }
    for (uint32_t c : characters.higher()) visit(c);
}

}  // namespace

bool buildStaticAtlas(std::span<FontFace* const> faces, const CharacterSet& characters, FontGlyphSet& glyphs,
                      const GlyphAtlasLimits& limits, float& ascent, AtlasBitmap& atlas) {
    if (faces.empty() || !faces[0] || !faces[0]->usable()) return false;
    glyphs.forEachRecord([](GlyphRecord& r) { r.present = r.dynamicFace = r.pendingRender = 0; });

    // Measuring pass, face by face: the order every later pass packs in.
    std::vector<GlyphRecord*> order;
    std::vector<GlyphSize> sizes;
    const size_t faceCount = std::min<size_t>(faces.size(), 255);
    for (size_t j = 0; j < faceCount; ++j) {
        FontFace* face = faces[j];
        if (!face || !face->usable()) continue;
        forEachCharacter(characters, j == 0, [&](uint32_t code) {
            if (j > 0 && glyphs.isPresent(code)) return;
            if (GlyphRecord* glyph = measureGlyph(*face, code, glyphs)) {
                glyph->face = uint8_t(j);
                order.push_back(glyph);
                sizes.push_back({glyph->pixelWidth, glyph->pixelRows});
            }
        });
    }

    // Placing at the chosen width; what would pass the maximum height stays out.
    const int32_t width = chooseAtlasWidth(sizes, limits.margin, limits.maxTextureSize);
    GlyphPacker packer(width, limits.margin);
    for (GlyphRecord*& glyph : order) {
        if (packer.tryPlace(glyph->pixelWidth, glyph->pixelRows, limits.maxTextureSize, glyph->atlasX, glyph->atlasY)) {
            ascent = std::max(ascent, glyph->bearingY);
        } else {
            glyph->present = 0;
            glyph = nullptr;
        }
    }

    atlas.width = width;
    atlas.height = std::min(packer.bottom, limits.maxTextureSize);
    atlas.pixels.assign(size_t(atlas.width) * size_t(std::max(atlas.height, 0)), 0);
    for (GlyphRecord* glyph : order) {
        if (glyph) renderGlyph(*faces[glyph->face], *glyph, atlas, limits.margin);
    }
    return true;
}

}  // namespace keld
