// Counting text fields rewrite their text only when an animation ends: 200
// of them running do no layout and no heap work in between.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/text/TextField.h"
#include "support/TestGlyphSet.h"

namespace keld::testing {
namespace {

class TextFieldNumberAllocation : public GlyphSetTest {};

TEST_F(TextFieldNumberAllocation, RunningNumberAnimationsDoNoLayoutBetweenCycleEnds) {
    ASSERT_NE(makeTestGlyphSet(), nullptr);
    {
        std::vector<std::unique_ptr<TextField>> fields;
        for (int i = 0; i < 200; ++i) {
            fields.push_back(std::make_unique<TextField>("Arial.ttf", 20));
            fields.back()->width = 100;
            fields.back()->animateNumber(0, "%.0f", true, 0, 1000, 1.0f, 0.0f);
        }
        auto layouts = [&] {
            uint64_t sum = 0;
            for (const auto& f : fields) sum += f->textLayout.layoutCount();
            return sum;
        };
        const uint64_t before = layouts();
        EXPECT_EQ(countAllocations([] { globalAnimator().advanceBy(0.001f); }), 0);
        globalAnimator().advanceBy(0.5f);
        EXPECT_EQ(layouts(), before);
        EXPECT_EQ(fields[7]->getText(), "0");
        globalAnimator().advanceBy(0.5f);
        EXPECT_GE(layouts(), before + 200);
        EXPECT_EQ(fields[7]->getText(), "1000");
        globalAnimator().endAll(true);
    }
    DisplayObject::flushInvalidations();
}

}  // namespace
}  // namespace keld::testing
