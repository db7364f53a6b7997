// The program's picture of the display-list scene lit the default way
// (deferred, depth of field allowed), written by the ctest that runs it
// (its path in KELD_DISPLAY_LIST_PNG): the scene is one unit a pixel, so the
// fill's edges are steps of one pixel, not ramps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/linux/DisplayListScene.h"
#include "support/ProgramPicture.h"

namespace keld::testing {
namespace {

using DL = linux_platform::DisplayListSceneLayout;

// Pixels across a row between the clear colour and the fill's that are
// neither (within a few steps of rounding).
int displayListRampWidth(const Picture& picture, int row, int from, int to) {
    const int fill[3] = {(DL::kFillColour >> 16) & 0xFF, (DL::kFillColour >> 8) & 0xFF, DL::kFillColour & 0xFF};
    auto near = [](const uint8_t* p, const int* c) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - c[i]) > 4) return false;
        return true;
    };
    int blended[3];
    int clear[3];
    for (int i = 0; i < 3; ++i) {
        clear[i] = DL::kClear[i];
        blended[i] = int(clear[i] * (1.0f - DL::kFillAlpha) + fill[i] * DL::kFillAlpha + 0.5f);
    }
    int width = 0;
    for (int x = from; x < to; ++x) {
        const uint8_t* p = picture.at(x, row);
        if (!near(p, clear) && !near(p, blended)) ++width;
    }
    return width;
}

TEST(ProgramDisplayList, TheFillsEdgesAreSharpUnderDeferredLighting) {
    const char* path = std::getenv("KELD_DISPLAY_LIST_PNG");
    if (!path) GTEST_SKIP() << "run by the skarnveld_display_list_png ctest";
    Picture picture;
    ASSERT_TRUE(readPicture(path, picture));
    ASSERT_EQ(picture.width(), 480);
    ASSERT_EQ(picture.height(), 320);
    // Rows from the top; the layout's boxes count from the bottom.
    const int middleRow = picture.height() - 1 - (DL::kFill.y + DL::kFill.height / 2);
    const int left = DL::kFill.x;
    const int right = DL::kFill.x + DL::kFill.width;
    EXPECT_LE(displayListRampWidth(picture, middleRow, left - 8, left + 8), 1) << "the left edge";
    EXPECT_LE(displayListRampWidth(picture, middleRow, right - 8, right + 8), 1) << "the right edge";
    // And the step is there: the clear colour outside, the fill inside.
    EXPECT_EQ(picture.at(left - 2, middleRow)[0], DL::kClear[0]);
    EXPECT_NE(picture.at(left + 2, middleRow)[0], DL::kClear[0]);
}

}  // namespace
}  // namespace keld::testing
