#include <gtest/gtest.h>

#include <string>

#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Data.h"
#include "engine/display/text/TextStyle.h"
#include "engine/localisation/LanguageFonts.h"

namespace keld {
namespace {

// The table lives for the whole run: every test registers its own names.
class TextStyleTable : public ::testing::Test {
protected:
    void SetUp() override { resetDefaultFonts(); }
    void TearDown() override { resetDefaultFonts(); }

    static TextStyle* parse(const std::string& json) {
        Data node;
        EXPECT_TRUE(node.fromJson(json)) << json;
        return parseTextStyle(node);
    }
};

TEST_F(TextStyleTable, ColourTextsGiveGreyTwoPiecesAndWhite) {
    struct Row {
        const char* name;
        const char* text;
        int32_t rgb;
    } rows[] = {
        {"one number is grey", "200", 0xC8C8C8},
        {"two numbers: blue repeats green", "10,20", 0x0A1414},
        {"three numbers", "1,2,3", 0x010203},
        {"spaces are ignored", " 1 , 2 ,3 ", 0x010203},
        {"empty is white", "", 0xFFFFFF},
        {"only spaces are white", "   ", 0xFFFFFF},
    };
    for (const Row& row : rows) EXPECT_EQ(parseTextStyleColor(row.text), row.rgb) << row.name;
}

TEST_F(TextStyleTable, ParsedEntriesFollowTheirKeys) {
    struct Row {
        const char* name;
        const char* json;
        int32_t color, alignX, alignY;
        bool shadow;
    } rows[] = {
        {"color 200", R"({"name":"p1","color":"200"})", 0xC8C8C8, 2, -1, false},
        {"color absent", R"({"name":"p2"})", 0xFFFFFF, 2, -1, false},
        {"color empty", R"({"name":"p3","color":""})", 0xFFFFFF, 2, -1, false},
        {"black shadow, alpha absent", R"({"name":"p4","shadowColor":"0,0,0"})", 0xFFFFFF, 2, -1, true},
        {"shadow alpha 0", R"({"name":"p5","shadowColor":"0,0,0","shadowAlpha":0})", 0xFFFFFF, 2, -1, false},
        {"align Right, alignY b", R"({"name":"p6","align":"Right","alignY":"b"})", 0xFFFFFF, 3, 1, false},
        {"align x, alignY q", R"({"name":"p7","align":"x","alignY":"q"})", 0xFFFFFF, 2, -1, false},
        {"align centre, alignY T", R"({"name":"p8","align":"centre","alignY":"T"})", 0xFFFFFF, 6, 0, false},
        {"alignY C", R"({"name":"p9","alignY":"C"})", 0xFFFFFF, 2, 6, false},
    };
    for (const Row& row : rows) {
        const TextStyle* style = parse(row.json);
        ASSERT_NE(style, nullptr) << row.name;
        EXPECT_EQ(style->color, row.color) << row.name;
        EXPECT_EQ(style->alignX, row.alignX) << row.name;
        EXPECT_EQ(style->alignY, row.alignY) << row.name;
        EXPECT_EQ(style->hasShadow, row.shadow) << row.name;
        EXPECT_EQ(style->fontSize, 6) << row.name;
    }
    const TextStyle* shadow = findTextStyle("p4");
    EXPECT_EQ(shadow->shadowColor, 0);
    EXPECT_FLOAT_EQ(shadow->shadowAlpha, 1.0f);
    EXPECT_FLOAT_EQ(shadow->shadowOffsetX, -1.0f);
    EXPECT_FLOAT_EQ(shadow->shadowOffsetY, -1.0f);
}

TEST_F(TextStyleTable, FontValuesNameOrFillDefaultFonts) {
    setDefaultFonts("Primary.ttf", "Second.ttf", "Third.ttf", "Fourth.ttf");

    const TextStyle* primary = parse(R"({"name":"f1","font":"p","fontSize":20})");
    EXPECT_EQ(primary->fontName, "Primary.ttf");
    EXPECT_EQ(primary->fontSize, 20);
    EXPECT_EQ(primary->fontSlot, 0);

    const TextStyle* secondary = parse(R"({"name":"f2","font":"Face.ttf,s"})");
    EXPECT_EQ(secondary->fontName, "Face.ttf");
    EXPECT_EQ(getDefaultFont(1), "Face.ttf");
    EXPECT_EQ(getDefaultFont(0), "Primary.ttf");
    EXPECT_EQ(secondary->fontSlot, 1);

    const TextStyle* third = parse(R"({"name":"f3","font":"Other.otf,third"})");
    EXPECT_EQ(third->fontName, "Other.otf");
    EXPECT_EQ(getDefaultFont(2), "Other.otf");
    EXPECT_EQ(getDefaultFont(1), "Face.ttf");

    const TextStyle* unknownSlot = parse(R"({"name":"f4","font":"Plain.ttf,x"})");
    EXPECT_EQ(unknownSlot->fontName, "Plain.ttf");
    EXPECT_EQ(getDefaultFontSlot("Plain.ttf"), -1);

    const TextStyle* none = parse(R"({"name":"f5"})");
    EXPECT_EQ(none->fontName, "");
    EXPECT_EQ(none->fontSlot, -1);
}

TEST_F(TextStyleTable, ParsingGivesTheNodeEmptyAlignmentChildren) {
    Data node;
    ASSERT_TRUE(node.fromJson(R"({"name":"g1"})"));
    parseTextStyle(node);
    EXPECT_NE(node.find("align"), nullptr);
    EXPECT_NE(node.find("alignY"), nullptr);
    EXPECT_EQ(node.find("color"), nullptr);
}

TEST_F(TextStyleTable, RegisteringANameAgainKeepsItsSerialAndStamp) {
    TextStyle* first = registerTextStyle("r1", "A.ttf", 10, 0x102030, 2, false, 0, 1, 2, 0.5f, 1, -1);
    first->alignY = 6;
    first->stamp = 7;
    const int32_t serial = first->serial;
    TextStyle* other = registerTextStyle("r2", "A.ttf", 10, -1, -1, false, 0, 0, 0, 0.5f, -1, -1);
    EXPECT_NE(other->serial, serial);

    TextStyle* again = registerTextStyle("r1", "B.ttf", 12, 0x405060, 3, true, 0x111111, 3, 4, 0.25f, 2, -2);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->serial, serial);
    EXPECT_EQ(again->stamp, 7);
    EXPECT_EQ(again->alignY, 6);
    EXPECT_EQ(again->fontName, "B.ttf");
    EXPECT_EQ(again->fontSize, 12);
    EXPECT_EQ(again->color, 0x405060);
    EXPECT_EQ(again->alignX, 3);
    EXPECT_TRUE(again->hasShadow);
    EXPECT_FLOAT_EQ(again->letterSpacing, 4.0f);
    EXPECT_FLOAT_EQ(again->shadowOffsetY, -2.0f);
    EXPECT_EQ(findTextStyle("r1"), first);
    EXPECT_EQ(findTextStyle("never registered"), nullptr);
}

TEST_F(TextStyleTable, StyleFontsAreListedByNameWithSizesLargestFirst) {
    registerTextStyle("s1", "Zed.ttf", 12, -1, -1, false, 0, 0, 0, 0.5f, -1, -1);
    registerTextStyle("s2", "Zed.ttf", 30, -1, -1, false, 0, 0, 0, 0.5f, -1, -1);
    registerTextStyle("s3", "Zed.ttf", 12, -1, -1, false, 0, 0, 0, 0.5f, -1, -1);
    registerTextStyle("s4", "", 40, -1, -1, false, 0, 0, 0, 0.5f, -1, -1);
    const std::vector<StyleFontSizes> fonts = textStyleFonts();
    const StyleFontSizes* zed = nullptr;
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (i > 0) EXPECT_LT(fonts[i - 1].name, fonts[i].name);
        EXPECT_FALSE(fonts[i].name.empty());
        if (fonts[i].name == "Zed.ttf") zed = &fonts[i];
    }
    ASSERT_NE(zed, nullptr);
    EXPECT_EQ(zed->sizes, (std::vector<int32_t>{30, 12}));
}

TEST_F(TextStyleTable, LanguageSwitchClearsFontsThenGivesDefaultFontStylesTheNewFont) {
    TextStyle* byDefault = registerTextStyle("l1", getDefaultFont(0), 16, -1, -1, false, 0, 0, 0, 0.5f, -1, -1);
    TextStyle* ownFont = registerTextStyle("l2", "Own.ttf", 16, -1, -1, false, 0, 0, 0, 0.5f, -1, -1);
    ASSERT_EQ(byDefault->fontSlot, 0);

    GlobalEvents::dispatchEvent(GlobalEventIds::LANGUAGE_CHANGED);
    EXPECT_EQ(byDefault->fontName, "");
    EXPECT_EQ(ownFont->fontName, "");

    setDefaultFonts("New.ttf", "New.ttf", "", "");
    GlobalEvents::dispatchEvent(GlobalEventIds::LANGUAGE_FONTS_CHANGED_LATE);
    EXPECT_EQ(byDefault->fontName, "New.ttf");
    EXPECT_EQ(ownFont->fontName, "");
}

}  // namespace
}  // namespace keld
