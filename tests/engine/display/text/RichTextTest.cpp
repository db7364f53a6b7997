// Rich text on the test font (advance 10, line height 20): markup parsed into
// plain text, inline images and style spans, the images' places on the
// lines, labels, input-action glyphs, style sub-fields and the bounds on
// markup from outside.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "support/InputActionDouble.h"
#include "support/LogCapture.h"
#include "TextFieldTestSupport.h"

namespace keld::testing {
namespace {

class RichTextTest : public TextFieldTest {
protected:
    // Sets the markup and makes sure the field parsed it.
    static void setMarkup(TextField& f, std::string_view markup) {
        f.setText(markup);
        if (f.text == markup) f.richTextChanged();
    }
    TextField* rich(std::string_view markup, float boxWidth = 400, float boxHeight = 100) {
        TextField* f = field();
        f->width = boxWidth;
        f->height = boxHeight;
        f->enableRichText();
        setMarkup(*f, markup);
        return f;
    }
    static int32_t spriteChildren(const TextField& f) {
        int32_t n = 0;
        for (int32_t i = 0; i < f.getNumChildren(); ++i)
            if (dynamic_cast<Sprite*>(f.getChildAt(i))) ++n;
        return n;
    }
    // The left edge of the glyph of a character.
    static float glyphX(const TextField& f, int32_t charIndex) {
        for (const GlyphPlacement& g : f.textLayout.glyphs())
            if (g.charIndex == charIndex) return g.x;
        return NAN;
    }

    InputActionDouble input;
};

TEST_F(RichTextTest, ALineHighImageSitsBetweenTheSpaces) {
    TextField* f = rich("Gold [{coin:w:auto:h:auto}] 100");
    EXPECT_EQ(f->getText(), "Gold  100");
    EXPECT_EQ(f->richSource, "Gold [{coin:w:auto:h:auto}] 100");
    ASSERT_EQ(f->inlineImageCount(), 1);
    const TextField::InlineImage* image = f->getInlineImage(0);
    EXPECT_EQ(image->name, "coin");
    EXPECT_EQ(image->charIndex, 5);
    EXPECT_EQ(image->beforeChar, 1);
    EXPECT_FLOAT_EQ(image->width, 20);
    EXPECT_FLOAT_EQ(image->height, 20);
    Sprite* sprite = f->getInlineObject(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->parent, f);
    EXPECT_FLOAT_EQ(sprite->width, 20);
    // "Gold " is 50 wide; the image's centre is 10 further, the "1" after
    // the second space 20 + 10 further.
    EXPECT_FLOAT_EQ(sprite->x, 60);
    EXPECT_FLOAT_EQ(sprite->y, 10);
    EXPECT_FLOAT_EQ(glyphX(*f, 6), 80);
    EXPECT_EQ(f->getInlineObject(1), nullptr);
    EXPECT_EQ(f->getLastInlineObject(), sprite);
}

TEST_F(RichTextTest, CopyCountsAreKeptToSixtyFour) {
    struct Row {
        const char* markup;
        int32_t images;
    } rows[] = {{"[{a:w:10:num:3}]x", 3}, {"[{a:w:10:num:0}]x", 0}, {"[{a:w:10:num:100000000}]x", 64},
                {"[{a:w:10:num:-5}]x", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.markup);
        TextField* f = rich(row.markup);
        EXPECT_EQ(f->inlineImageCount(), row.images);
        EXPECT_EQ(spriteChildren(*f), row.images);
        EXPECT_EQ(f->getText(), "x");
        // In a row, each behind the last.
        for (int32_t i = 0; i < row.images; ++i) EXPECT_FLOAT_EQ(f->getInlineObject(i)->x, 5.0f + 10.0f * float(i));
        EXPECT_FLOAT_EQ(glyphX(*f, 0), 10.0f * float(row.images));
    }
}

TEST_F(RichTextTest, SizesFromAttributes) {
    struct Row {
        const char* markup;
        float width, height, scale;
    } rows[] = {
        {"[{a:w:40:h:30:mw:20}]", 20, 15, 1},
        {"[{a:w:40:h:30:mw:20:mh:10}]", 40.0f / 3.0f, 10, 1},
        {"[{a:h:64:size:32}]", 0, 64, 0.5f},
        {"[{a:w:auto+2}]", 22, 0, 1},
        {"[{a:w:auto*2}]", 40, 0, 1},
        {"[{a:w:auto-5}]", 15, 0, 1},
        {"[{a:w:auto+}]", 20, 0, 1},
        {"[{a:w:auto}]", 20, 0, 1},
        // Numbers that are not finite leave the value alone.
        {"[{a:w:10:w:inf:h:nan:scale:1e999}]", 10, 0, 1},
        {"[{a:w:10:w:auto*1e39}]", 10, 0, 1},
        // Unknown keys are skipped on their own; their value reads as a key.
        {"[{a:zz:w:12}]", 12, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.markup);
        TextField* f = rich(std::string("x") + row.markup);
        ASSERT_EQ(f->inlineImageCount(), 1);
        const TextField::InlineImage* image = f->getInlineImage(0);
        EXPECT_NEAR(image->width, row.width, 1e-4);
        EXPECT_NEAR(image->height, row.height, 1e-4);
        EXPECT_FLOAT_EQ(image->scale, row.scale);
        EXPECT_NEAR(f->getInlineObject(0)->width, row.width * row.scale, 1e-4);
    }
}

TEST_F(RichTextTest, AnEmptyNameOnlyReservesSpace) {
    TextField* f = rich("a[{:w:20}]b");
    EXPECT_EQ(f->getText(), "ab");
    ASSERT_EQ(f->inlineImageCount(), 1);
    EXPECT_EQ(f->getInlineObject(0), nullptr);
    EXPECT_EQ(spriteChildren(*f), 0);
    EXPECT_FLOAT_EQ(glyphX(*f, 1), 30);
}

TEST_F(RichTextTest, ColoursWithOrWithoutThePrefix) {
    struct Row {
        const char* value;
        int32_t color;
    } rows[] = {{"0xff0000", 0xFF0000}, {"ff0000", 0xFF0000}, {"0X00ff00", 0x00FF00}, {"0x0x0000ff", 0x0000FF},
                {"zz", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        TextField* f = rich(std::string("[{a:w:4:color:") + row.value + "}]");
        ASSERT_EQ(f->inlineImageCount(), 1);
        EXPECT_EQ(f->getInlineImage(0)->color, row.color);
        EXPECT_EQ(f->getInlineObject(0)->getColor(), row.color);
    }
}

TEST_F(RichTextTest, ImagesAtALinesEndStayOnIt) {
    struct Row {
        const char* markup;
        const char* text;
        int32_t charIndex;
    } rows[] = {{"ab[{a:w:10}]\ncd", "ab\ncd", 1}, {"ab[{a:w:10}]", "ab", 1}, {"[{a:w:10}]", "", -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.markup);
        TextField* f = rich(row.markup);
        EXPECT_EQ(f->getText(), row.text);
        ASSERT_EQ(f->inlineImageCount(), 1);
        const TextField::InlineImage* image = f->getInlineImage(0);
        EXPECT_EQ(image->charIndex, row.charIndex);
        EXPECT_EQ(image->beforeChar, 0);
        EXPECT_EQ(image->lineIndex, 0);
        EXPECT_FLOAT_EQ(f->getInlineObject(0)->x, 10.0f * float(row.charIndex + 1) + 5.0f);
    }
}

TEST_F(RichTextTest, StyleSpansAndBrokenStyleMarkup) {
    TextField* f = rich("[[s:12]] coins");
    EXPECT_EQ(f->getText(), "12 coins");
    ASSERT_EQ(f->styleSpanCount(), 1);
    const TextField::StyleSpan* span = f->getStyleSpan(0);
    EXPECT_EQ(span->firstChar, 0);
    EXPECT_EQ(span->endChar, 2);
    EXPECT_EQ(span->styleName, "s");
    EXPECT_EQ(span->sourceStart, 0);
    EXPECT_EQ(span->contentStart, 4);
    EXPECT_EQ(span->contentEnd, 6);
    EXPECT_EQ(span->sourceEnd, 8);

    // Without ":" (or without the closing delimiter) nothing survives.
    for (const char* broken : {"[{a:w:5}][[s12]] coins", "[{a:w:5}][[s:12 coins"}) {
        SCOPED_TRACE(broken);
        TextField* g = rich(broken);
        EXPECT_EQ(g->getText(), broken);
        EXPECT_EQ(g->styleSpanCount(), 0);
        EXPECT_EQ(g->inlineImageCount(), 0);
        EXPECT_EQ(spriteChildren(*g), 0);
    }
}

TEST_F(RichTextTest, AnUnclosedImageTakesTheRest) {
    TextField* f = rich("ab[{coin:w:5 and more");
    EXPECT_EQ(f->getText(), "ab");
    EXPECT_EQ(f->inlineImageCount(), 1);
    EXPECT_FLOAT_EQ(f->getInlineImage(0)->width, 5);
}

TEST_F(RichTextTest, InputActionGlyphs) {
    input.add("jump", "[{key_space:w:30:h:auto}]");
    input.add("silent", "");
    TextField* f = rich("[{<jump>:x:2}] go");
    EXPECT_TRUE(f->hasInputGlyphs);
    EXPECT_EQ(f->getText(), " go");
    ASSERT_EQ(f->inlineImageCount(), 1);
    const TextField::InlineImage* image = f->getInlineImage(0);
    EXPECT_EQ(image->name, "key_space");
    EXPECT_FLOAT_EQ(image->width, 30);
    EXPECT_FLOAT_EQ(image->height, 20);
    EXPECT_FLOAT_EQ(image->x, 2);
    ASSERT_NE(f->getInlineObject(0), nullptr);

    for (const char* gone : {"[{<fly>}] go", "[{<silent>}] go"}) {
        SCOPED_TRACE(gone);
        TextField* g = rich(gone);
        EXPECT_TRUE(g->hasInputGlyphs);
        EXPECT_EQ(g->getText(), " go");
        EXPECT_EQ(g->inlineImageCount(), 0);
        EXPECT_EQ(spriteChildren(*g), 0);
    }
}

TEST_F(RichTextTest, AKeyCapLabelIsScaledToTheGlyph) {
    input.iconScale = {0.5f, 0.8f};
    input.labelOffset = {1.0f, 2.0f};
    TextField* f = rich("[{key:w:40:h:30:label:HK.DARK.E}]");
    ASSERT_EQ(f->inlineImageCount(), 1);
    TextField* label = f->getInlineImage(0)->labelField.get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parent, f->getInlineObject(0));
    EXPECT_EQ(label->getText(), "E");
    EXPECT_EQ(label->getColor(), 0);
    // "E" is 10 × 20: min(40 × 0.5 / 10, 30 × 0.8 / 20) = 1.2.
    EXPECT_FLOAT_EQ(label->scaleX, 1.2f);
    EXPECT_FLOAT_EQ(label->scaleY, 1.2f);
    EXPECT_FLOAT_EQ(label->x, 20 + 1.2f);
    EXPECT_FLOAT_EQ(label->y, 15 + 2.4f);

    TextField* plain = rich("[{key:w:40:h:30:label:Go}]");
    TextField* other = plain->getInlineImage(0)->labelField.get();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getText(), "Go");
    EXPECT_EQ(other->fontName, "Arial.ttf");
    EXPECT_FLOAT_EQ(other->scaleX, 1);
    EXPECT_FLOAT_EQ(other->y, 14);
}

// A long word on a key cap keeps off the cap's rim: at most the cap's
// width less a quarter of its height.
TEST_F(RichTextTest, ALongKeyCapLabelStaysOnTheCapsFace) {
    input.iconScale = {1.0f, 0.8f};
    TextField* f = rich("[{key:w:40:h:30:label:HK.DARK.SPACE}]");
    ASSERT_EQ(f->inlineImageCount(), 1);
    TextField* label = f->getInlineImage(0)->labelField.get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "SPACE");
    // "SPACE" is 50 wide: (40 × 1 − 30 / 4) / 50.
    EXPECT_FLOAT_EQ(label->scaleX, 0.65f);
    EXPECT_LE(label->getTextWidth(false) * label->scaleX, 40.0f - 7.5f + 1e-4f);
}

TEST_F(RichTextTest, LabelsHoldImagesAndStopNestingAtFour) {
    TextField* f = rich("[{key:w:40:h:30:label:IMG.coin,w,6.END!}]");
    TextField* label = f->getInlineImage(0)->labelField.get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->richSource, "[{coin:w:6}]!");
    EXPECT_EQ(label->getText(), "!");
    EXPECT_EQ(label->inlineImageCount(), 1);

    // A prompt whose label shows the same action again would nest forever.
    input.add("loop", "[{pad:w:10:h:10:label:IMG.<loop>.END}]");
    TextField* g = rich("[{<loop>}]");
    int32_t depth = 0;
    for (TextField* at = g; at && at->inlineImageCount() > 0; ++depth) at = at->getInlineImage(0)->labelField.get();
    EXPECT_EQ(depth, TextField::kMaxLabelDepth);

    // A label format switches the label to rich text; the limit still holds.
    input.add("again", "[{pad:w:10:h:10:labelStyle:p,12:label:IMG.<again>.END}]");
    TextField* h = rich("[{<again>}]");
    depth = 0;
    for (TextField* at = h; at && at->inlineImageCount() > 0; ++depth) at = at->getInlineImage(0)->labelField.get();
    EXPECT_EQ(depth, TextField::kMaxLabelDepth);
}

TEST_F(RichTextTest, ALabelFormatSetsTheLabelsFont) {
    TextField* f = rich("[{key:w:40:h:30:labelStyle:p,20:label:Go}]");
    TextField* label = f->getInlineImage(0)->labelField.get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "Go");
    EXPECT_EQ(label->fontSize, 20);
}

TEST_F(RichTextTest, TooManyImagesAreDroppedWithOneError) {
    std::string markup;
    for (int i = 0; i < 300; ++i) markup += "[{a:w:1}]";
    markup += "[{b:w:1:num:64}]x";
    test::LogCapture log;
    TextField* f = rich(markup);
    EXPECT_EQ(f->inlineImageCount(), TextField::kMaxInlineImages);
    EXPECT_EQ(spriteChildren(*f), TextField::kMaxInlineImages);
    EXPECT_EQ(f->getText(), "x");
    EXPECT_EQ(log.matching("inline images").size(), 1u);
}

TEST_F(RichTextTest, VerticalAlignmentInTheLine) {
    struct Row {
        const char* markup;
        float centreY;
    } rows[] = {
        {"a[{i:w:4:h:10:vAlign:b}]", 5},  {"a[{i:w:4:h:10:vAlign:t}]", 15}, {"a[{i:w:4:h:10}]", 10},
        {"a[{i:w:4:h:10:vAlign:q}]", 10}, {"a[{i:w:4:h:10:y:3}]", 13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.markup);
        TextField* f = rich(row.markup);
        EXPECT_FLOAT_EQ(f->getInlineObject(0)->y, row.centreY);
    }
}

TEST_F(RichTextTest, ImagesFollowAlignmentWidthAndWrapping) {
    TextField* f = rich("ab [{i:w:20:marginLeft:3:marginRight:7}]cd", 200);
    Sprite* sprite = f->getInlineObject(0);
    EXPECT_FLOAT_EQ(sprite->x, 30 + 3 + 10);
    EXPECT_FLOAT_EQ(glyphX(*f, 3), 60);

    f->setAlign(6, -1);
    f->layout(0);
    f->buildQuads();
    // Line width 80 in 200: 60 to the right.
    EXPECT_FLOAT_EQ(sprite->x, 43 + 60);

    // Too narrow: "cd" and its image go to the second line.
    f->setAlign(2, -1);
    f->setWordWrap(true);
    f->width = 55;
    f->layout(0);
    f->buildQuads();
    EXPECT_EQ(f->textLayout.lineCount(), 2);
    EXPECT_EQ(f->getInlineImage(0)->lineIndex, 1);
    EXPECT_FLOAT_EQ(sprite->x, 3 + 10);
    EXPECT_FLOAT_EQ(glyphX(*f, 3), 30);
}

TEST_F(RichTextTest, SpansInAnotherFontGetASubField) {
    TestGlyphSetOptions other;
    other.name = "cyrillic.ttf";
    other.advance = 12;
    ASSERT_NE(makeTestGlyphSet(other), nullptr);
    registerTextStyle("rt_other", "cyrillic.ttf", 20, 0xFF0000, -1, false, 0, 0, 0, 0.6f, -1, -1);
    registerTextStyle("rt_tint", "", 0, 0x00FF00, -1, false, 0, 0, 0, 0.6f, -1, -1);

    TextField* f = rich("ab [[rt_other:cd]] [[rt_tint:ef]] [[rt_other:g]][{i:w:5}]");
    EXPECT_EQ(f->getText(), "ab cd ef g");
    ASSERT_EQ(f->styleSpanCount(), 3);
    ASSERT_EQ(f->subFieldCount(), 1);
    TextField* sub = f->getSubField(0);
    EXPECT_TRUE(sub->isSubField);
    EXPECT_EQ(sub->parentField.get(), f);
    EXPECT_EQ(sub->parent, f);
    EXPECT_EQ(sub->fontName, "cyrillic.ttf");
    EXPECT_EQ(sub->richSource, f->richSource);
    EXPECT_EQ(sub->getText(), f->getText());
    // The field draws a, b, e, f; the sub-field c, d, g at the same places.
    EXPECT_EQ(f->drawnGlyphCount, 4);
    EXPECT_EQ(sub->drawnGlyphCount, 3);
    EXPECT_FLOAT_EQ(glyphX(*f, 4), 42);
    EXPECT_FLOAT_EQ(glyphX(*sub, 4), 42);
    EXPECT_FLOAT_EQ(glyphX(*f, 6), 64);
    EXPECT_FLOAT_EQ(glyphX(*sub, 6), 64);
    // The image belongs to the field; the sub-field answers for it.
    EXPECT_EQ(spriteChildren(*sub), 0);
    ASSERT_NE(f->getInlineObject(0), nullptr);
    EXPECT_EQ(sub->getInlineObject(0), f->getInlineObject(0));

    f->disableRichText();
    EXPECT_FALSE(f->richText);
    EXPECT_EQ(f->subFieldCount(), 0);
    EXPECT_EQ(f->styleSpanCount(), 0);
    EXPECT_EQ(f->getText(), "ab cd ef g");
    EXPECT_EQ(f->richSource, "ab cd ef g");
    EXPECT_EQ(f->drawnGlyphCount, 7);
}

TEST_F(RichTextTest, LeavingRichModeKeepsThePlainText) {
    TextField* f = rich("a[{i:w:5}]b");
    ASSERT_EQ(spriteChildren(*f), 1);
    f->disableRichText();
    EXPECT_EQ(f->getText(), "ab");
    EXPECT_EQ(f->inlineImageCount(), 0);
    EXPECT_EQ(spriteChildren(*f), 0);
    EXPECT_FLOAT_EQ(glyphX(*f, 1), 10);
    f->disableRichText();
    EXPECT_EQ(f->getText(), "ab");

    // Setting another text rebuilds the sprites.
    TextField* g = rich("[{i:w:5}][{j:w:5}]");
    setMarkup(*g, "[{k:w:5}]");
    EXPECT_EQ(g->inlineImageCount(), 1);
    EXPECT_EQ(spriteChildren(*g), 1);
    EXPECT_EQ(g->getInlineImage(0)->name, "k");
}

}  // namespace
}  // namespace keld::testing
