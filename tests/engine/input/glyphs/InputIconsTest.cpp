#include "engine/input/glyphs/InputIcons.h"

#include <gtest/gtest.h>

#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/input/actions/InputGlyph.h"
#include "support/TestGlyphSet.h"

namespace keld {
namespace {

class InputIconsTest : public ::testing::Test {
protected:
    void TearDown() override { InputIcons::resetSettings(); }
};

TEST_F(InputIconsTest, IconNamesByDeviceAndCode) {
    struct Row {
        const char* name;
        int device, code;
        bool light;
        const char* pauseLabel;
        const char* want;
    };
    const Row rows[] = {
        {"no code", 28, -1, false, "", "key_long_dark"},
        {"no pad code", 29, -1, false, "", "key_long_dark"},
        {"letter", 28, 5, false, "", "key_dark"},
        {"shift", 28, 1, false, "", "key_long_dark"},
        {"space", 28, 60, false, "", "key_long_dark"},
        {"cmd", 28, 3, false, "", "key_med_dark"},
        {"fn", 28, 4, false, "", "key_med_dark"},
        {"tab", 28, 62, false, "", "key_med_dark"},
        {"enter", 28, 73, false, "", "key_med_dark"},
        {"esc", 28, 75, false, "", "key_med_dark"},
        {"ctrl", 28, 2, false, "", "key_dark"},
        {"pad A", 29, 0, false, "", "button_dark"},
        {"pad A light", 29, 0, true, "", "button_light"},
        {"shoulder", 29, 4, false, "", "key_med_dark"},
        {"trigger", 29, 7, false, "", "key_med_dark"},
        {"select", 29, 17, false, "", "key_med_dark"},
        {"left stick", 29, 8, false, "", "button_dark_stick"},
        {"right stick", 29, 9, false, "", "button_dark_stick"},
        {"pause", 29, 10, false, "", "button_dark_pause"},
        {"pause labelled", 29, 10, false, "Menu", "button_dark"},
        {"d-up", 29, 11, false, "", "button_dark_up"},
        {"d-down", 29, 12, false, "", "button_dark_down"},
        {"d-left", 29, 13, false, "", "button_dark_left"},
        {"d-right", 29, 14, false, "", "button_dark_right"},
        {"stick click", 29, 16, true, "", "button_light_stick_click"},
        {"whole d-pad", 29, 19, false, "", "button_dark_dpad"},
        {"past the pad", 29, 18, false, "", "button_dark"},
        {"mouse device", 27, 0, false, "", "key_dark"},
    };
    for (const Row& row : rows) {
        InputIcons::settings().light = row.light;
        InputIcons::settings().pauseLabel = row.pauseLabel;
        EXPECT_EQ(InputIcons::iconName(row.device, row.code), row.want) << row.name;
    }
}

TEST_F(InputIconsTest, SizeTextGrowsOnlyForPadSticksAndTheWholeDpad) {
    EXPECT_EQ(InputIcons::sizeTextFor(28, 5), "size:auto*1.25");
    EXPECT_EQ(InputIcons::sizeTextFor(27, -1), "size:auto*1.25");
    for (int code : {8, 9, 15, 16, 19}) EXPECT_EQ(InputIcons::sizeTextFor(29, code), "size:auto*1.38") << code;
    for (int code : {0, 10, 14, 17}) EXPECT_EQ(InputIcons::sizeTextFor(29, code), "size:auto*1.25") << code;
    EXPECT_EQ(InputIcons::sizeTextFor(28, 8), "size:auto*1.25");
    InputGlyph stick;
    stick.device = 29;
    stick.code = 9;
    EXPECT_EQ(InputIcons::sizeText(stick), "size:auto*1.38");
    InputIcons::settings().iconSize = 2.0f;
    EXPECT_EQ(InputIcons::sizeTextFor(28, 5), "size:auto*2.00");
}

TEST_F(InputIconsTest, IconScale) {
    struct Row {
        const char* name;
        float x, y;
    };
    const Row rows[] = {
        {"shadow", 0.94f, 0.94f},
        {"button_dark_stick", 1.0f, 0.377f},
        {"button_dark_stick_click", 1.0f, 0.377f},
        {"key_dark", 1.0f, 0.58f},
    };
    for (const Row& row : rows) {
        const InputGlyphPair scale = InputIcons::getIconScale(row.name);
        EXPECT_FLOAT_EQ(scale.x, row.x) << row.name;
        EXPECT_NEAR(scale.y, row.y, 1e-6f) << row.name;
    }
}

// The label font needs the bundle's font file.
class LabelFontTest : public testing::GlyphSetTest {
protected:
    void TearDown() override {
        InputIcons::resetSettings();
        testing::GlyphSetTest::TearDown();
    }
};

TEST_F(LabelFontTest, StyleWhenSetElseTheDefaultFontInWhite) {
    auto* plain = new TextField(std::string(), 10);
    plain->setColorHex(0x203040, 0.5f);
    InputIcons::applyLabelFont(*plain);
    EXPECT_EQ(plain->fontName, "Arial.ttf");
    EXPECT_EQ(plain->fontSize, 14);
    EXPECT_EQ(plain->getColor(), 0xFFFFFF);
    EXPECT_FLOAT_EQ(plain->alpha, 0.5f);

    registerTextStyle("glyph label test", "Arial.ttf", 22, 0x102030, -1, false, 0, 0, 0, 0.6f, -1, -1);
    InputIcons::settings().styleName = "glyph label test";
    auto* styled = new TextField(std::string(), 10);
    InputIcons::applyLabelFont(*styled);
    EXPECT_EQ(styled->fontSize, 22);
    EXPECT_EQ(styled->getColor(), 0x102030);
    delete plain;
    delete styled;
}

}  // namespace
}  // namespace keld
