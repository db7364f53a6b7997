// The program started as the game in its offscreen window at 1280 x 720 from
// a fresh documents folder (skarnveld_game_boot_window): at frame 60 it sits
// in the default state with the framework's main menu, whose profile
// chooser opens on a first start, read where a person looks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/ProgramPicture.h"

namespace keld::testing {
namespace {

struct GameBootPixel {
    const char* what;
    int x, y;  // window pixels, top row first
    int rgb;
};

// In stage units times 2.25 (the stage is 568.9 x 320 here), as the screens
// run's pictures of the same chooser.
const GameBootPixel kGameBootPixels[] = {
    {"the chooser's grey frame", 640, 40, 0x999999},
    {"its black name box", 900, 200, 0x000000},
    {"the guest's green row", 900, 400, 0x008000},
    {"the list's dark ground below it", 900, 600, 0x3D3D3D},
    {"the red close box", 1200, 60, 0x990000},
};

TEST(ProgramGameBoot, TheFirstStartShowsTheMenusProfileChooser) {
    const char* path = std::getenv("KELD_GAME_BOOT_PNG");
    if (!path) GTEST_SKIP() << "run by the skarnveld_game_boot_png ctest";
    Picture picture;
    ASSERT_TRUE(readPicture(path, picture)) << path;
    ASSERT_EQ(picture.width(), 1280);
    ASSERT_EQ(picture.height(), 720);
    for (const GameBootPixel& pixel : kGameBootPixels) {
        const uint8_t* p = picture.at(pixel.x, pixel.y);
        const int want[3] = {(pixel.rgb >> 16) & 0xFF, (pixel.rgb >> 8) & 0xFF, pixel.rgb & 0xFF};
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(int(p[c]), want[c], 4) << pixel.what << " at " << pixel.x << ", " << pixel.y << " channel " << c;
        }
    }
}

}  // namespace
}  // namespace keld::testing
