#pragma once
// A text field's lines and quads: walks UTF-8 text character by character,
// places every glyph of the font with kerning and letter spacing, breaks lines
// at line feeds and (wrapping) at the last allowed break before the box edge,
// then writes one textured quad per drawn glyph. The same lines answer the
// hit tests and caret questions of text entry.
//
// Characters split like the rest of the engine's UTF-8 text: one starts at
// every byte that is not a continuation byte, so character indices agree with
// utf8Find and friends. A piece that is no valid sequence is drawn as U+FFFD.
//
// Characters the font lacks come from the font's dynamic ("dyn_") font and are
// drawn by an overlay: a second layout over the same text that places every
// glyph alike but draws only those. The owner hosts the overlay; this class
// says when one is needed and fills the dynamic font.
//
// Storage is reused: laying out and building again with no more glyphs than
// before allocates nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Rectangle.h"

namespace keld {

class FontData;
struct GlyphRecord;

// An inline image of rich text: a box on the line next to its character.
// Images come in character order (before-images ahead of after-images of
// the same character); one with an index below 0 goes first.
struct LayoutImage {
    int32_t charIndex = 0;
    // Placed before the character at charIndex, else after it.
    bool beforeChar = true;
    // Scaled size, margins and offset from the image's place.
    float width = 0, height = 0;
    float marginLeft = 0, marginRight = 0;
    float offsetX = 0, offsetY = 0;
    // 0 top, 1 bottom, 6 centre in the line.
    uint8_t vAlign = 6;
    // Results of layout: the line, the box's left edge from the line's
    // start and the line's pen before the image.
    int32_t line = 0;
    float lineX = 0, penBefore = 0;
    // Results of buildQuads: the box's left edge and bottom in the field.
    float left = 0, bottom = 0;
};

// Characters of rich text drawn from another glyph set.
struct LayoutSpan {
    int32_t firstChar = 0, endChar = 0;
    // The span's glyph set; null: the layout's own font.
    const FontData* font = nullptr;
    int32_t fontSize = 0;
    // This layout draws the span's characters.
    bool drawn = true;
};

// What the layout reads from its field.
struct TextLayoutInput {
    std::string_view text;
    // The field's font (an overlay's: its parent's); nothing is laid out
    // while it is null or its texture is not ready.
    const FontData* font = nullptr;
    // The dynamic font for characters `font` lacks (prepareDynamicFont; an
    // overlay's own font); null skips them.
    const FontData* dynamicFont = nullptr;
    // This layout is a glyph overlay: it places the glyphs of both fonts but
    // draws the dynamic font's only.
    bool overlay = false;
    // The size the field was given (a bitmap font's glyphs are size × 3).
    int32_t fontSize = 0;
    // The owner makes a box height of 0 or less the text height.
    float boxWidth = 0, boxHeight = 0;
    bool wordWrap = false;
    // 2 left, 3 right, 6 centre.
    uint8_t alignX = 2;
    // 0 top, 1 bottom, 6 centre (y points up).
    uint8_t alignY = 1;
    float lineSpacing = 0, letterSpacing = 0;
    // Quads: the shadow copies come first and are the glyph quads moved by
    // the offset.
    bool shadow = false;
    float shadowOffsetX = -1, shadowOffsetY = -1;
    // Rich text: images in character order (the layout writes their
    // places) and spans in character order.
    LayoutImage* images = nullptr;
    int32_t imageCount = 0;
    const LayoutSpan* spans = nullptr;
    int32_t spanCount = 0;
    // Whether characters outside every span are drawn (a style sub-field
    // draws only its spans).
    bool drawOutsideSpans = true;
    // The font that places characters outside spans when it is not `font`
    // (a style sub-field places them as its parent does), with its size.
    const FontData* baseFont = nullptr;
    int32_t baseFontSize = 0;
    // Called at the end of buildQuads once the images have their places.
    void (*imagesPlaced)(void* owner) = nullptr;
    void* imagesOwner = nullptr;
};

struct GlyphPlacement {
    // Left edge and bottom of the glyph image, relative to the line's start
    // and bottom.
    float x = 0, y = 0;
    // Valid while the font it came from lives.
    const GlyphRecord* glyph = nullptr;
    // Code point placed (U+FFFD for a bad piece; the glyph may be a stand-in).
    uint32_t code = 0;
    // Line height and scale of the font the glyph came from.
    float setLineHeight = 0, scale = 1;
    // The line's pen before this glyph.
    float penBefore = 0;
    int32_t charIndex = 0;
    float width = 0, height = 0;
    // The glyph's texture rectangle, copied so that quads never read a font
    // that went away since.
    float u = 0, v = 0, w = 0, h = 0;
    // This layout draws the glyph (the field its own font's glyphs, an
    // overlay the dynamic font's).
    bool drawn = false;
    // Outline glyph: its quad grows by `scale` on every side.
    bool outline = false;
};

struct TextLine {
    float penX = 0;
    bool endsWithNewline = false;
    float width = 0;
    float height = 0;
    int32_t firstChar = 0;
    int32_t charCount = 0;
    // The line's placements: glyphs()[firstGlyph, firstGlyph + glyphCount).
    int32_t firstGlyph = 0;
    int32_t glyphCount = 0;
};

class TextLayout {
public:
    // Lays the text out: fromChar 0 from scratch, a positive fromChar after
    // the lines already built (appended text). False, keeping the old lines,
    // while there is no ready font.
    bool layout(const TextLayoutInput& input, int32_t fromChar = 0);
    // Writes the quads of the drawn glyphs and the end position; false while
    // there is no ready font.
    bool buildQuads(const TextLayoutInput& input);

    // The UTF-8 characters above 127 the font lacks, in text order, repeats
    // included (bad pieces as U+FFFD); empty when none or without a font.
    // Reuses a buffer.
    const std::string& collectMissing(const TextLayoutInput& input);
    // Fills the dynamic font of `input.font` with the missing characters and
    // returns it; null when nothing is missing or no dynamic font can be
    // made. A non-null answer means the owner needs its overlay.
    const FontData* prepareDynamicFont(const TextLayoutInput& input);
    // The dynamic font's name for a font name.
    static std::string overlayFontName(std::string_view fontName);

    // Whether a line may break between two code points.
    static bool canBreakBetween(uint32_t previous, uint32_t next);

    // Line n's width truncated, n past the end the last line; 0 without lines
    // or for a negative n.
    int32_t getLineWidth(int32_t n) const;
    int32_t lineOfChar(int32_t charIndex) const;
    // The character nearest to (x, y) in the box, over all lines (lineIndex
    // -1) or one.
    int32_t charAtPoint(const TextLayoutInput& input, int32_t lineIndex, float x, float y) const;
    // The caret in front of the character (behind it at a line's end).
    Rectangle caretRect(const TextLayoutInput& input, int32_t charIndex) const;
    // last << 32 | first of the word around the character; -1 for a negative
    // index or one in no line.
    int64_t wordAt(int32_t charIndex) const;
    // (lines - 1) × box width + the last line's width; without lines the
    // text width.
    float getTextRunLength(float boxWidth) const;

    // Whether the inputs that shape the lines differ from the last layout's.
    bool needsLayout(const TextLayoutInput& input) const;
    // Forgets the lines (font gone).
    void clear();

    const std::vector<TextLine>& lines() const { return lines_; }
    const std::vector<GlyphPlacement>& glyphs() const { return glyphs_; }
    int32_t lineCount() const { return int32_t(lines_.size()); }
    float textWidth() const { return textWidth_; }
    float textHeight() const { return textHeight_; }
    // The font's line height (ascent, or a bitmap font's size × 3); -1
    // before a font was laid out.
    float lineHeight() const { return lineHeight_; }
    // Characters of the text the lines cover.
    int32_t charCount() const { return charCount_; }
    // Placements that are not a space, line feed or carriage return, and
    // those of them drawn here.
    int32_t glyphCount() const { return glyphCount_; }
    int32_t drawnGlyphCount() const { return drawnGlyphCount_; }
    // Quads written: drawn glyphs, doubled with the shadow.
    int32_t quadCount() const { return quadCount_; }
    // Four corners per quad: (left, bottom), (left, top), (right, top),
    // (right, bottom); positions x, y, z and texture coordinates u, v.
    const std::vector<float>& positions() const { return positions_; }
    const std::vector<float>& texCoords() const { return texCoords_; }
    // After the last glyph of the last line, and the y below the last line.
    float endX() const { return endX_; }
    float endY() const { return endY_; }
    float builtWidth() const { return builtWidth_; }
    float builtHeight() const { return builtHeight_; }
    // Layouts run so far (lazy re-layout is checked by it).
    uint64_t layoutCount() const { return layoutCount_; }

private:
    std::vector<TextLine> lines_;
    std::vector<GlyphPlacement> glyphs_;
    std::vector<float> positions_;
    std::vector<float> texCoords_;
    std::string missing_;
    float textWidth_ = 0, textHeight_ = 0;
    float lineHeight_ = -1;
    int32_t charCount_ = 0;
    int32_t glyphCount_ = 0, drawnGlyphCount_ = 0, quadCount_ = 0;
    float endX_ = 0, endY_ = 0;
    float builtWidth_ = -1, builtHeight_ = -1;
    // Inputs of the last layout.
    float cachedWidth_ = -1, cachedHeight_ = -1;
    float cachedLetterSpacing_ = 0, cachedLineSpacing_ = 0;
    bool cachedWrap_ = false;
    uint8_t cachedAlignX_ = 2, cachedAlignY_ = 1;
    uint64_t layoutCount_ = 0;
    std::string dynamicName_;
    std::string dynamicFor_;
};

}  // namespace keld
