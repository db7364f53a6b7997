// The program's picture of the skirmish as it starts (--scene skirmish, 60
// frames, lit forward; its path in KELD_SKIRMISH_PNG) at 1280 x 720: the
// battle HUD over the castle, the camera behind player 1's hero among its
// side's risen buildings, the hero's hit points whole. Stage units from the corners
// (320 units high: 2.25 pixels a unit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/ProgramPicture.h"

namespace keld::testing {
namespace {

struct SkirmishStage {
    static constexpr int kWidth = 1280, kHeight = 720;
    static float scale() { return float(kHeight) / 320.0f; }
    static float units() { return float(kWidth) / scale(); }
    static int px(float x) { return int(x * scale()); }
    static int row(float y) { return int((320.0f - y) * scale()); }
};

std::string skirmishRgb(const uint8_t* p) {
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

bool skirmishNear(const uint8_t* p, int rgb, int tolerance) {
    const int want[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(p[c]) - want[c]) > tolerance) return false;
    }
    return true;
}

TEST(ProgramSkirmish, TheBattleStartsUnderTheHudWithTheHeroWhole) {
    const char* path = std::getenv("KELD_SKIRMISH_PNG");
    if (!path) GTEST_SKIP() << "run by the skarnveld_skirmish_png ctest";
    Picture picture;
    ASSERT_TRUE(readPicture(path, picture));
    ASSERT_EQ(picture.width(), SkirmishStage::kWidth);
    ASSERT_EQ(picture.height(), SkirmishStage::kHeight);
    using S = SkirmishStage;
    const float right = S::units();

    // The pause button, 40 square 10 in from the top-left corner.
    const uint8_t* pause = picture.at(S::px(30), S::row(290));
    EXPECT_TRUE(skirmishNear(pause, 0xFF0000, 2)) << skirmishRgb(pause);
    // The hero's bar at the bottom middle (0.4 of the stage wide, 10 up):
    // full green from end to end, 600 of 600.
    const float barLeft = right * 0.3f, barRight = right * 0.7f;
    const uint8_t* barStart = picture.at(S::px(barLeft + 3.0f), S::row(12));
    const uint8_t* barEnd = picture.at(S::px(barRight - 3.0f), S::row(12));
    EXPECT_TRUE(skirmishNear(barStart, 0x008800, 2)) << skirmishRgb(barStart);
    EXPECT_TRUE(skirmishNear(barEnd, 0x008800, 2)) << "a hurt hero: " << skirmishRgb(barEnd);
    int textPixels = 0;
    for (int y = S::row(30) + 1; y < S::row(10); ++y) {
        for (int x = S::px(right * 0.4f); x < S::px(right * 0.6f); ++x) {
            const uint8_t* p = picture.at(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++textPixels;
        }
    }
    EXPECT_GT(textPixels, 10) << "the hit-point text";

    // The castle ground below the middle, between the sticks: lit earth,
    // red above blue, and not one flat colour.
    int ground = 0, samples = 0, darkest = 255, brightest = 0;
    for (int y = S::row(150); y < S::row(60); y += 4) {
        for (int x = S::px(110); x < S::px(right - 120.0f); x += 4) {
            const uint8_t* p = picture.at(x, y);
            ++samples;
            if (p[0] > p[2] + 10 && int(p[0]) + p[1] + p[2] > 60) ++ground;
            darkest = std::min(darkest, int(p[0]));
            brightest = std::max(brightest, int(p[0]));
        }
    }
    EXPECT_GT(ground * 10, samples * 8) << "the ground";
    EXPECT_GT(brightest - darkest, 30) << "the ground's tiles and shadows";
    // Something drawn from edge to edge below the horizon, past the
    // field's edge too (ground, buildings): no empty black; above the sticks.
    int drawn = 0, edge = 0;
    for (int y = S::row(200); y < S::row(120); y += 4) {
        for (const float left : {0.0f, right - 100.0f}) {
            for (int x = S::px(left); x < S::px(left + 100.0f); x += 4) {
                const uint8_t* p = picture.at(x, y);
                ++edge;
                if (int(p[0]) + p[1] + p[2] > 24) ++drawn;
            }
        }
    }
    EXPECT_GT(drawn * 10, edge * 9) << "the frame's sides drawn";
    // Team 1's buildings round the hero, risen: grey stone over a good part
    // of the upper half.
    int stone = 0, upper = 0;
    for (int y = S::row(300); y < S::row(170); y += 4) {
        for (int x = S::px(60); x < S::px(right - 40.0f); x += 4) {
            const uint8_t* p = picture.at(x, y);
            ++upper;
            if (std::abs(p[0] - p[1]) < 14 && std::abs(p[1] - p[2]) < 14 && p[0] > 50) ++stone;
        }
    }
    EXPECT_GT(stone * 5, upper) << "the castle's buildings";
}

}  // namespace
}  // namespace keld::testing
