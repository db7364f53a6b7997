// Label boxes on the bundle's label font: the parts, sizing to the text
// (one line, wrapped, a smallest width, the icon), padding, where label and
// icon go by alignment and side, the fitted label without autoSize, the
// shared format buffer, and a parent's child setters reaching the label.
#include <gtest/gtest.h>

#include <string>

#include "engine/display/text/TextField.h"
#include "engine/ui/progress/LabelBox.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class LabelBoxTest : public UiTest {
protected:
    LabelBox* box(const std::string& text) {
        auto* b = addToLayer<LabelBox>();
        b->setText(text);
        return b;
    }
    // The label's measured text (unscaled).
    static float textWidth(LabelBox& b) { return b.label()->getTextWidth(false); }
    static float textHeight(LabelBox& b) { return b.label()->getTextHeight(false); }
};

TEST_F(LabelBoxTest, APlainLabelBoxAndItsParts) {
    auto* b = make<LabelBox>();
    EXPECT_EQ(b->getClassName(), "LabelBox");
    EXPECT_TRUE(b->isLabelBox());
    EXPECT_FALSE(make<UIComponent>()->isLabelBox());
    ASSERT_EQ(b->getNumChildren(), 3);
    EXPECT_EQ(b->getChildAt(0), b->getChildById(1000));
    EXPECT_EQ(b->getChildAt(1), b->getChildById(1001));
    EXPECT_EQ(b->getChildAt(2), b->getChildById(1010));
    EXPECT_EQ(b->background()->getClassName(), "Sprite");
    EXPECT_EQ(b->icon()->getClassName(), "Sprite");
    TextField* label = b->label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->fontName, "Arial.ttf");
    EXPECT_EQ(label->fontSize, 6);
    EXPECT_TRUE(label->wordWrap);
    EXPECT_FLOAT_EQ(label->width, 100);
    EXPECT_TRUE(b->isEnabled());
}

TEST_F(LabelBoxTest, OneLineOfTextWithTwoPaddingsOfFive) {
    LabelBox* b = box("Gold");
    ASSERT_GT(textWidth(*b), 0.0f);
    EXPECT_FLOAT_EQ(b->width, textWidth(*b) + 10);
    EXPECT_FLOAT_EQ(b->height, textHeight(*b) + 10);
    EXPECT_FLOAT_EQ(b->background()->width, b->width);
    EXPECT_FLOAT_EQ(b->background()->height, b->height);
    // Left alignment, no icon: the label at the padding, bottom aligned.
    EXPECT_FLOAT_EQ(b->label()->x, 5);
    EXPECT_FLOAT_EQ(b->label()->y, 5);

    // A smallest width holds for a short text.
    b->minWidth = 200;
    b->layout();
    EXPECT_FLOAT_EQ(b->width, 200);
    // A scaled background keeps the box's size on screen.
    b->background()->setScale(2, 2, 1);
    b->layout();
    EXPECT_FLOAT_EQ(b->background()->width, 100);
    EXPECT_FLOAT_EQ(b->width, 200);
}

TEST_F(LabelBoxTest, AWrappedLabelUsesItsBoxWidth) {
    LabelBox* b = box("A rather long caption that cannot stay on one line of a hundred units");
    ASSERT_GE(b->label()->textLayout.lineCount(), 2);
    EXPECT_FLOAT_EQ(b->width, 100 + 10);
    EXPECT_FLOAT_EQ(b->height, textHeight(*b) + 10);
    EXPECT_GT(b->height, 2 * textHeight(*box("Gold")));
}

TEST_F(LabelBoxTest, Padding) {
    struct Row {
        float a, b, c, d;
        float top, right, bottom, left;
    } rows[] = {
        {3, -1, -1, -1, 3, 3, 3, 3},
        {3, 4, -1, -1, 4, 3, 4, 3},
        {1, 2, 3, 4, 1, 2, 3, 4},
        {1, -1, 3, -1, 1, -1, 3, -1},
    };
    LabelBox* b = box("Gold");
    for (const Row& row : rows) {
        b->setPadding(row.a, row.b, row.c, row.d);
        EXPECT_FLOAT_EQ(b->paddingTop, row.top) << row.a << row.b << row.c << row.d;
        EXPECT_FLOAT_EQ(b->paddingRight, row.right) << row.a << row.b << row.c << row.d;
        EXPECT_FLOAT_EQ(b->paddingBottom, row.bottom) << row.a << row.b << row.c << row.d;
        EXPECT_FLOAT_EQ(b->paddingLeft, row.left) << row.a << row.b << row.c << row.d;
        // Laid out again at once.
        EXPECT_FLOAT_EQ(b->width, textWidth(*b) + row.left + row.right) << row.a << row.b << row.c << row.d;
        EXPECT_FLOAT_EQ(b->height, textHeight(*b) + row.top + row.bottom) << row.a << row.b << row.c << row.d;
    }
}

TEST_F(LabelBoxTest, TheIconBesideTheText) {
    addTexture("coin", 16, 12);
    LabelBox* b = box("100");
    b->setChildImage(LabelBox::kIconId, "coin", 0, 0);
    const float text = textWidth(*b);
    const float labelHeight = b->label()->getTextHeight(true);
    Sprite* icon = b->icon();
    EXPECT_FLOAT_EQ(b->width, text + 10 + 16 + 5);
    // Before the text; the icon's top on the text's top.
    EXPECT_FLOAT_EQ(icon->x, 5);
    EXPECT_FLOAT_EQ(b->label()->x, 5 + 16 + 5);
    EXPECT_FLOAT_EQ(icon->y + 12, b->label()->y + labelHeight);

    struct Row {
        const char* what;
        int align, side;
        float labelX, iconX;
    };
    const float w = text + 10 + 16 + 5;
    const Row rows[] = {
        {"left, after", 2, 3, 5, 5 + text + 5},
        {"right, before", 3, 2, w - 100 - 5, w - 100 - 5 + 100 - text - 5 - 16},
        {"right, after", 3, 3, w - 16 - 5 - 100 - 5, w - 16 - 5},
        {"centre, before", 6, 2, (w - 100) * 0.5f, (w - 100) * 0.5f + 50 - text * 0.5f - 5 - 16},
        {"centre, after", 6, 3, (w - 100) * 0.5f, (w - 100) * 0.5f + 50 + text * 0.5f + 5},
    };
    for (const Row& row : rows) {
        b->label()->alignX = uint8_t(row.align);
        b->iconSide = row.side;
        b->layout();
        EXPECT_FLOAT_EQ(b->label()->x, row.labelX) << row.what;
        EXPECT_FLOAT_EQ(icon->x, row.iconX) << row.what;
    }
    // The offsets move each part after the placing.
    b->iconOffset = {1, 2};
    b->labelOffset = {-3, 4};
    b->layout();
    EXPECT_FLOAT_EQ(b->label()->x, (w - 100) * 0.5f - 3);
    EXPECT_FLOAT_EQ(icon->x, (w - 100) * 0.5f + 50 + text * 0.5f + 5 + 1);
    EXPECT_FLOAT_EQ(icon->y + 12, b->label()->y - 4 + labelHeight + 2);
}

TEST_F(LabelBoxTest, VerticalAlignment) {
    LabelBox* b = box("Gold");
    b->minWidth = 0;
    b->autoSize = false;
    b->fitLabelWidth = false;
    b->background()->setDimensions(80, 60);
    const float labelHeight = b->label()->getTextHeight(true);
    const struct {
        int align;
        float y;
    } rows[] = {{0, 60 - 5 - labelHeight}, {6, (60 - labelHeight) * 0.5f}, {1, 5}, {9, 5}};
    for (const auto& row : rows) {
        b->verticalAlign = row.align;
        b->layout();
        EXPECT_FLOAT_EQ(b->label()->y, row.y) << row.align;
        EXPECT_FLOAT_EQ(b->height, 60) << row.align;
    }
}

TEST_F(LabelBoxTest, WithoutAutoSizeTheLabelFitsTheBackground) {
    addTexture("coin", 16, 12);
    LabelBox* b = box("Gold");
    b->autoSize = false;
    b->setChildImage(LabelBox::kIconId, "coin", 0, 0);
    b->background()->setDimensions(150, 30);
    b->layout();
    EXPECT_FLOAT_EQ(b->label()->width, 150 - 5 - 5 - 16 - 5);
    EXPECT_FLOAT_EQ(b->width, 150);
    EXPECT_FLOAT_EQ(b->height, 30);
    b->autoHeight = true;
    b->layout();
    EXPECT_FLOAT_EQ(b->background()->height, textHeight(*b) + 10);
    EXPECT_FLOAT_EQ(b->background()->width, 150);
}

TEST_F(LabelBoxTest, FormattedTextThroughTheSharedBuffer) {
    LabelBox* b = box("");
    b->setTextf("%s", "100%");
    EXPECT_EQ(b->label()->getText(), "100%");
    EXPECT_FLOAT_EQ(b->width, textWidth(*b) + 10);
    b->setTextf("%d of %d", 3, 7);
    EXPECT_EQ(b->label()->getText(), "3 of 7");

    // 1,500 two-byte characters: the cut falls inside the 1,024th, which is
    // left out whole.
    std::string accents;
    for (int i = 0; i < 1500; ++i) accents += "\xC3\xA9";
    b->setTextf("%s", accents.c_str());
    EXPECT_EQ(b->label()->getText().size(), 2046u);
    EXPECT_EQ(b->label()->getText(), accents.substr(0, 2046));
    // A cut between whole characters keeps the 2,047 bytes.
    b->setTextf("x%s", accents.c_str());
    EXPECT_EQ(b->label()->getText().size(), 2047u);
    // Three- and four-byte characters.
    std::string wide = "ab";
    for (int i = 0; i < 700; ++i) wide += "\xE2\x82\xAC";
    b->setTextf("%s", wide.c_str());
    EXPECT_EQ(b->label()->getText().size(), 2 + 681u * 3);
    std::string emoji = "ab";
    for (int i = 0; i < 600; ++i) emoji += "\xF0\x9F\x98\x80";
    b->setTextf("%s", emoji.c_str());
    EXPECT_EQ(b->label()->getText().size(), 2 + 511u * 4);
}

TEST_F(LabelBoxTest, AParentsChildSettersReachTheLabelAndBackground) {
    auto* parent = addToLayer<UIComponent>();
    auto* b = make<LabelBox>();
    parent->addChildWithId(7, b);
    parent->setChildText(7, "Caption", "", 0, 0x00FF00);
    EXPECT_EQ(b->label()->getText(), "Caption");
    EXPECT_EQ(b->label()->getColor(), 0x00FF00);
    // The box was laid out for the new text.
    EXPECT_FLOAT_EQ(b->width, textWidth(*b) + 10);
    parent->setChildColor(7, 0x123456, 0, 0);
    EXPECT_EQ(b->background()->getColor(), 0x123456);
    EXPECT_TRUE(b->background()->isUntextured());
}

}  // namespace
}  // namespace keld::testing
