// The outline sprite: made on demand as an untextured border child in the
// outline colour, following the object's size through the dimensions pass.
#include <gtest/gtest.h>

#include "engine/display/sprite/Sprite.h"
#include "tests/engine/display/DisplayTestSupport.h"

namespace keld {
namespace {

using testing::DisplayTest;

class DisplayOutlineTest : public DisplayTest {
protected:
    Sprite* outlineOf(DisplayObject* o) { return static_cast<Sprite*>(o->getOutline()); }
};

TEST_F(DisplayOutlineTest, FollowsTheSize) {
    auto* object = own(new Sprite());
    object->setDimensions(100, 40);
    object->setOutlineColor(0x00FF00, 0.5f);
    object->setOutlineWidth(3);
    object->setOutlineVisible(true);
    Sprite* outline = outlineOf(object);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(object->getLastChild(), outline);
    EXPECT_TRUE(outline->isUntextured());
    EXPECT_TRUE(outline->isNineSlice());
    EXPECT_FLOAT_EQ(outline->insetTop, 3);
    EXPECT_FLOAT_EQ(outline->insetLeft, 3);
    EXPECT_EQ(outline->getColor(), 0x00FF00);
    EXPECT_FLOAT_EQ(outline->alpha, 0.5f);
    EXPECT_EQ(outline->width, 100);
    EXPECT_EQ(outline->height, 40);

    object->setDimensions(150, 60);
    DisplayObject::flushInvalidations();
    EXPECT_EQ(outline->width, 150);
    EXPECT_EQ(outline->height, 60);

    // Later settings reach the existing outline.
    object->setOutlineColor(0x0000FF, 1);
    object->setOutlineWidth(5);
    EXPECT_EQ(outline->getColor(), 0x0000FF);
    EXPECT_FLOAT_EQ(outline->insetRight, 5);

    // A second show keeps the one outline.
    object->setOutlineVisible(true);
    EXPECT_EQ(outlineOf(object), outline);
    EXPECT_EQ(object->getNumChildren(), 1);
}

TEST_F(DisplayOutlineTest, MarginSurroundsTheObjectAcrossResizes) {
    auto* object = make();
    object->width = 100;
    object->height = 40;
    object->createOutlineWithMargin(0xFF0000, 0.75f, 2, 4);
    Sprite* outline = outlineOf(object);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->width, 108);
    EXPECT_EQ(outline->height, 48);
    EXPECT_EQ(outline->x, -4);
    EXPECT_EQ(outline->y, -4);
    EXPECT_EQ(outline->getColor(), 0xFF0000);
    EXPECT_FLOAT_EQ(outline->alpha, 0.75f);
    EXPECT_FLOAT_EQ(outline->insetBottom, 2);
    object->width = 50;
    DisplayObject::dimensionsInvalidatedList.append(object);
    DisplayObject::flushInvalidations();
    EXPECT_EQ(outline->width, 58);
    EXPECT_EQ(outline->height, 48);
}

TEST_F(DisplayOutlineTest, HidingDestroysTheOutline) {
    auto* object = make();
    object->setOutlineVisible(true);
    TypedReference<DisplayObject> outline(object->getOutline());
    ASSERT_NE(outline.get(), nullptr);
    object->setOutlineVisible(false);
    EXPECT_EQ(object->getOutline(), nullptr);
    deleteDeferredObjects();
    EXPECT_EQ(outline.get(), nullptr);
    EXPECT_EQ(object->getNumChildren(), 0);
    // Hiding without one, and a size change without one, do nothing.
    object->setOutlineVisible(false);
    object->onDimensionsChanged();
    EXPECT_EQ(object->getNumChildren(), 0);
}

}  // namespace
}  // namespace keld
