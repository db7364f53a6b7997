// The program's pictures of the battle scene (--scene battle, 90 frames,
// their folder and name head in KELD_BATTLE_PNGS) at 1280 x 720 and at
// 480 x 320, read where the HUD's layout puts things: stage units from the
// corners (the stage is 320 units high at both sizes, so 2.25 and 1 pixel
// a unit) give the same corners at both sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/ProgramPicture.h"

namespace keld::testing {
namespace {

struct BattleShot {
    const char* size;
    int width, height;
};

const BattleShot kBattleShots[] = {{"1280x720", 1280, 720}, {"480x320", 480, 320}};

bool battleShotNear(const uint8_t* p, int rgb, int tolerance) {
    const int want[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(p[c]) - want[c]) > tolerance) return false;
    }
    return true;
}

// Stage units (y up from the bottom edge) to the picture's pixels.
struct BattleStage {
    int width, height;
    float scale() const { return float(height) / 320.0f; }
    float units() const { return float(width) / scale(); }
    int px(float x) const { return int(x * scale()); }
    int row(float y) const { return int((320.0f - y) * scale()); }
};

TEST(ProgramBattle, TheHudKeepsItsCornersAndColoursAtBothSizes) {
    const char* head = std::getenv("KELD_BATTLE_PNGS");
    if (!head) GTEST_SKIP() << "run by the skarnveld_battle_png ctest";
    for (const BattleShot& shot : kBattleShots) {
        SCOPED_TRACE(shot.size);
        Picture picture;
        ASSERT_TRUE(readPicture(std::string(head) + shot.size + ".png", picture));
        ASSERT_EQ(picture.width(), shot.width);
        ASSERT_EQ(picture.height(), shot.height);
        const BattleStage s{shot.width, shot.height};
        const float right = s.units();

        // The pause button, 40 square 10 in from the top-left corner.
        EXPECT_TRUE(battleShotNear(picture.at(s.px(30), s.row(290)), 0xFF0000, 2));
        // The radar beside it, 80 square: the own dot at its centre, and
        // enemies' dots somewhere in the box.
        EXPECT_TRUE(battleShotNear(picture.at(s.px(100), s.row(270)), 0x00AA00, 2));
        int enemyPixels = 0;
        for (int y = s.row(310) + 1; y < s.row(230); ++y) {
            for (int x = s.px(60) + 1; x < s.px(140); ++x) {
                if (battleShotNear(picture.at(x, y), 0xAA0000, 2)) ++enemyPixels;
            }
        }
        EXPECT_GT(enemyPixels, 0) << "an enemy's dot on the radar";
        // The weapon buttons, 30 square in a column 5 in from the top-right
        // corner, 10 apart: the sword's and the bow's.
        for (const float middle : {300.0f, 260.0f}) {
            const uint8_t* p = picture.at(s.px(right - 20.0f), s.row(middle));
            EXPECT_GT(int(p[0]) + int(p[1]) + int(p[2]), 3 * 225) << "weapon button at " << middle;
        }
        // The attack stick, 100 square 10 in from the bottom-right corner:
        // its base 0x444444, opaque, beside the knob.
        EXPECT_TRUE(battleShotNear(picture.at(s.px(right - 20.0f), s.row(20)), 0x444444, 1));
        // The move stick, 80 square 10 in from the bottom-left corner: its
        // base 0x444444 at alpha 0.6 over the ground just beside it.
        {
            const uint8_t* base = picture.at(s.px(13), s.row(13));
            const uint8_t* beside = picture.at(s.px(7), s.row(13));
            for (int c = 0; c < 3; ++c) {
                const float blended = 0.6f * 68.0f + 0.4f * float(beside[c]);
                EXPECT_NEAR(float(base[c]), blended, 6.0f) << "channel " << c;
            }
        }
        // The hit-point bar at the bottom middle, 0.4 of the stage wide and
        // 20 high, 10 up: full green at its left end; the white text on it.
        const float barLeft = right * 0.3f;
        EXPECT_TRUE(battleShotNear(picture.at(s.px(barLeft + 3.0f), s.row(12)), 0x008800, 2));
        int textPixels = 0;
        for (int y = s.row(30) + 1; y < s.row(10); ++y) {
            for (int x = s.px(right * 0.4f); x < s.px(right * 0.6f); ++x) {
                const uint8_t* p = picture.at(x, y);
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++textPixels;
            }
        }
        EXPECT_GT(textPixels, 10) << "the hit-point text";
        // A hurt fighter's bar in the world, between the radar and the
        // weapon buttons, above the sticks: green shading to yellow.
        int hurtBarPixels = 0;
        for (int y = 0; y < s.row(120); ++y) {
            for (int x = s.px(145); x < s.px(right - 40.0f); ++x) {
                const uint8_t* p = picture.at(x, y);
                if (p[1] > 200 && p[0] > 60 && p[0] + 20 < p[1] && p[2] < 60) ++hurtBarPixels;
            }
        }
        EXPECT_GT(hurtBarPixels, 0) << "a hurt fighter's bar";
    }
}

// The windowed battle run's pictures (KELD_BATTLE_INPUT_PNGS), taken while
// the mouse drags the move stick up and to the right, then the attack stick
// up: each stick drawn, its base 0x444444 and its knob 0x888888 where the
// drag put it, at 1280 x 720.
TEST(ProgramBattleInput, BothSticksAreDrawnInTheWindowWhileDragged) {
    const char* folder = std::getenv("KELD_BATTLE_INPUT_PNGS");
    if (!folder) GTEST_SKIP() << "run by the skarnveld_battle_input_png ctest";
    const BattleStage s{1280, 720};
    const float right = s.units();
    struct Drag {
        const char* picture;
        float baseX, baseY;    // a point of the base clear of the knob
        float centreX, centreY;  // the base's middle, the knob's home
        float knobX, knobY;    // where the drag put the knob
        bool knobMoved;
    };
    // The move stick's 80 square at (10, 10), dragged from its middle to
    // stage (66.7, 80), inside its travel of 40: the knob there. The attack
    // stick's 100 square 10 in from the bottom-right corner, held (its knob,
    // which aims, stays in the middle for a drag this short).
    const Drag drags[] = {
        {"battle_move_drag", 15.0f, 15.0f, 50.0f, 50.0f, 66.7f, 80.0f, true},
        {"battle_attack_drag", right - 20.0f, 20.0f, right - 60.0f, 60.0f, right - 60.0f, 60.0f, false},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.picture);
        Picture picture;
        ASSERT_TRUE(readPicture(std::string(folder) + drag.picture + ".png", picture));
        ASSERT_EQ(picture.width(), 1280);
        ASSERT_EQ(picture.height(), 720);
        const uint8_t* base = picture.at(s.px(drag.baseX), s.row(drag.baseY));
        EXPECT_TRUE(battleShotNear(base, 0x444444, 24)) << int(base[0]) << " " << int(base[1]) << " " << int(base[2]);
        const uint8_t* knob = picture.at(s.px(drag.knobX), s.row(drag.knobY));
        EXPECT_TRUE(battleShotNear(knob, 0x888888, 24)) << int(knob[0]) << " " << int(knob[1]) << " " << int(knob[2]);
        // The knob left its home: the middle shows the base.
        if (drag.knobMoved) {
            const uint8_t* home = picture.at(s.px(drag.centreX), s.row(drag.centreY - 6.0f));
            EXPECT_TRUE(battleShotNear(home, 0x444444, 24));
        }
    }
}

// The same run's picture once the enemies' first blows have landed on the
// ally: blood, dark red where the plain battle has no such colour (the
// ground is orange, the fighters blue and grey), lies in the world outside
// the HUD's red pause button and radar dots.
TEST(ProgramBattleInput, BloodShowsInTheWorldAfterTheFirstHits) {
    const char* folder = std::getenv("KELD_BATTLE_INPUT_PNGS");
    if (!folder) GTEST_SKIP() << "run by the skarnveld_battle_input_png ctest";
    Picture picture;
    ASSERT_TRUE(readPicture(std::string(folder) + "battle_first_hits.png", picture));
    ASSERT_EQ(picture.width(), 1280);
    ASSERT_EQ(picture.height(), 720);
    const BattleStage s{1280, 720};
    // Rows from the top: above the sticks and the bar; the pause button and
    // the radar (to stage x 150, down to y 220) and the weapon buttons (from
    // 40 in from the right, down to y 240) left out.
    int bloodPixels = 0;
    for (int y = 0; y < s.row(110); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (y < s.row(220) && x < s.px(150)) continue;
            if (y < s.row(240) && x > s.px(s.units() - 40.0f)) continue;
            const uint8_t* p = picture.at(x, y);
            if (p[0] > 60 && p[0] > 3 * p[1] && p[0] > 3 * p[2]) ++bloodPixels;
        }
    }
    EXPECT_GT(bloodPixels, 60);
}

}  // namespace
}  // namespace keld::testing
