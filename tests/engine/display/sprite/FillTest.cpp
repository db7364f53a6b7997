// Fills: colour or texture by the sign of the colour, the display size
// falling back to the fill size, and the alpha through the flush.
#include "engine/display/sprite/Fill.h"

#include <gtest/gtest.h>

#include "tests/engine/display/DisplayTestSupport.h"

namespace keld {
namespace {

using testing::DisplayTest;

class FillTest : public DisplayTest {};

TEST_F(FillTest, Construction) {
    const struct {
        const char* name;
        int32_t colour;
        float width, height, alpha, displayWidth, displayHeight;
        bool untextured;
        int32_t shownColour;
        float shownWidth, shownHeight;
        bool drawable;
    } rows[] = {
        {"negative colour: textured and white", -1, 10, 20, 1, 0, 0, false, 0xFFFFFF, 10, 20, false},
        {"colour 0 is black, not none", 0, 10, 20, 1, 0, 0, true, 0x000000, 10, 20, true},
        {"screen-covering backdrop", 0, 999999, 999999, 0.5f, 0, 0, true, 0x000000, 999999, 999999, true},
        {"display size wins where given", 0x3366CC, 10, 20, 1, 30, 0, true, 0x3366CC, 30, 20, true},
        {"display height alone", 0x3366CC, 10, 20, 1, 0, 5, true, 0x3366CC, 10, 5, true},
        {"alpha 0 is still there", 0x123456, 4, 4, 0, 0, 0, true, 0x123456, 4, 4, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* fill = own(new Fill(row.colour, row.width, row.height, row.alpha, row.displayWidth, row.displayHeight));
        EXPECT_EQ(fill->getClassName(), "Fill");
        EXPECT_EQ(fill->isUntextured(), row.untextured);
        EXPECT_EQ(fill->getColor(), row.shownColour);
        EXPECT_EQ(fill->textureWidth, row.width);
        EXPECT_EQ(fill->textureHeight, row.height);
        EXPECT_EQ(fill->width, row.shownWidth);
        EXPECT_EQ(fill->height, row.shownHeight);
        EXPECT_TRUE(DisplayObject::dimensionsInvalidatedList.contains(fill));
        EXPECT_TRUE(Object3D::cumulativeInvalidatedList.contains(fill));
        DisplayObject::flushInvalidations();
        EXPECT_FLOAT_EQ(fill->cumulativeAlpha, row.alpha);
        EXPECT_EQ((fill->flags & kFlagDrawable) != 0, row.drawable);
    }
}

TEST_F(FillTest, ColourKeepsAnAlphaSetBefore) {
    // The colour step leaves the alpha; the alpha step sets it.
    Fill fill(0xFF0000, 2, 2, 0.25f);
    EXPECT_FLOAT_EQ(fill.alpha, 0.25f);
    EXPECT_EQ(fill.color[2], 255);
    EXPECT_EQ(fill.color[0], 0);
}

}  // namespace
}  // namespace keld
