// A layout arranged again, warm (a grid of fills and text fields with focus
// items), must not touch the heap: the order list, the gap table and the
// focus items keep their storage.
#include <gtest/gtest.h>

#include <string>

#include "AllocationCounter.h"

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "support/TestGlyphSet.h"

namespace keld::testing {
namespace {

class LayoutArrangeAllocation : public GlyphSetTest {};

TEST_F(LayoutArrangeAllocation, AWarmArrangementDoesNotAllocate) {
    TestGlyphSetOptions options;
    options.size = 6;
    ASSERT_NE(makeTestGlyphSet(options), nullptr);
    {
        Layout grid(0, 4.0f, 2.0f);
        grid.cols = 5;
        grid.alignment = Layout::kAlignCentre;
        grid.moveTime = 0.2f;
        grid.enableFocusItems(nullptr);
        for (int i = 0; i < 40; ++i) {
            if (i % 2) {
                grid.addChild(new Fill(0x808080, 10.0f + float(i % 7), 12.0f, 1.0f));
            } else {
                auto* label = new TextField(std::string("Arial.ttf"), 6, 8, 9);
                label->setText("item " + std::to_string(i));
                grid.addChild(label);
            }
        }
        Layout column(0, 0.0f, 0.0f);
        column.addChild(new Fill(0, 10.0f, 10.0f, 1.0f));
        column.addChild(new Fill(0, 10.0f, 10.0f, 1.0f));
        column.setGapBefore(column.getChildAt(1), 5.0f);
        grid.arrange();
        // The glides of the building end first: a warm layout stands still.
        globalAnimator().advanceBy(1.0f);
        const float width = grid.width;
        EXPECT_EQ(countAllocations([&] {
                      grid.arrange();
                      column.arrange();
                  }),
                  0);
        EXPECT_FLOAT_EQ(grid.width, width);
        EXPECT_EQ(grid.focusManagerOfLayout()->itemCount(), 40);
        EXPECT_FLOAT_EQ(column.getChildAt(1)->y, 15.0f);
    }
    deleteDeferredObjects();
    DisplayObject::flushInvalidations();
}

}  // namespace
}  // namespace keld::testing
