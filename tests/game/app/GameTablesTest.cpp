// The game's two tables: the 53 text styles registered in order on the font
// slots, and the atlas frames (five sheets, 501 names, the 1x and 4x sets
// by the high-density option and the pixel scale, the ten fixed rectangles,
// the packing inside each sheet and the sheets' pictures in the bundle).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/display/text/TextStyle.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "game/app/AtlasFrameTable.h"
#include "game/app/TextStyleTable.h"
#include "support/ProgramPicture.h"
#include "tests/game/app/GameTablesScope.h"

namespace keld::testing {
namespace {

using game::AtlasFrameEntry;
using game::AtlasFrameRect;
using game::AtlasFrameTable;
using game::TextStyleRow;
using game::TextStyleTable;

class GameTablesTest : public ::testing::Test {
protected:
    void SetUp() override { setDefaultFonts("lionv2c.ttf", "FjallaOne-Regular.ttf", "Arial.ttf", "Arial.ttf"); }
    void TearDown() override { resetDefaultFonts(); }
    test::GameTablesScope tables;
};

TEST_F(GameTablesTest, TheStylesRegisterInTableOrderOnTheirSlotsFonts) {
    ASSERT_EQ(TextStyleTable::registerAll(), 53);
    int32_t lastSerial = INT32_MIN;
    std::vector<std::string> shadowed;
    for (const TextStyleRow& row : TextStyleTable::rows()) {
        SCOPED_TRACE(row.name);
        const TextStyle* style = findTextStyle(row.name);
        ASSERT_NE(style, nullptr);
        EXPECT_GT(style->serial, lastSerial) << "numbered in table order";
        lastSerial = style->serial;
        EXPECT_EQ(style->fontName, row.fontSlot == 0 ? "lionv2c.ttf" : "FjallaOne-Regular.ttf");
        EXPECT_EQ(style->fontSlot, row.fontSlot);
        EXPECT_EQ(style->fontSize, row.fontSize);
        EXPECT_EQ(style->color, row.color);
        EXPECT_EQ(style->alignX, row.align);
        EXPECT_EQ(style->alignY, -1);
        EXPECT_EQ(style->lineSpacing, float(row.lineSpacing));
        EXPECT_EQ(style->letterSpacing, 0.0f);
        EXPECT_EQ(style->shadowColor, 0x000000);
        EXPECT_EQ(style->shadowAlpha, 1.0f);
        EXPECT_EQ(style->shadowOffsetX, float(row.shadowOffsetX));
        EXPECT_EQ(style->shadowOffsetY, float(row.shadowOffsetY));
        if (style->hasShadow) shadowed.push_back(row.name);
    }
    EXPECT_EQ(shadowed, std::vector<std::string>{"damageNumbers"});

    // Rows read from the table as the game's screens name them.
    struct Spot {
        const char* name;
        int32_t size, color, align;
        float lineSpacing, offsetX;
        int32_t slot;
    };
    const Spot spots[] = {
        {"pauseHeader", 24, 0xA7BEC7, 6, 0, -2, 0},    {"subHeader", 7, 0xFFFFFF, 6, 3, -2, 1},
        {"underAttack", 8, 0x532525, 6, 4, -1, 1},     {"endGameStatValue", 10, 0xFFFFFF, 3, 3, -1, 1},
        {"enemyLabel", 3, 0xFFFFFF, 6, 0, -1, 1},      {"bigMessage", 32, 0xCCDCE3, 6, 3, -1, 0},
        {"damageNumbers", 12, 0xFFFFFF, 6, 0, -1, 1},  {"inputHeader", 14, 0xFFFFFF, 6, 0, -2, 0},
    };
    for (const Spot& spot : spots) {
        const TextStyle* style = findTextStyle(spot.name);
        ASSERT_NE(style, nullptr) << spot.name;
        EXPECT_EQ(style->fontSize, spot.size) << spot.name;
        EXPECT_EQ(style->color, spot.color) << spot.name;
        EXPECT_EQ(style->alignX, spot.align) << spot.name;
        EXPECT_EQ(style->lineSpacing, spot.lineSpacing) << spot.name;
        EXPECT_EQ(style->shadowOffsetX, spot.offsetX) << spot.name;
        EXPECT_EQ(style->fontSlot, spot.slot) << spot.name;
    }
    EXPECT_EQ(findTextStyle("noSuchStyle"), nullptr);
}

// A layout gave "header" its vertical alignment; registered again with other
// values it takes the new font, size, colour and shadow and keeps that and
// its number.
TEST_F(GameTablesTest, HeaderRegisteredAgainKeepsItsAlignYAndNumber) {
    TextStyleTable::registerAll();
    TextStyle* header = findTextStyle("header");
    ASSERT_NE(header, nullptr);
    header->alignY = 1;
    const int32_t serial = header->serial;
    registerTextStyle("header", "Arial.ttf", 20, 0x123456, 2, true, 0x111111, 1.0f, 2.0f, 0.5f, 3.0f, 4.0f);
    EXPECT_EQ(findTextStyle("header"), header);
    EXPECT_EQ(header->fontName, "Arial.ttf");
    EXPECT_EQ(header->fontSize, 20);
    EXPECT_EQ(header->color, 0x123456);
    EXPECT_TRUE(header->hasShadow);
    EXPECT_EQ(header->alignY, 1);
    EXPECT_EQ(header->serial, serial);
}

TEST_F(GameTablesTest, TheHighDensitySetComesWithTheOptionOrAPixelScaleFrom2Point9) {
    struct Row {
        const char* name;
        bool option;
        float pixelScale;
        int registrations;
    };
    const Row rows[] = {
        {"pixel scale 2.0, option off", false, 2.0f, 501}, {"pixel scale 3.0", false, 3.0f, 997},
        {"pixel scale 2.9", false, 2.9f, 997},             {"pixel scale 2.89", false, 2.89f, 501},
        {"option on at 2.0", true, 2.0f, 997},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::GameTablesScope::clear();
        ASSERT_EQ(AtlasFrameTable::registerAll(row.option, row.pixelScale), row.registrations);
        const bool high = row.registrations == 997;
        int atFour = 0;
        for (const AtlasFrameEntry& entry : AtlasFrameTable::entries()) {
            const AtlasFrame* frame = findAtlasFrame(entry.name);
            ASSERT_NE(frame, nullptr) << entry.name;
            const bool sheet5 = entry.sheet == 4;
            EXPECT_EQ(frame->sheet, AtlasFrameTable::sheets()[entry.sheet].file);
            const AtlasFrameRect& r = high && !sheet5 ? entry.high : entry.low;
            EXPECT_EQ(frame->inverseScale, high && !sheet5 ? 0.25f : 1.0f) << entry.name;
            EXPECT_EQ(frame->width, r.width) << entry.name;
            EXPECT_EQ(frame->height, r.height) << entry.name;
            EXPECT_EQ(frame->x, int32_t(r.x)) << entry.name;
            EXPECT_EQ(frame->y, int32_t(r.y)) << entry.name;
            if (frame->inverseScale == 0.25f) ++atFour;
        }
        EXPECT_EQ(atFour, high ? 496 : 0);
    }
}

TEST_F(GameTablesTest, TheTenFixedFramesAtBothScalesAndAnUnknownName) {
    struct Row {
        const char* name;
        const char* sheet;
        float low[4];   // width, height, x, y at scale 1
        float high[4];  // at scale 4; the sheet5 frames keep their 1x record
    };
    const Row rows[] = {
        {"TNT", "hiResSheet1.pvr", {32, 32, 1, 388}, {128, 128, 4, 1552}},
        {"IAP_button", "hiResSheet3.pvr", {28, 28, 372, 42}, {113, 113, 1489, 166}},
        {"bestiary_icon", "hiResSheet3.pvr", {96, 96, 255, 156}, {384, 384, 1019, 625}},
        {"heavy_attack_icon", "hiResSheet3.pvr", {20, 20, 494, 308}, {71, 72, 1977, 1231}},
        {"craft_window_bg", "hiResSheet4.pvr", {209, 126, 258, 1}, {837, 504, 1032, 4}},
        {"rainbow_ring", "hiResSheet4.pvr", {256, 256, 1, 1}, {1024, 1024, 4, 4}},
        {"rune_circle", "hiResSheet4.pvr", {120, 120, 258, 128}, {480, 480, 1032, 512}},
        {"lightbloom", "sheet5.pvr", {256, 256, 1, 1}, {}},
        {"reticle", "sheet5.pvr", {33, 28, 1, 388}, {}},
        {"special_slash", "sheet5.pvr", {64, 129, 1, 258}, {}},
    };
    for (const float scale : {2.0f, 3.0f}) {
        test::GameTablesScope::clear();
        AtlasFrameTable::registerAll(false, scale);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " at pixel scale " + std::to_string(scale));
            const bool high = scale > 2.5f && row.high[0] > 0.0f;
            const float* r = high ? row.high : row.low;
            const AtlasFrame* frame = findAtlasFrame(row.name);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->sheet, row.sheet);
            EXPECT_EQ(frame->width, r[0]);
            EXPECT_EQ(frame->height, r[1]);
            EXPECT_EQ(frame->x, int32_t(r[2]));
            EXPECT_EQ(frame->y, int32_t(r[3]));
            EXPECT_EQ(frame->inverseScale, high ? 0.25f : 1.0f);
        }
        EXPECT_EQ(findAtlasFrame("noSuchFrame"), nullptr);
    }
    EXPECT_EQ(AtlasFrameTable::find("noSuchFrame"), nullptr);
}

bool framesApart(const AtlasFrameRect& a, const AtlasFrameRect& b) {
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
}

bool frameInSheet(const AtlasFrameRect& r, int width, int height) {
    return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= float(width) &&
           r.y + r.height <= float(height);
}

// Packed frames keep a pixel of clear sheet around them, so a filtered
// sample at a tile's border never takes its neighbour's colour; the ten
// given rectangles may touch an edge.
bool packedFrameClearOfTheEdges(const AtlasFrameRect& r, int width, int height) {
    return r.x >= 1.0f && r.y >= 1.0f && r.x + r.width + 1.0f <= float(width) &&
           r.y + r.height + 1.0f <= float(height);
}

const std::set<std::string>& gameTablesGivenFrames() {
    static const std::set<std::string> names{"TNT",           "IAP_button",  "bestiary_icon", "heavy_attack_icon",
                                             "craft_window_bg", "rainbow_ring", "rune_circle",  "lightbloom",
                                             "reticle",       "special_slash"};
    return names;
}

TEST_F(GameTablesTest, EveryNameOnceInItsSheetInOrderAndClearOfTheOthers) {
    const auto entries = AtlasFrameTable::entries();
    ASSERT_EQ(entries.size(), 501u);
    std::set<std::string> names;
    int perSheet[5] = {};
    for (size_t i = 0; i < entries.size(); ++i) {
        const AtlasFrameEntry& a = entries[i];
        EXPECT_TRUE(names.insert(std::string(a.name)).second) << a.name;
        ASSERT_LT(a.sheet, 5);
        ++perSheet[a.sheet];
        if (i > 0) {
            EXPECT_GE(a.sheet, entries[i - 1].sheet) << "sheet by sheet";
        }
        const game::AtlasSheet& sheet = AtlasFrameTable::sheets()[a.sheet];
        EXPECT_TRUE(frameInSheet(a.low, sheet.width, sheet.height)) << a.name;
        const bool packed = gameTablesGivenFrames().count(std::string(a.name)) == 0;
        if (packed) {
            EXPECT_TRUE(packedFrameClearOfTheEdges(a.low, sheet.width, sheet.height)) << a.name;
        }
        if (sheet.highWidth > 0) {
            EXPECT_TRUE(frameInSheet(a.high, sheet.highWidth, sheet.highHeight)) << a.name;
        }
        for (size_t j = 0; j < i; ++j) {
            const AtlasFrameEntry& b = entries[j];
            if (b.sheet != a.sheet) continue;
            EXPECT_TRUE(framesApart(a.low, b.low)) << a.name << " over " << b.name;
            if (sheet.highWidth > 0) {
                EXPECT_TRUE(framesApart(a.high, b.high)) << a.name << " over " << b.name << " at 4x";
            }
        }
    }
    EXPECT_EQ(std::vector<int>(perSheet, perSheet + 5), (std::vector<int>{192, 228, 73, 3, 5}));
    // The first and last of each sheet, and the screen-recording frames under
    // neutral names in their places.
    const char* order[][2] = {{"TNT", "wisp_ally"}, {"ally_land", "wizard-staff"}, {"IAP_button", "weapons_icon"},
                              {"craft_window_bg", "rune_circle"}, {"lightbloom", "special_slash"}};
    size_t first = 0;
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(entries[first].name, order[s][0]);
        first += size_t(perSheet[s]);
        EXPECT_EQ(entries[first - 1].name, order[s][1]);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name != "infinity_spears") continue;
        EXPECT_EQ(entries[i + 1].name, "recording_icon");
        EXPECT_EQ(entries[i + 2].name, "recording_share");
        EXPECT_EQ(entries[i + 3].name, "recording_view");
        EXPECT_EQ(entries[i + 4].name, "lance");
    }
}

// The bundle's sheet pictures (tools/game_atlas) have the table's sizes, and
// every frame's tile is drawn where the table puts it: opaque, in a colour
// of its own, at both densities.
TEST_F(GameTablesTest, TheBundlesSheetsHoldEveryFramesTile) {
    const auto sheets = AtlasFrameTable::sheets();
    for (size_t s = 0; s < sheets.size(); ++s) {
        for (const bool high : {false, true}) {
            if (high && sheets[s].highWidth == 0) continue;
            std::string file(sheets[s].file);
            file = file.substr(0, file.rfind('.')) + (high ? "@4x" : "") + ".png";
            SCOPED_TRACE(file);
            Picture picture;
            ASSERT_TRUE(readPicture(KELD_TEST_BUNDLE_DIR + file, picture));
            ASSERT_EQ(picture.width(), high ? sheets[s].highWidth : sheets[s].width);
            ASSERT_EQ(picture.height(), high ? sheets[s].highHeight : sheets[s].height);
            ASSERT_EQ(picture.image.bytesPerPixel, 4);
            const int edge = high ? 4 : 1;
            for (const AtlasFrameEntry& entry : AtlasFrameTable::entries()) {
                if (entry.sheet != s) continue;
                const AtlasFrameRect& r = high ? entry.high : entry.low;
                // Inside the edge at the bottom right, where no name reaches.
                const uint8_t* p = picture.at(int(r.x + r.width) - edge - 1, int(r.y + r.height) - edge - 1);
                EXPECT_EQ(p[3], 255) << entry.name;
                EXPECT_FALSE(p[0] == 255 && p[1] == 255 && p[2] == 255) << entry.name;
                // Clear beside its top left corner, outside every tile.
                if (r.x >= 1.0f) {
                    EXPECT_EQ(picture.at(int(r.x) - 1, int(r.y))[3], 0) << entry.name;
                }
            }
        }
    }
}

}  // namespace
}  // namespace keld::testing
