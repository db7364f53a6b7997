// Text fields: the typewriter, the quad indices and the font hand-over of a
// language switch.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "TextFieldTestSupport.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/Languages.h"
#include "engine/localisation/LocalisationHooks.h"
#include "support/TestClock.h"

namespace keld::testing {
namespace {

class TypewriterTest : public TextFieldTest {
protected:
    void SetUp() override {
        TextFieldTest::SetUp();
        setFrameRate(60);
    }
    void TearDown() override {
        resetFrameClock();
        TextFieldTest::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) GlobalEvents::dispatchEvent(GlobalEventIds::UPDATE_SCENE);
    }
    // Quads of the draw range.
    static int32_t quadsDrawn(const TextField& f) { return int32_t(f.primaryRecord->drawRange->count / 6); }

    FakeClockScope clock;
};

TEST_F(TypewriterTest, NothingForTheDelayThenRateCharactersASecond) {
    TextField* f = textField(std::string(100, 'a'), 2000, 40);
    f->startTypewriter(60, 1.0f);
    frames(59);
    EXPECT_EQ(quadsDrawn(*f), 0);
    EXPECT_FALSE(f->hasVisibleGlyphs);
    frames(31);  // the delay ends within a frame; then half a second
    EXPECT_NEAR(quadsDrawn(*f), 30, 1);
    const auto* indices = static_cast<const uint16_t*>(f->revealIndexBuffer->data());
    EXPECT_EQ((std::array<uint16_t, 6>{indices[6], indices[7], indices[8], indices[9], indices[10], indices[11]}),
              (std::array<uint16_t, 6>{4, 5, 6, 7, 4, 6}));
    frames(80);
    EXPECT_EQ(quadsDrawn(*f), 100);
    EXPECT_FLOAT_EQ(f->revealedCount, 100.0f);
}

TEST_F(TypewriterTest, WithAShadowBothQuadLayersAreRevealed) {
    TextField* f = textField("abcd");
    f->setShadow(0, 0.5f, 1, -1);
    f->startTypewriter(60, 0.0f);
    f->revealedCount = 2;
    f->updateRevealRange();
    EXPECT_EQ(quadsDrawn(*f), 4);
    const auto* indices = static_cast<const uint16_t*>(f->revealIndexBuffer->data());
    EXPECT_EQ(indices[12], 16);  // the glyph quads start behind the four shadow quads
}

TEST_F(TypewriterTest, RichTextPassesSpacesTabsAndLineFeedsWithoutUsingTheReveal) {
    TextField* f = textField("ab\tc\nde");
    f->richText = true;  // the reveal reads the placements only
    f->startTypewriter(60, 0.0f);
    struct Row {
        float revealed;
        int32_t quads;
    } rows[] = {{0, 0}, {2, 2}, {3, 3}, {5, 5}};
    for (const Row& row : rows) {
        f->revealedCount = row.revealed;
        f->updateRevealRange();
        EXPECT_EQ(quadsDrawn(*f), row.quads * 2) << row.revealed;  // two layers in rich text
    }

    // An inline image shows once the reveal reached its character.
    auto* sprite = new Sprite();
    f->addChild(sprite);
    auto image = std::make_unique<TextField::InlineImage>();
    image->sprite = sprite;
    image->charIndex = 4;
    f->inlineImages.push_back(std::move(image));
    f->revealedCount = 2;  // a, b: position 2
    f->updateRevealRange();
    EXPECT_FALSE((sprite->visibilityCounter >= 1));
    f->revealedCount = 3;  // a, b, the tab passed, c: position 4
    f->updateRevealRange();
    EXPECT_TRUE((sprite->visibilityCounter >= 1));
    f->inlineImages.clear();
}

TEST_F(TypewriterTest, AnInlineImageShowsWhenTheRevealReachesIt) {
    TextField* f = field();
    f->width = 400;
    f->height = 100;
    f->enableRichText();
    const std::string markup = "Gold [{coin:w:10}] 100";
    f->setText(markup);
    if (f->text == markup) f->richTextChanged();
    ASSERT_EQ(f->inlineImageCount(), 1);
    Sprite* sprite = f->getInlineObject(0);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(f->getInlineImage(0)->charIndex, 5);
    f->startTypewriter(60, 0.0f);
    struct Row {
        float revealed;
        bool shown;
    } rows[] = {{0, false}, {4, false}, {5, true}, {7, true}};
    for (const Row& row : rows) {
        f->revealedCount = row.revealed;
        f->updateRevealRange();
        EXPECT_EQ(sprite->visibilityCounter >= 1, row.shown) << row.revealed;
    }
}

TEST_F(TypewriterTest, FinishingShowsTheWholeTextInEverySubField) {
    TextField* f = textField("abcdef");
    TextField* sub = field();
    sub->isSubField = true;
    sub->setText("xyz");
    f->addChild(sub);
    f->subFields.emplace_back(sub);
    f->startTypewriter(10, 5.0f);
    EXPECT_TRUE(sub->typewriter);
    frames(2);
    EXPECT_EQ(quadsDrawn(*f), 0);
    EXPECT_EQ(quadsDrawn(*sub), 0);
    f->finishTypewriter();
    EXPECT_EQ(quadsDrawn(*f), 6);
    EXPECT_EQ(quadsDrawn(*sub), 3);
    frames(1);
    EXPECT_EQ(quadsDrawn(*f), 6);
}

TEST_F(TypewriterTest, QuadIndicesFlipTheirWinding) {
    struct Row {
        bool flipped;
        std::array<uint16_t, 12> indices;
    } rows[] = {
        {false, {8, 9, 10, 11, 8, 10, 12, 13, 14, 15, 12, 14}},
        {true, {10, 8, 11, 10, 9, 8, 14, 12, 15, 14, 13, 12}},
    };
    for (const Row& row : rows) {
        std::array<uint16_t, 12> out{};
        TextField::fillQuadIndices(out.data(), 2, 8, row.flipped);
        EXPECT_EQ(out, row.indices) << row.flipped;
    }
}

// The language switch with the French tables of the localisation tests.
class LanguageSwitchTest : public TextFieldTest {
protected:
    void SetUp() override {
        TextFieldTest::SetUp();
        resetLocalization();
        resetLocalisationHooks();
        LocalisationHooks& hooks = localisationHooks();
        hooks.readBundleFile = [this](const std::string& name, std::string& bytes) {
            auto found = files.find(name);
            if (found == files.end()) return false;
            bytes = found->second;
            return true;
        };
        hooks.isBundleResource = [this](const std::string& name) { return files.count(name) != 0; };
        hooks.preferredLanguage = [] { return 0; };
        files["keld_strings_v1_fr.csv"] = "k,n,t\nlabel_ok,,D'accord\nlabel_level_of_level_number,,Niveau %d sur %d\n";
        files["keld_strings_v2_fr.csv"] = "k,n,t\nlabel_bonus_from_source,,[[1]] : bonus de [[0]]\nlabel_yes,,Oui\n";
        initLocalization(nullptr);
    }
    void TearDown() override {
        resetLocalization();
        resetLocalisationHooks();
        TextFieldTest::TearDown();
    }
    std::map<std::string, std::string> files;
};

TEST_F(LanguageSwitchTest, BitmapFontsStayLabelsTranslateAndStylesApplyAgain) {
    // A bitmap font's name (its sheet is not needed for the hand-over).
    TextField* bitmap = field("", 0);
    bitmap->fontName = "digits.png";
    bitmap->fontSize = 10;
    bitmap->setText("123");

    TextField* label = textField(getLabel(0));
    label->labelId = 0;
    ASSERT_EQ(label->getText(), "OK");

    TextStyle* style = registerTextStyle("switch style", "Arial.ttf", 20, 0x102030, 6, false, 0, 0, 0, 0.5f, -1, -1);
    TextField* styled = field("switch style", 0);
    styled->setText("styled");
    styled->alignX = 2;  // a style applied again puts its alignment back

    setLanguage(4);
    EXPECT_EQ(bitmap->fontName, "digits.png");
    EXPECT_EQ(bitmap->fontSize, 10);
    EXPECT_EQ(bitmap->getText(), "123");
    EXPECT_EQ(bitmap->savedFontKind, 255);

    EXPECT_EQ(label->getText(), "D'accord");
    EXPECT_EQ(label->labelId, 0);
    EXPECT_EQ(label->fontName, "Arial.ttf");

    EXPECT_EQ(styled->styleName, "switch style");
    EXPECT_EQ(styled->fontName, "Arial.ttf");
    EXPECT_NE(styled->font(), nullptr);
    EXPECT_EQ(styled->alignX, 6);
    EXPECT_EQ(styled->appliedStyleStamp, style->stamp);
    EXPECT_EQ(styled->getText(), "styled");
}

}  // namespace
}  // namespace keld::testing
