// Health bars changing value every frame: once warm, a value change (its
// animations drawn from the pools of the bar's animator) and the frames
// that run them allocate nothing, for a colour fill and a segmented bar.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <memory>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/ui/progress/ProgressBar.h"

namespace keld::testing {
namespace {

TEST(ProgressBarAllocation, AValueChangeOnceWarmDoesNotAllocate) {
    {
        std::vector<std::unique_ptr<ProgressBar>> bars;
        for (int i = 0; i < 4; ++i) {
            bars.push_back(std::make_unique<ProgressBar>(0x40C040, 60.0f, 6.0f, 0.0, 100.0, 100.0));
            bars.back()->animate = true;
        }
        // One in pips, one reversed.
        bars[1]->buildBar("", 1, false, 10.0, 1.0f, 60.0f, 6.0f);
        bars[2]->reversed = true;
        int frame = 0;
        const auto run = [&](int frames) {
            for (int f = 0; f < frames; ++f, ++frame) {
                for (size_t b = 0; b < bars.size(); ++b) {
                    bars[b]->setValue(false, double((frame * 7 + int(b) * 13) % 101));
                    bars[b]->animator().advanceBy(1.0f / 30.0f);
                }
                DisplayObject::flushInvalidations();
            }
        };
        run(40);
        EXPECT_EQ(countAllocations([&] { run(60); }), 0);
        EXPECT_GT(bars[0]->animator().animationCount(), 0);
    }
    deleteDeferredObjects();
    DisplayObject::flushInvalidations();
}

}  // namespace
}  // namespace keld::testing
