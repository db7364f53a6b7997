#include "engine/resources/font/DynamicGlyphAtlas.h"

#include <algorithm>

#include "engine/core/string/Utf8.h"
#include "engine/data/DataText.h"
#include "engine/resources/font/GlyphRaster.h"

namespace keld {

DynamicGlyphAtlas::DynamicGlyphAtlas(int32_t margin, int32_t maxTextureSize)
    : packer_(std::min(kWidth, std::max(maxTextureSize, 1)), margin), maxTextureSize_(maxTextureSize) {}

bool DynamicGlyphAtlas::addGlyphs(std::span<FontFace* const> faces, FontGlyphSet& glyphs, std::string_view text,
                                  bool rebuild, float& ascent) {
    if (rebuild) {
        packer_.reset();
        atlas_.clear();
        glyphs.forEachRecord([](GlyphRecord& r) { r.present = r.dynamicFace = r.pendingRender = 0; });
    }
    const bool noAtlas = atlas_.empty();
    const size_t faceCount = std::min<size_t>(faces.size(), 255);

    // Measure and place what is missing. A character met twice is present the
    // second time, so it is placed once.
    int32_t added = 0;
    size_t at = 0;
    uint32_t code = 0;
    while (nextUtf8CodePoint(text, at, code)) {
        if (glyphs.isPresent(code)) continue;
        for (size_t j = 0; j < faceCount; ++j) {
            if (!faces[j] || !faces[j]->usable()) continue;
            GlyphRecord* glyph = measureGlyph(*faces[j], code, glyphs);
            if (!glyph) continue;
            if (packer_.tryPlace(glyph->pixelWidth, glyph->pixelRows, maxTextureSize_, glyph->atlasX, glyph->atlasY)) {
                glyph->face = uint8_t(j);
                glyph->dynamicFace = uint8_t(j + 1);
                glyph->pendingRender = 1;
                ascent = std::max(ascent, glyph->bearingY);
                ++added;
            } else {
                glyph->present = 0;
            }
            break;
        }
    }
    if (added == 0 && !noAtlas) return false;

    // Grow downwards: the width never changes, so the old rows stay in place.
    const int32_t oldHeight = atlas_.height;
    atlas_.width = packer_.width;
    atlas_.height = packer_.bottom;
    atlas_.pixels.resize(size_t(atlas_.width) * size_t(std::max(atlas_.height, 0)), 0);

    at = 0;
    while (nextUtf8CodePoint(text, at, code)) {
        GlyphRecord* glyph = glyphs.find(code);
        if (!glyph || !glyph->pendingRender) continue;
        renderGlyph(*faces[glyph->dynamicFace - 1], *glyph, atlas_, packer_.margin);
        glyph->pendingRender = 0;
        glyph->dynamicFace = 0;
    }
    // A taller atlas moves every older rectangle.
    if (noAtlas || atlas_.height != oldHeight) {
        const int32_t margin = packer_.margin, width = atlas_.width, height = atlas_.height;
        glyphs.forEachRecord([&](GlyphRecord& r) {
            if (r.present) setGlyphRectangle(r, margin, width, height);
        });
    }
    return true;
}

bool DynamicGlyphAtlas::rebuildFrom(std::span<FontFace* const> faces, FontGlyphSet& glyphs,
                                    const FontGlyphSet& source, float& ascent) {
    const std::string text = glyphSetText(source);
    return addGlyphs(faces, glyphs, text, true, ascent);
}

std::string DynamicGlyphAtlas::glyphSetText(const FontGlyphSet& source) {
    std::string text;
    for (uint32_t c = 0; c < 128; ++c) {
        if (source.ascii[c].present) text.push_back(char(c));
    }
    for (const auto& [c, glyph] : source.codePoints) datatext::appendUtf8(text, c);
    return text;
}

}  // namespace keld
