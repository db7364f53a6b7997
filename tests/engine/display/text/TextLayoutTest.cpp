// Text layout against the test font: advance 10, images 8 × 12 on the
// baseline, line height 20, scale 1 (outline quads grow by 1 on each side).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string/Utf8.h"
#include "engine/display/text/TextLayout.h"
#include "support/TestGlyphSet.h"

namespace keld::testing {
namespace {

class TextLayoutTest : public GlyphSetTest {
protected:
    void SetUp() override {
        GlyphSetTest::SetUp();
        TestGlyphSetOptions options;
        options.kerning.push_back({'A', 'V', -40});
        font = makeTestGlyphSet(options);
        ASSERT_NE(font, nullptr);
        input.font = font;
        input.fontSize = 20;
        input.boxWidth = 200;
        input.boxHeight = 100;
    }
    TextLayout& lay(std::string_view text) {
        input.text = text;
        EXPECT_TRUE(layout.layout(input));
        EXPECT_TRUE(layout.buildQuads(input));
        return layout;
    }
    // (firstChar, charCount) of every line.
    std::vector<std::pair<int, int>> lineRanges() const {
        std::vector<std::pair<int, int>> out;
        for (const TextLine& line : layout.lines()) out.emplace_back(line.firstChar, line.charCount);
        return out;
    }
    const GlyphPlacement& glyphOf(int32_t charIndex) const {
        for (const GlyphPlacement& g : layout.glyphs())
            if (g.charIndex == charIndex) return g;
        ADD_FAILURE() << "no glyph for character " << charIndex;
        return layout.glyphs().front();
    }
    // (left, bottom) of quad q.
    std::pair<float, float> quadCorner(int32_t q) const {
        return {layout.positions()[size_t(q) * 12], layout.positions()[size_t(q) * 12 + 1]};
    }

    FontData* font = nullptr;
    TextLayoutInput input;
    TextLayout layout;
};

using Ranges = std::vector<std::pair<int, int>>;

TEST_F(TextLayoutTest, NothingIsLaidOutWithoutAReadyFont) {
    input.font = nullptr;
    input.text = "abc";
    EXPECT_FALSE(layout.layout(input));
    EXPECT_FALSE(layout.buildQuads(input));
    EXPECT_EQ(layout.lineCount(), 0);
    EXPECT_FLOAT_EQ(layout.lineHeight(), -1);
    EXPECT_EQ(layout.getLineWidth(99), 0);
    EXPECT_FLOAT_EQ(layout.getTextRunLength(200), 0);
    EXPECT_EQ(layout.wordAt(0), -1);
}

TEST_F(TextLayoutTest, EmptyTextHasOneLineAndNoQuads) {
    input.lineSpacing = 3;
    lay("");
    EXPECT_EQ(lineRanges(), (Ranges{{0, 1}}));
    EXPECT_FLOAT_EQ(layout.textHeight(), 23);
    EXPECT_EQ(layout.quadCount(), 0);
    EXPECT_TRUE(layout.positions().empty());
}

TEST_F(TextLayoutTest, LineFeedsEndLines) {
    lay("a\nb");
    EXPECT_EQ(lineRanges(), (Ranges{{0, 1}, {2, 1}}));
    EXPECT_TRUE(layout.lines()[0].endsWithNewline);
    EXPECT_FALSE(layout.lines()[1].endsWithNewline);
    EXPECT_EQ(layout.quadCount(), 2);
    lay("a\n");
    EXPECT_EQ(lineRanges(), (Ranges{{0, 1}, {2, 0}}));
}

TEST_F(TextLayoutTest, WrappingBreaksAtTheLastAllowedBreak) {
    struct Case {
        const char* name;
        const char* text;
        float boxWidth;
        Ranges lines;
        std::vector<float> widths;
    };
    const Case cases[] = {
        {"two words, room for one", "hello world", 55, {{0, 6}, {6, 5}}, {50, 50}},
        {"one word wider than the box", "abcdefghij", 55, {{0, 10}}, {100}},
        {"a word wider than the box, then a short one", "abcdefghij kl", 55, {{0, 11}, {11, 2}}, {100, 20}},
        // The second line breaks again: its width counts from its own start.
        {"a wrapped line wraps again", "a bcd ef", 35, {{0, 2}, {2, 4}, {6, 2}}, {10, 30, 20}},
        {"ideographs break between them, never before the full stop",
         "\xE4\xB8\x80\xE4\xB8\x81\xE3\x80\x82", 25, {{0, 1}, {1, 2}}, {10, 20}},
        {"never before a comma", "\xE4\xB8\x80\xE4\xB8\x81,", 25, {{0, 1}, {1, 2}}, {10, 20}},
    };
    input.wordWrap = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.boxWidth = c.boxWidth;
        lay(c.text);
        EXPECT_EQ(lineRanges(), c.lines);
        std::vector<float> widths;
        for (const TextLine& line : layout.lines()) widths.push_back(line.width);
        EXPECT_EQ(widths, c.widths);
        // Moved glyphs start their line again.
        for (const TextLine& line : layout.lines()) {
            ASSERT_GT(line.glyphCount, 0);
            EXPECT_FLOAT_EQ(layout.glyphs()[size_t(line.firstGlyph)].x, 0);
            EXPECT_FLOAT_EQ(layout.glyphs()[size_t(line.firstGlyph)].penBefore, 0);
        }
    }
}

TEST_F(TextLayoutTest, BreakRule) {
    struct Case {
        uint32_t previous, next;
        bool breaks;
    };
    const Case cases[] = {
        {0x4E00, 0x4E01, true},   // ideograph, ideograph
        {'a', 0x4E00, true},      // before an ideograph
        {0x4E00, 'a', true},      // after an ideograph
        {0x4E00, 0x3002, false},  // never before the ideographic full stop
        {0x4E00, ',', false},
        {' ', 'a', true},
        {'a', ' ', false},
        {'a', 'b', false},
        {0xFF08, 0x4E00, false},  // never after a full-width opening bracket
        {0x20000, 'a', true},     // after a supplementary ideograph
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextLayout::canBreakBetween(c.previous, c.next), c.breaks) << std::hex << c.previous << " " << c.next;
}

TEST_F(TextLayoutTest, KerningMovesTheGlyphAndThePenByItsEntryForThePreviousCharacter) {
    struct Case {
        const char* text;
        int32_t vIndex;
        float scale;
        float x;
    };
    const Case cases[] = {
        {"AV", 1, 1, 10 - 40 * 0.05f},
        {"AV", 1, 2, 20 - 2 * 40 * 0.05f},
        {"V", 0, 1, 0},       // the first character
        {"A\nV", 2, 1, 0},    // after a line feed
        {"BV", 1, 1, 10},     // no entry
        {"AVB", 2, 1, 20 - 40 * 0.05f},  // the pen keeps the kerning: no gap after the pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        font->scale = c.scale;
        lay(c.text);
        EXPECT_FLOAT_EQ(glyphOf(c.vIndex).x, c.x);
    }
}

TEST_F(TextLayoutTest, AlignmentOffsetsLinesByTheirOwnWidthAndPlacesTheBlock) {
    struct Case {
        const char* name;
        uint8_t alignX, alignY;
        // (left, bottom) of the first quad of each of the two lines.
        std::pair<float, float> first, second;
    };
    // Lines "ab" (20) and "abcd" (40) in a 100 × 100 box; text height 40.
    const Case cases[] = {
        {"left, bottom", 2, 1, {-1, 19}, {-1, -1}},
        {"centred both ways", 6, 6, {39, 49}, {29, 29}},
        {"right, top", 3, 0, {79, 79}, {59, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.alignX = c.alignX;
        input.alignY = c.alignY;
        input.boxWidth = input.boxHeight = 100;
        lay("ab\nabcd");
        EXPECT_EQ(quadCorner(0), c.first);
        EXPECT_EQ(quadCorner(2), c.second);
    }
}

TEST_F(TextLayoutTest, QuadsCoverTheGlyphWithItsTextureRectangle) {
    lay("b");
    ASSERT_EQ(layout.quadCount(), 1);
    float u, v, w, h;
    testGlyphRect('b', u, v, w, h);
    // Corners (left, bottom), (left, top), (right, top), (right, bottom).
    const std::vector<float> positions = {-1, -1, 0, -1, 13, 0, 9, 13, 0, 9, -1, 0};
    const std::vector<float> texCoords = {u, v + h, u, v, u + w, v, u + w, v + h};
    EXPECT_EQ(layout.positions(), positions);
    EXPECT_EQ(layout.texCoords(), texCoords);
    EXPECT_FLOAT_EQ(layout.endX(), 8);
    EXPECT_FLOAT_EQ(layout.endY(), 0);
}

TEST_F(TextLayoutTest, TheShadowCopiesComeFirstMovedByTheOffset) {
    input.shadow = true;
    input.shadowOffsetX = 1;
    input.shadowOffsetY = -1;
    lay("a b");
    ASSERT_EQ(layout.drawnGlyphCount(), 2);
    ASSERT_EQ(layout.quadCount(), 4);
    const std::vector<float>& p = layout.positions();
    for (size_t q = 0; q < 2; ++q) {
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(p[q * 12 + k * 3], p[(q + 2) * 12 + k * 3] + 1);
            EXPECT_FLOAT_EQ(p[q * 12 + k * 3 + 1], p[(q + 2) * 12 + k * 3 + 1] - 1);
        }
        for (size_t k = 0; k < 8; ++k) EXPECT_EQ(layout.texCoords()[q * 8 + k], layout.texCoords()[(q + 2) * 8 + k]);
    }
    EXPECT_EQ(quadCorner(3).first, 19);  // the glyph quads follow: "b" at 20 - 1
    input.shadow = false;
    layout.buildQuads(input);
    EXPECT_EQ(layout.quadCount(), 2);
}

TEST_F(TextLayoutTest, LineQueries) {
    lay("ab\ncde\nf");
    EXPECT_EQ(layout.getLineWidth(99), 10);
    EXPECT_EQ(layout.getLineWidth(1), 30);
    EXPECT_EQ(layout.getLineWidth(-1), 0);
    EXPECT_FLOAT_EQ(layout.getTextRunLength(200), 2 * 200 + 10);
    struct Case {
        int32_t charIndex, line;
    };
    const Case cases[] = {{-3, 0}, {0, 0}, {2, 0}, {3, 1}, {6, 1}, {7, 2}, {8, 2}, {50, 2}};
    for (const Case& c : cases) EXPECT_EQ(layout.lineOfChar(c.charIndex), c.line) << c.charIndex;
}

TEST_F(TextLayoutTest, WordAtGivesTheWordAroundTheCharacter) {
    lay("hello world");
    auto word = [&](int32_t c) {
        const int64_t w = layout.wordAt(c);
        return w < 0 ? std::pair<int, int>{-1, -1} : std::pair<int, int>{int(w & 0xFFFFFFFF), int(w >> 32)};
    };
    EXPECT_EQ(word(2), (std::pair<int, int>{0, 5}));
    EXPECT_EQ(word(7), (std::pair<int, int>{6, 11}));
    EXPECT_EQ(word(11), (std::pair<int, int>{6, 11}));
    EXPECT_EQ(word(-1), (std::pair<int, int>{-1, -1}));
    EXPECT_EQ(word(40), (std::pair<int, int>{-1, -1}));
}

TEST_F(TextLayoutTest, CaretAndHitTests) {
    input.boxHeight = 100;
    input.alignY = 0;
    lay("ab\ncd");
    // Line bottoms: 100 - 20 = 80 for the first line, 60 for the second.
    struct Case {
        int32_t charIndex;
        float x, y;
    };
    const Case cases[] = {
        {0, 0, 80},   // in front of "a"
        {1, 10, 80},  // in front of "b"
        {2, 18, 80},  // at the line feed: behind "b"
        {4, 10, 60},  // in front of "d"
        {5, 18, 60},  // the end of the text: behind "d"
        {99, 18, 60},
    };
    for (const Case& c : cases) {
        const Rectangle r = layout.caretRect(input, c.charIndex);
        EXPECT_FLOAT_EQ(r.x, c.x) << c.charIndex;
        EXPECT_FLOAT_EQ(r.y, c.y) << c.charIndex;
        EXPECT_EQ(r.anchor, Rectangle::kBottomLeft);
    }
    // Glyphs lie 0..12 above their line's bottom.
    EXPECT_EQ(layout.charAtPoint(input, -1, 12, 85), 1);
    EXPECT_EQ(layout.charAtPoint(input, -1, 2, 65), 3);
    EXPECT_EQ(layout.charAtPoint(input, 1, 1, 85), 3);   // that line only
    EXPECT_EQ(layout.charAtPoint(input, -1, 90, 85), 1);  // nearest, on the line at that height
}

TEST_F(TextLayoutTest, OnlyChangedShapingInputsAskForANewLayout) {
    lay("hello");
    EXPECT_FALSE(layout.needsLayout(input));
    struct Case {
        const char* name;
        void (*change)(TextLayoutInput&);
    };
    const Case cases[] = {
        {"width", [](TextLayoutInput& in) { in.boxWidth += 1; }},
        {"height", [](TextLayoutInput& in) { in.boxHeight += 1; }},
        {"letter spacing", [](TextLayoutInput& in) { in.letterSpacing = 2; }},
        {"line spacing", [](TextLayoutInput& in) { in.lineSpacing = 2; }},
        {"alignment", [](TextLayoutInput& in) { in.alignX = 6; }},
    };
    for (const Case& c : cases) {
        TextLayoutInput changed = input;
        c.change(changed);
        EXPECT_TRUE(layout.needsLayout(changed)) << c.name;
    }
}

TEST_F(TextLayoutTest, AppendingLaysOutOnlyTheNewCharacters) {
    input.wordWrap = true;
    input.boxWidth = 55;
    const std::string whole = "hello world\nAV";
    lay(whole);
    const std::vector<TextLine> expectLines = layout.lines();
    const std::vector<float> expectQuads = layout.positions();

    TextLayout appended;
    input.text = "hello";
    ASSERT_TRUE(appended.layout(input));
    input.text = whole;
    ASSERT_TRUE(appended.layout(input, 5));
    ASSERT_TRUE(appended.buildQuads(input));
    ASSERT_EQ(appended.lineCount(), int32_t(expectLines.size()));
    for (size_t i = 0; i < expectLines.size(); ++i) {
        EXPECT_EQ(appended.lines()[i].firstChar, expectLines[i].firstChar);
        EXPECT_EQ(appended.lines()[i].charCount, expectLines[i].charCount);
        EXPECT_FLOAT_EQ(appended.lines()[i].width, expectLines[i].width);
    }
    EXPECT_EQ(appended.positions(), expectQuads);
}

// Characters split like every UTF-8 walk of the engine; a bad piece is one
// U+FFFD, fetched like any character the font lacks.
TEST_F(TextLayoutTest, MalformedTextSplitsByTheEngineRuleAndShowsReplacementCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint32_t> codes;
    };
    const Case cases[] = {
        {"valid ideograph", "a\xE4\xB8\x80", {'a', 0x4E00}},
        {"cut short inside", "a\xE4\xB8z", {'a', 0xFFFD, 'z'}},
        {"cut short by the end", "a\xE4\xB8", {'a', 0xFFFD}},
        {"overlong", "\xC0\xAF!", {0xFFFD, '!'}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
        {"stray continuation bytes first", "\x80\x80q", {0xFFFD, 'q'}},
        {"one continuation byte too many", "\xC3\xA9\x80x", {0xFFFD, 'x'}},
        {"invalid lead", "\xFF\xFEk", {0xFFFD, 0xFFFD, 'k'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.text = c.text;
        input.dynamicFont = layout.prepareDynamicFont(input);
        lay(c.text);
        std::vector<uint32_t> codes;
        for (const GlyphPlacement& g : layout.glyphs()) codes.push_back(g.code);
        EXPECT_EQ(codes, c.codes);
        // Indices agree with the engine's character search.
        const int32_t last = int32_t(c.codes.size()) - 1;
        EXPECT_EQ(layout.charCount(), int32_t(c.codes.size()));
        EXPECT_EQ(layout.glyphs().back().charIndex, last);
        if (c.codes.back() < 128) {
            EXPECT_EQ(utf8Find(c.text, std::string(1, char(c.codes.back())), 0), last);
        }
        for (const GlyphPlacement& g : layout.glyphs()) {
            EXPECT_EQ(g.drawn, g.code < 128 || g.code == 0x4E00) << std::hex << g.code;
        }
    }
}

TEST_F(TextLayoutTest, MissingCharactersComeFromTheDynamicFontAndTheOverlayDrawsThem) {
    const std::string text = "\xD0\x96" "a\xFF\xD0\x96";  // Zhe, a, a bad byte, Zhe
    input.text = text;
    EXPECT_EQ(layout.collectMissing(input), "\xD0\x96\xEF\xBF\xBD\xD0\x96");
    const FontData* dynamic = layout.prepareDynamicFont(input);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->name, TextLayout::overlayFontName(font->name));
    EXPECT_TRUE(dynamic->glyphs->isPresent(0x416));
    input.dynamicFont = dynamic;
    lay(text);
    EXPECT_EQ(layout.drawnGlyphCount(), 1);
    EXPECT_EQ(layout.glyphCount(), 4);

    // The overlay places the same glyphs and draws the other ones.
    TextLayout overlay;
    TextLayoutInput overlayInput = input;
    overlayInput.overlay = true;
    EXPECT_TRUE(overlay.collectMissing(overlayInput).empty());
    ASSERT_TRUE(overlay.layout(overlayInput));
    ASSERT_TRUE(overlay.buildQuads(overlayInput));
    EXPECT_EQ(overlay.drawnGlyphCount(), 3);
    ASSERT_EQ(overlay.glyphs().size(), layout.glyphs().size());
    for (size_t i = 0; i < layout.glyphs().size(); ++i) {
        EXPECT_FLOAT_EQ(overlay.glyphs()[i].x, layout.glyphs()[i].x);
        EXPECT_NE(overlay.glyphs()[i].drawn, layout.glyphs()[i].drawn);
    }

    // Another missing character: the same dynamic font.
    input.text = "\xD0\x9F";
    EXPECT_EQ(layout.prepareDynamicFont(input), dynamic);
    // Nothing missing: none needed.
    input.text = "abc";
    EXPECT_EQ(layout.prepareDynamicFont(input), nullptr);
}

TEST_F(TextLayoutTest, WithoutADynamicFontMissingCharactersAreSkipped) {
    lay("a\xD0\x96z");
    ASSERT_EQ(layout.glyphs().size(), 2u);
    EXPECT_EQ(layout.glyphs()[1].charIndex, 2);
    EXPECT_FLOAT_EQ(layout.glyphs()[1].x, 10);  // no advance for the skipped one
}

}  // namespace
}  // namespace keld::testing
