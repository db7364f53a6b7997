#include "engine/core/math/Rectangle.h"

#include <gtest/gtest.h>

namespace keld {
namespace {

Rectangle anchored(float x, float y, float width, float height, int32_t anchor) {
    Rectangle r(x, y, width, height);
    r.anchor = anchor;
    return r;
}

TEST(RectangleTest, EdgesAndCentreByAnchor) {
    const struct {
        const char* name;
        Rectangle rect;
        float left, right, bottom, top, centreX, centreY;
    } rows[] = {
        {"default", Rectangle(), 0, 0, 0, 0, 0, 0},
        {"top-left", anchored(10, 10, 4, 2, 0), 10, 14, 8, 10, 12, 9},
        {"top-right", anchored(10, 10, 4, 2, 1), 6, 10, 8, 10, 8, 9},
        {"bottom-left", anchored(10, 10, 4, 2, 2), 10, 14, 10, 12, 12, 11},
        {"bottom-right", anchored(10, 10, 4, 2, 3), 6, 10, 10, 12, 8, 11},
        {"centre", anchored(10, 20, 6, 4, 4), 7, 13, 18, 22, 10, 20},
        {"anchor 7 reads as top-right", anchored(10, 10, 4, 2, 7), 6, 10, 8, 10, 8, 9},
        {"anchor -1 reads as top-right", anchored(10, 10, 4, 2, -1), 6, 10, 8, 10, 8, 9},
        {"negative width kept", anchored(10, 10, -4, 2, 2), 10, 6, 10, 12, 8, 11},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(row.rect.left(), row.left);
        EXPECT_FLOAT_EQ(row.rect.right(), row.right);
        EXPECT_FLOAT_EQ(row.rect.bottom(), row.bottom);
        EXPECT_FLOAT_EQ(row.rect.top(), row.top);
        EXPECT_FLOAT_EQ(row.rect.getCenter().x, row.centreX);
        EXPECT_FLOAT_EQ(row.rect.getCenter().y, row.centreY);
    }
}

TEST(RectangleTest, Containment) {
    const struct {
        const char* name;
        Rectangle rect;
        float px, py;
        bool inside;
    } rows[] = {
        {"default holds its point", Rectangle(), 0, 0, true},
        {"default holds nothing else", Rectangle(), 0.001f, 0, false},
        {"far corner is inside", Rectangle(10, 10, 4, 2), 14, 12, true},
        {"past the right edge", Rectangle(10, 10, 4, 2), 14.5f, 12, false},
        {"near corner is inside", Rectangle(10, 10, 4, 2), 10, 10, true},
        {"below the bottom edge", Rectangle(10, 10, 4, 2), 12, 9.9f, false},
        {"centre anchor, inside", anchored(10, 20, 6, 4, 4), 7, 22, true},
        {"centre anchor, above", anchored(10, 20, 6, 4, 4), 10, 22.1f, false},
        {"top-right, left of it", anchored(10, 10, 4, 2, 1), 5.9f, 9, false},
        {"negative width holds nothing", anchored(10, 10, -4, 2, 2), 8, 11, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.rect.contains(row.px, row.py), row.inside) << row.name;
    }
}

TEST(RectangleTest, ConstructorsAndCopies) {
    Rectangle r = anchored(1, 2, 3, 4, 4);
    const Rectangle copy = r;
    EXPECT_EQ(copy.anchor, 4);
    r = Rectangle(5, 6, 7, 8);  // the four-value form resets the anchor
    EXPECT_EQ(r.anchor, Rectangle::kBottomLeft);
    EXPECT_FLOAT_EQ(r.width, 7);
    EXPECT_EQ(Rectangle().anchor, 2);
}

}  // namespace
}  // namespace keld
