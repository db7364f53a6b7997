#pragma once
// A font with exact metrics for text layout tests. A font only gets a ready
// texture by loading, so a bundle face is loaded on the recording back end
// and its glyph records and ascent are then rewritten: every printable ASCII
// character and the chosen extra code points get the same advance and image
// size (per-character advances and kerning entries on request), and every
// other code point above 127 is missing.
//
// Needs the renderer running and the test bundle as the resource root
// (GlyphSetTest in TestGlyphSet.h sets both up). No GoogleTest here: fuzz
// targets use it too.
#include <map>
#include <string>
#include <vector>

#include "engine/resources/font/FontData.h"
#include "engine/resources/font/GlyphSet.h"

namespace keld::testing {

struct TestKerning {
    uint32_t previous = 0;
    uint32_t code = 0;
    int16_t value = 0;  // 1/20 layout unit
};

struct TestGlyphSetOptions {
    // A bundle face: ".ttf"/".otf" makes an outline font.
    std::string name = "Arial.ttf";
    int32_t size = 20;
    float advance = 10;
    // Image size; the image sits on the baseline at the pen.
    float glyphWidth = 8, glyphHeight = 12;
    // The font's ascent, which is its line height.
    float lineHeight = 20;
    // Code points above 127 the font has (two ideographs, the ideographic
    // full stop and the full-width comma by default).
    std::vector<uint32_t> extraCodes = {0x4E00, 0x4E01, 0x3002, 0xFF0C};
    std::map<uint32_t, float> advances;
    std::vector<TestKerning> kerning;
};

// Texture rectangle of a code in the test set: a 16 × 16 grid cell.
inline void testGlyphRect(uint32_t code, float& u, float& v, float& w, float& h) {
    const uint32_t cell = code % 256;
    u = float(cell % 16) / 16.0f;
    v = float(cell / 16) / 16.0f;
    w = h = 1.0f / 16.0f;
}

inline void writeTestGlyph(GlyphRecord& r, uint32_t code, const TestGlyphSetOptions& o) {
    r = GlyphRecord();
    r.code = int32_t(code);
    r.present = 1;
    auto own = o.advances.find(code);
    r.advance = own == o.advances.end() ? o.advance : own->second;
    r.width = o.glyphWidth;
    r.rows = o.glyphHeight;
    r.height = o.glyphHeight;
    r.bearingX = 0;
    r.bearingY = o.glyphHeight;
    testGlyphRect(code, r.u, r.v, r.w, r.h);
}

// The font, loaded with one use held, with the test metrics; null when the
// face could not be loaded. Every size of the name shares the rewritten set.
inline FontData* makeTestGlyphSet(const TestGlyphSetOptions& o = {}) {
    FontData* font = FontData::acquireOutline(o.name, o.size);
    if (!font || !font->textureReady() || !font->glyphs) return nullptr;
    FontGlyphSet& set = *font->glyphs;
    for (uint32_t c = 0; c < 128; ++c) {
        if (c >= 32 && c < 127) {
            writeTestGlyph(set.ascii[c], c, o);
        } else {
            set.ascii[c] = GlyphRecord();
            set.ascii[c].code = int32_t(c);
        }
    }
    set.codePoints.clear();
    for (uint32_t c : o.extraCodes) writeTestGlyph(set.record(c), c, o);
    for (const TestKerning& k : o.kerning) {
        if (k.previous >= 32 && k.previous < 128) set.record(k.code).kerning[k.previous - 32] = k.value;
    }
    font->ascent = o.lineHeight;
    font->scale = 1.0f;
    return font;
}

}  // namespace keld::testing
