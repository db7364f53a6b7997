// A label box laid out again with nothing changed (the game does it for
// every box it refreshes) must not touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/progress/LabelBox.h"
#include "support/TestGlyphSet.h"

namespace keld::testing {
namespace {

class LabelBoxAllocation : public GlyphSetTest {};

TEST_F(LabelBoxAllocation, AnUnchangedLayoutDoesNotAllocate) {
    TestGlyphSetOptions options;
    options.size = 6;
    ASSERT_NE(makeTestGlyphSet(options), nullptr);
    {
        LabelBox single;
        single.setText("1,250 gold");
        LabelBox wrapped;
        wrapped.setText("a caption long enough to wrap onto a second line");
        wrapped.icon()->setDimensions(12, 12);
        ASSERT_GE(wrapped.label()->textLayout.lineCount(), 2);
        const float width = single.width;
        EXPECT_EQ(countAllocations([&] {
                      single.layout();
                      wrapped.layout();
                  }),
                  0);
        EXPECT_FLOAT_EQ(single.width, width);
        EXPECT_FLOAT_EQ(single.width, 10.0f * 10 + 10);
    }
    deleteDeferredObjects();
    DisplayObject::flushInvalidations();
}

}  // namespace
}  // namespace keld::testing
