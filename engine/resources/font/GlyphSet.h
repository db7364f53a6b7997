#pragma once
// The glyph table of one font name, shared by every size of it: one record per
// character, with the metrics of the size that owns the atlas and the glyph's
// place in that atlas.
#include <cstdint>
#include <map>
#include <string_view>

namespace keld {

struct GlyphRecord {
    int32_t code = 0;
    // Bitmap fonts: the character's advance factor; -1 means the font's default.
    float widthFactor = -1.0f;
    // Measured and in the atlas. Layout draws only present glyphs.
    uint8_t present = 0;
    // Dynamic atlases: 1 + the index of the face that supplied the glyph while
    // it waits to be rendered; 0 otherwise.
    uint8_t dynamicFace = 0;
    // Dynamic atlases: measured, not yet copied into the pixels.
    uint8_t pendingRender = 0;
    // The index in the face list of the face that supplied the glyph.
    uint8_t face = 0;
    // The texture rectangle in the atlas, margin ring included. Bitmap fonts
    // use their own grid form: v at the top, h negative.
    float u = 0, v = 0, w = 0, h = 0;
    // Metrics in layout units: outline height, bitmap width and rows,
    // bearings (Y is the top above the baseline) and advance.
    float height = 0, width = 0, rows = 0, bearingX = 0, bearingY = 0, advance = 0;
    // kerning[i]: against the previous character 32 + i, in 1/20 layout unit.
    int16_t kerning[96] = {};
    // Where the glyph's bitmap sits in the atlas and its size, in pixels
    // (margin excluded), so that rendering copies into the place measuring
    // chose and rectangles can be worked out again when the atlas grows.
    int32_t atlasX = 0, atlasY = 0, pixelWidth = 0, pixelRows = 0;
};

class FontGlyphSet {
public:
    FontGlyphSet();

    // The record of a code, or null for a code of 128 and above without one.
    const GlyphRecord* find(uint32_t code) const;
    GlyphRecord* find(uint32_t code);
    // The record of a code, made when missing.
    GlyphRecord& record(uint32_t code);
    bool isPresent(uint32_t code) const;

    // Whether every character of the UTF-8 text is present; true for "".
    // Bad sequences are skipped and a sequence cut short by the end ends the
    // text. Allocates nothing.
    bool covers(std::string_view text) const;

    // Every record in code order: ascii, then codePoints.
    template <typename Visit>
    void forEachRecord(Visit&& visit) {
        for (GlyphRecord& r : ascii) visit(r);
        for (auto& [code, r] : codePoints) visit(r);
    }

    GlyphRecord ascii[128];
    std::map<uint32_t, GlyphRecord> codePoints;
};

}  // namespace keld
