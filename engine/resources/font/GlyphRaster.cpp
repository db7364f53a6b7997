#include "engine/resources/font/GlyphRaster.h"

#include <cmath>
#include <limits>

namespace keld {

namespace {

int16_t kerningUnits(float inverseScale, long x26_6) {
    // 1/20 layout unit, truncated; hostile fonts must not overflow the field.
    const float value = std::trunc(inverseScale * (float(x26_6) / 64.0f) * 20.0f);
    if (!(value > float(std::numeric_limits<int16_t>::min()))) return std::numeric_limits<int16_t>::min();
    if (value > float(std::numeric_limits<int16_t>::max())) return std::numeric_limits<int16_t>::max();
    return int16_t(value);
}

}  // namespace

GlyphRecord* measureGlyph(FontFace& face, uint32_t code, FontGlyphSet& glyphs) {
    const uint32_t index = face.glyphIndex(code);
    FT_GlyphSlot slot = face.renderGlyph(index);
    if (!slot) return nullptr;
    GlyphRecord& glyph = glyphs.record(code);
    glyph.code = int32_t(code);
    glyph.present = 1;
    const float k = face.inverseScale;
    const float units = face.subpixelUnits;
    glyph.height = k * float(slot->metrics.height) / units;
    glyph.width = k * float(slot->bitmap.width);
    glyph.rows = k * float(slot->bitmap.rows);
    glyph.bearingX = k * float(slot->metrics.horiBearingX) / units;
    glyph.bearingY = k * float(slot->metrics.horiBearingY) / units;
    glyph.advance = k * float(slot->metrics.horiAdvance) / units;
    for (int i = 0; i < 96; ++i) glyph.kerning[i] = kerningUnits(k, face.kerningX(i, index));
    glyph.pixelWidth = int32_t(slot->bitmap.width);
    glyph.pixelRows = int32_t(slot->bitmap.rows);
    return &glyph;
}

void renderGlyph(FontFace& face, GlyphRecord& glyph, AtlasBitmap& atlas, int32_t margin) {
    if (FT_GlyphSlot slot = face.renderGlyph(face.glyphIndex(uint32_t(glyph.code)))) {
        copyGlyphBitmap(slot->bitmap, atlas, glyph.atlasX, glyph.atlasY, glyph.pixelWidth, glyph.pixelRows);
    }
    setGlyphRectangle(glyph, margin, atlas.width, atlas.height);
}

void setGlyphRectangle(GlyphRecord& glyph, int32_t margin, int32_t atlasWidth, int32_t atlasHeight) {
    if (atlasWidth <= 0 || atlasHeight <= 0) return;
    const float w = float(atlasWidth), h = float(atlasHeight);
    glyph.u = float(glyph.atlasX - margin) / w;
    glyph.v = float(glyph.atlasY - margin) / h;
    glyph.w = float(glyph.pixelWidth + 2 * margin) / w;
    glyph.h = float(glyph.pixelRows + 2 * margin) / h;
}

}  // namespace keld
