// Text fields against the test font (advance 10, line height 20): setting,
// formatting and appending text, labels, format strings, layout-document
// attributes, fitting into a box and the text's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TextFieldTestSupport.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/os/Log.h"
#include "engine/data/Data.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/localisation/Labels.h"

namespace keld::testing {
namespace {

std::vector<std::string> logLines;
void captureLog(const std::string& line) { logLines.push_back(line); }

class TextFieldTextApiTest : public TextFieldTest {
protected:
    void SetUp() override {
        TextFieldTest::SetUp();
        logLines.clear();
        setLogSink(captureLog);
    }
    void TearDown() override {
        setLogSink(nullptr);
        TextFieldTest::TearDown();
    }
};

// The quads' positions, for comparing two layouts.
std::vector<float> quadPositions(const TextField& f) { return f.textLayout.positions(); }

// --- Setting text -------------------------------------------------------------------------------

TEST_F(TextFieldTextApiTest, ALabelIdLastsUntilTheTextIsSetAndSurvivesAppending) {
    registerLabel(0, 9871, "TEXT_API_GREETING", "Hello");
    TextField* f = textField("");
    f->setLabel(9871);
    EXPECT_EQ(f->getText(), "Hello");
    EXPECT_EQ(f->labelId, 9871);
    f->appendText("!");
    EXPECT_EQ(f->getText(), "Hello!");
    EXPECT_EQ(f->labelId, 9871);
    f->setText("Bye");
    EXPECT_EQ(f->labelId, -1);

    f->setLabel(9871);
    f->setTextFormatted("%d", 5);
    EXPECT_EQ(f->getText(), "5");
    EXPECT_EQ(f->labelId, -1);
}

TEST_F(TextFieldTextApiTest, FormattedTextIsCutAt2047BytesAndTheSameTextIsNotLaidOutAgain) {
    TextField* f = textField("");
    const std::string long3000(3000, 'x');
    f->setTextFormatted("%s", long3000.c_str());
    EXPECT_EQ(f->getText(), long3000.substr(0, 2047));

    f->setTextFormatted("%s=%d", "gold", 12);
    EXPECT_EQ(f->getText(), "gold=12");
    const uint64_t layouts = f->textLayout.layoutCount();
    f->setTextFormatted("%s=%d", "gold", 12);
    EXPECT_EQ(f->textLayout.layoutCount(), layouts);
}

TEST_F(TextFieldTextApiTest, AppendingFormattedTextLaysOutOnlyTheNewCharacters) {
    TextField* f = textField("abc");
    f->appendFormatted("%d%s", 12, "d");
    EXPECT_EQ(f->getText(), "abc12d");
    EXPECT_EQ(f->lastLayoutFrom, 3);
    const std::vector<float> appended = quadPositions(*f);

    // The same text laid out whole puts every glyph at the same place.
    TextField* whole = textField("abc12d");
    EXPECT_EQ(whole->lastLayoutFrom, 0);
    EXPECT_EQ(appended, quadPositions(*whole));
    EXPECT_EQ(f->glyphCount, 6);

    // Characters, not bytes, count.
    TextField* wide = textField("\xE4\xB8\x80z");
    wide->appendFormatted("y");
    EXPECT_EQ(wide->lastLayoutFrom, 2);

    f->appendText("e");
    EXPECT_EQ(f->getText(), "abc12de");
    EXPECT_EQ(f->lastLayoutFrom, 0);
}

TEST_F(TextFieldTextApiTest, TextChangesRestartTheTypewriterAndDropTheColourSpans) {
    TextField* f = textField("abc");
    f->typewriter = true;
    f->revealStartDelay = 1.5f;
    f->revealedCount = 3.0f;
    f->revealDelay = 0.0f;
    f->charColorSpans.push_back(CharColorSpan{0, 2, 0xFF0000FFu});
    f->setText("abcd");
    EXPECT_FLOAT_EQ(f->revealedCount, 0.0f);
    EXPECT_FLOAT_EQ(f->revealDelay, 1.5f);
    EXPECT_TRUE(f->charColorSpans.empty());

    for (bool formatted : {false, true}) {
        f->charColorSpans.push_back(CharColorSpan{0, 2, 0xFF0000FFu});
        if (formatted) {
            f->appendFormatted("%c", 'f');
        } else {
            f->appendText("e");
        }
        EXPECT_TRUE(f->charColorSpans.empty());
    }
    EXPECT_EQ(f->getText(), "abcdef");
}

TEST_F(TextFieldTextApiTest, ARichFieldHandsItsBoxAndMarkupToItsSubFields) {
    TextField* f = textField("", 300, 60);
    f->richText = true;
    f->wordWrap = true;
    TextField* sub = field();
    sub->isSubField = true;
    sub->richText = true;
    sub->parentField = f;
    f->subFields.emplace_back(sub);
    f->setText("abc def");
    EXPECT_TRUE(sub->wordWrap);
    EXPECT_FLOAT_EQ(sub->width, 300.0f);
    EXPECT_FLOAT_EQ(sub->height, 60.0f);
    EXPECT_EQ(sub->richSource, f->richSource);
    f->subFields.clear();
}

TEST_F(TextFieldTextApiTest, ReplacingInTheLayoutTextNeedsAFieldFromALayoutDocument) {
    TextField* f = textField("Gold: 5 of 5");
    f->replaceInLayoutText("5", "7", false);
    EXPECT_EQ(f->getText(), "Gold: 5 of 5");

    f->addStringProperty("sdkText", "Gold: N of N");
    f->replaceInLayoutText("5", "7", false);
    EXPECT_EQ(f->getText(), "Gold: 7 of 7");
    f->replaceInLayoutText("N", "9", true);
    EXPECT_EQ(f->getText(), "Gold: 9 of 9");
}

// --- Format strings --------------------------------------------------------------------------------

TEST_F(TextFieldTextApiTest, AFormatWithoutCommaIsAStyleOrAFontAtSize6) {
    registerTextStyle("api style", "Arial.ttf", 20, 0x102030, 3, false, 0, 0, 0, 0, 4, -1);
    TextField* styled = field("", 0);
    styled->setFormat("api style");
    EXPECT_EQ(styled->styleName, "api style");
    EXPECT_EQ(styled->fontSize, 20);
    EXPECT_EQ(styled->alignX, 3);

    TextField* named = field("", 0);
    named->setFormat("Arial.ttf");
    EXPECT_EQ(named->fontName, "Arial.ttf");
    EXPECT_EQ(named->fontSize, 6);

    // An empty format gives a field without font the primary default font.
    TextField* empty = field("", 0);
    empty->setFormat("");
    EXPECT_EQ(empty->fontName, getDefaultFont(0));
    EXPECT_EQ(empty->fontSize, 6);
    TextField* kept = field();
    kept->setFormat("");
    EXPECT_EQ(kept->fontSize, 20);
}

TEST_F(TextFieldTextApiTest, AFivePieceFormatSetsFontAlignmentSpacingAndShadow) {
    TextField* f = field("", 0);
    f->setFormat("p,20,c,2,0.5r");
    EXPECT_EQ(f->font(), font);
    EXPECT_EQ(f->fontName, getDefaultFont(0));
    EXPECT_EQ(f->fontSize, 20);
    EXPECT_EQ(f->alignX, 6);
    EXPECT_FLOAT_EQ(f->lineSpacing, 2.0f);
    EXPECT_TRUE(f->shadowOn);
    EXPECT_EQ(f->shadowR + f->shadowG + f->shadowB, 0);
    EXPECT_FLOAT_EQ(f->shadowAlpha, 0.5f);
    EXPECT_FLOAT_EQ(f->shadowOffsetX, 1.0f);
    EXPECT_FLOAT_EQ(f->shadowOffsetY, -1.0f);

    f->setFormat("Arial.ttf,20,,0,0.25");
    EXPECT_EQ(f->alignX, 6);
    EXPECT_FLOAT_EQ(f->shadowAlpha, 0.25f);
    EXPECT_FLOAT_EQ(f->shadowOffsetX, -1.0f);
}

TEST_F(TextFieldTextApiTest, TheThirdPieceAlignsByItsFirstLetter) {
    struct Row {
        const char* piece;
        int expected;
    };
    const Row rows[] = {{"Left", 2}, {"left", 2}, {"Right", 3}, {"r", 3}, {"center", 6},
                        {"C", 6},    {"x", 5},    {"5", 5},     {"", 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.piece);
        TextField* f = field();
        f->alignX = 5;  // no code of its own: shows what is kept
        f->setFormat(std::string("p,20,") + row.piece);
        EXPECT_EQ(f->alignX, row.expected);
    }
}

// --- Layout-document attributes -------------------------------------------------------------------

Data node(std::initializer_list<std::pair<const char*, const char*>> keys) {
    Data n;
    for (const auto& [key, value] : keys) n.child(key).setText(value);
    return n;
}

TEST_F(TextFieldTextApiTest, TheVerticalPivotAlignsTheText) {
    struct Row {
        const char* ry;
        int alignY;
        float pivotY;
    };
    const Row rows[] = {{"0.5", 6, 20.0f}, {"1", 0, 40.0f}, {"0", 1, 0.0f}, {"0.3", 1, 12.0f}, {"25", 1, 25.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ry);
        TextField* f = field();
        f->applyAttributes(node({{"w", "100"}, {"h", "40"}, {"ry", row.ry}, {"lbl_t", "ab"}}));
        EXPECT_EQ(f->alignY, row.alignY);
        EXPECT_FLOAT_EQ(f->pivotY, row.pivotY);
    }
}

TEST_F(TextFieldTextApiTest, WithoutABoxTheFieldIsSizedToItsText) {
    TextField* f = field();
    f->fitRemembered = true;
    f->applyAttributes(node({{"lbl_t", "ab\\ncd"}, {"lbl_st", "p,20"}}));
    EXPECT_EQ(f->getText(), "ab\ncd");
    EXPECT_FALSE(f->fitRemembered);
    EXPECT_FLOAT_EQ(f->width, f->textWidth);
    EXPECT_FLOAT_EQ(f->height, f->textHeight);
    EXPECT_GT(f->textHeight, 20.0f);  // two lines
    EXPECT_FLOAT_EQ(f->scaleX, 1.0f);
}

TEST_F(TextFieldTextApiTest, WithABoxTheTextIsFittedAndStaysFitted) {
    TextField* f = field();
    f->applyAttributes(node({{"w", "100"}, {"h", "20"}, {"lbl_t", "abcde"}, {"lbl_st", "p,20"}}));
    EXPECT_TRUE(f->fitRemembered);
    EXPECT_FLOAT_EQ(f->fitWidth, 100.0f);
    EXPECT_FLOAT_EQ(f->scaleX, 1.0f);  // fits at scale 1
    EXPECT_FLOAT_EQ(f->width, 100.0f);

    // Twenty characters are twice as wide as the box.
    f->setText("abcdefghijklmnopqrst");
    const float textWidth = f->textWidth;
    EXPECT_NEAR(f->scaleX, 100.0f / textWidth, 1e-5f);
    EXPECT_NEAR(f->width * f->scaleX, 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(f->height, 20.0f);
}

TEST_F(TextFieldTextApiTest, AttributesAfterTheTextSetColourScaleAndLayoutText) {
    TextField* f = field();
    f->applyAttributes(node({{"lbl_t", "Gold"}, {"color", "255, 0,128"}, {"sx", "2"}, {"a", "0.5"},
                             {"x", "30"}, {"otype", "7"}, {"lbl_ww", "1"}}));
    EXPECT_EQ(f->color[2], 255);
    EXPECT_EQ(f->color[1], 0);
    EXPECT_EQ(f->color[0], 128);
    EXPECT_FLOAT_EQ(f->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(f->scaleY, 2.0f);
    EXPECT_FLOAT_EQ(f->alpha, 0.5f);
    EXPECT_FLOAT_EQ(f->x, 30.0f);
    EXPECT_EQ(f->objectType, 7);
    EXPECT_TRUE(f->wordWrap);
    EXPECT_EQ(f->getStringProperty("sdkText"), f->richText ? f->richSource : f->getText());

    // A colour gives as many channels as it has.
    TextField* red = field();
    red->applyAttributes(node({{"color", "9"}, {"sy", "3"}}));
    EXPECT_EQ(red->color[2], 9);
    EXPECT_EQ(red->color[1], 255);
    EXPECT_FLOAT_EQ(red->scaleY, 3.0f);
}

TEST_F(TextFieldTextApiTest, AnOriginAlignsTheFieldToTheNamedSiblingOrTheParent) {
    auto* parent = new Sprite();
    parent->width = 400;
    parent->height = 300;
    auto* box = new Sprite();
    box->setName("box");
    box->x = 100;
    box->y = 50;
    box->width = 80;
    box->height = 40;
    parent->addChild(box);
    TextField* toBox = field();
    TextField* toParent = field();
    parent->addChild(toBox);
    parent->addChild(toParent);
    toParent->setName("self");
    // Code 0: the left edges meet, plus the field's own x.
    toBox->applyAttributes(node({{"lbl_t", "ab"}, {"x", "5"}, {"ori", "0"}, {"ref", "box"}}));
    toParent->applyAttributes(node({{"lbl_t", "ab"}, {"x", "5"}, {"ori", "0"}, {"ref", "self"}}));
    EXPECT_FLOAT_EQ(toBox->getLeft(), box->getLeft() + 5.0f);
    EXPECT_FLOAT_EQ(toParent->getLeft(), 5.0f);
    delete parent;
}

// --- Fitting ------------------------------------------------------------------------------------

TEST_F(TextFieldTextApiTest, FittingScalesDownToTheBoxButNeverBelowAFifth) {
    struct Row {
        const char* name;
        bool wrap;
        float boxFraction;  // of the text width
        float maxScale;
        float expectedScale;  // negative: only checked to be at least 0.2
    };
    const Row rows[] = {
        {"twice as wide", false, 0.5f, 1.0f, 0.5f},
        {"fits at maxScale", false, 2.0f, 1.5f, 1.5f},
        {"far too wide", false, 0.01f, 1.0f, 0.2f},
        {"small maxScale without wrap", false, 2.0f, 0.1f, 0.1f},
        {"wrapping, far too narrow", true, 0.01f, 1.0f, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextField* f = textField("abcdefghij", 1000, 20);
        f->setWordWrap(row.wrap);
        const float w = f->textWidth * row.boxFraction;
        f->fitToBox(w, 0.0f, row.maxScale);
        if (row.expectedScale > 0.0f) {
            EXPECT_NEAR(f->scaleX, row.expectedScale, 1e-5f);
            EXPECT_NEAR(f->width, w / row.expectedScale, 1e-3f);
        } else {
            EXPECT_GE(f->scaleX, 0.2f);
            EXPECT_LT(f->scaleX, 0.2f + 0.0667f);
        }
        EXPECT_FLOAT_EQ(f->scaleY, f->scaleX);
        EXPECT_FLOAT_EQ(f->height, 20.0f);  // h 0 keeps the height
    }
}

TEST_F(TextFieldTextApiTest, WrappingWithAMaxScaleBelowAFifthAppliesItOnce) {
    TextField* f = textField("abcdefghij abcdefghij", 1000, 20);
    f->setWordWrap(true);
    const uint64_t layouts = f->textLayout.layoutCount();
    f->fitToBox(50.0f, 30.0f, 0.1f);
    EXPECT_EQ(f->textLayout.layoutCount(), layouts + 1);
    EXPECT_FLOAT_EQ(f->scaleX, 0.1f);
    EXPECT_FLOAT_EQ(f->width, 500.0f);
    EXPECT_FLOAT_EQ(f->height, 300.0f);  // h over the scale with wrapping
}

TEST_F(TextFieldTextApiTest, WrappingSearchesDownUntilTheTextFitsTheHeight) {
    // Two 100-wide words: at scale 1 in a 100 box they take two lines (40 > 30).
    TextField* f = textField("abcdefghij abcdefghij", 1000, 20);
    f->setWordWrap(true);
    f->fitToBox(100.0f, 30.0f, 1.0f);
    EXPECT_LT(f->scaleX, 1.0f);
    EXPECT_GE(f->scaleX, 0.2f);
    EXPECT_LE(f->textHeight * f->scaleY, 30.0f);
    EXPECT_LE(f->textWidth * f->scaleX, 110.0f);
    EXPECT_NEAR(f->width * f->scaleX, 100.0f, 1e-3f);
}

TEST_F(TextFieldTextApiTest, FittingKeepsTheRelativePivotAndRetargetsARunningScale) {
    TextField* f = textField("abcdefghij", 200, 20);
    f->setPivot(100.0f, 10.0f, 0.0f);
    auto* scale = AnimationTemplated<FloatScaleTransform>::allocate();
    scale->setAnimationTarget(f);
    scale->setValueAddress(&f->scaleX);
    Animation* running = globalAnimator().addAnimation(scale, 0, 0, 3.0f, 1.0f, 0.0f);
    ASSERT_NE(running, nullptr);
    const float w = f->textWidth * 0.5f;
    f->fitToBox(w, 0.0f, 1.0f);
    EXPECT_NEAR(f->pivotX, f->width * 0.5f, 1e-3f);
    EXPECT_NEAR(f->pivotY, 10.0f, 1e-5f);
    EXPECT_NEAR(running->endValue(), 0.5f, 1e-5f);
    globalAnimator().stopAnimationsOf(f);
}

TEST_F(TextFieldTextApiTest, ANonFiniteBoxIsRefusedAndLeavesTheFieldAsItIs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        float w, h, maxScale;
    };
    const Row rows[] = {{"width", nan, 20, 1}, {"height", 100, inf, 1}, {"maxScale", 100, 20, nan},
                        {"negative infinity", -inf, 20, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (bool wrap : {false, true}) {
            TextField* f = textField("abcdefghij", 200, 20);
            f->setWordWrap(wrap);
            logLines.clear();
            f->fitToBoxRemembered(row.w, row.h, row.maxScale);
            EXPECT_FLOAT_EQ(f->scaleX, 1.0f);
            EXPECT_FLOAT_EQ(f->width, 200.0f);
            EXPECT_FLOAT_EQ(f->height, 20.0f);
            EXPECT_EQ(logLines.size(), 1u);
        }
    }
}

TEST_F(TextFieldTextApiTest, SizingToTheTextForgetsARememberedFit) {
    TextField* f = textField("abcdefghij", 200, 100);
    f->fitToBoxRemembered(50.0f, 20.0f, 1.0f);
    EXPECT_TRUE(f->fitRemembered);
    f->setText("abcdefghijabcdefghij");
    EXPECT_NEAR(f->width * f->scaleX, 50.0f, 1e-3f);
    f->sizeToText();
    EXPECT_FALSE(f->fitRemembered);
    EXPECT_FLOAT_EQ(f->width, f->textWidth);
    const float scale = f->scaleX;
    f->setText("ab");
    EXPECT_FLOAT_EQ(f->scaleX, scale);
}

// --- Measurements -----------------------------------------------------------------------------------

TEST_F(TextFieldTextApiTest, TheTextsEdgesFollowTheAlignment) {
    struct Row {
        int alignX;
        float left, right;
    };
    // Box 200 at x 10 with pivot 20, scale 0.5: edges 0 and 100.
    for (const Row& row : {Row{2, 0, 0}, Row{3, 0, 0}, Row{6, 0, 0}}) {
        SCOPED_TRACE(row.alignX);
        TextField* f = textField("abcd", 200, 40);
        f->alignX = uint8_t(row.alignX);
        f->x = 10;
        f->y = 30;
        f->markWorldMoved();
        f->setPivot(20, 8, 0);
        f->setScale(0.5f, 0.5f, 1.0f);
        const float text = f->getTextWidth(true);
        EXPECT_FLOAT_EQ(text, f->textWidth * 0.5f);
        const float expectedLeft = row.alignX == 3 ? 100 - text : row.alignX == 6 ? 50 - text / 2 : 0;
        EXPECT_FLOAT_EQ(f->getTextLeft(), expectedLeft);
        EXPECT_FLOAT_EQ(f->getTextRight(), expectedLeft + text);
        EXPECT_FLOAT_EQ(f->getTextCenterX(), expectedLeft + text / 2);
        EXPECT_FLOAT_EQ(f->getTextTop(), 26.0f);
        EXPECT_FLOAT_EQ(f->getTextBottom(), 26.0f + f->textHeight * 0.5f);
        EXPECT_FLOAT_EQ(f->getTextCenterY(), 26.0f + f->textHeight * 0.25f);
    }
}

TEST_F(TextFieldTextApiTest, MeasuringLaysOutAgainOnlyWhenSpacingOrTheBoxChanged) {
    TextField* f = textField("abcd", 200, 40);
    f->getTextWidth(false);
    const uint64_t layouts = f->textLayout.layoutCount();
    f->getTextWidth(true);
    f->getTextHeight(true);
    EXPECT_EQ(f->textLayout.layoutCount(), layouts);
    f->letterSpacing = 3.0f;
    const float wider = f->getTextWidth(false);
    EXPECT_EQ(f->textLayout.layoutCount(), layouts + 1);
    EXPECT_GT(wider, 0.0f);
}

TEST_F(TextFieldTextApiTest, TheSourceTextIsTheRichSourceWhileRichTextIsOn) {
    TextField* f = textField("");
    f->setText("plain [b]");
    EXPECT_EQ(f->getSourceText(), "plain [b]");
    f->enableRichText();
    f->setText("[{color:ff0000}]red");
    EXPECT_EQ(f->getSourceText(), "[{color:ff0000}]red");
    EXPECT_NE(f->getText(), f->getSourceText());
}

}  // namespace
}  // namespace keld::testing
