#include "engine/resources/font/GlyphLayout.h"

namespace keld {

GlyphQuad outlineGlyphQuad(const GlyphRecord& glyph, float scale) {
    return {glyph.bearingX * scale, (glyph.bearingY - glyph.height) * scale, glyph.width * scale, glyph.rows * scale};
}

float kerningOffset(const GlyphRecord& glyph, uint32_t previous, float scale) {
    if (previous < 32 || previous > 127) return 0.0f;
    return scale * float(glyph.kerning[previous - 32]) * 0.05f;
}

float bitmapWidthFactor(const GlyphRecord& glyph, uint32_t code, float lowercaseWidth, float uppercaseWidth,
                        float otherWidth) {
    if (glyph.widthFactor >= 0.0f) return glyph.widthFactor;
    if (code >= 'a' && code <= 'z') return lowercaseWidth;
    if (code >= 'A' && code <= 'Z') return uppercaseWidth;
    return otherWidth;
}

}  // namespace keld
