// A held slider's frames: once warm, the thumb turned into the value with
// the labels formatted to the texts they already show allocates nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <memory>

#include "engine/core/animation/DelayObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/slider/Slider.h"

namespace keld::testing {
namespace {

TEST(SliderAllocation, DraggingWithUnchangedLabelsDoesNotAllocate) {
    {
        auto slider = std::make_unique<Slider>();
        slider->setChildColorAlpha(Slider::kTrackId, 0x444444, 1.0f, 200.0f, 20.0f);
        slider->track()->layout();
        slider->layout();
        slider->setRange(0, 100);
        slider->grabThumb();
        slider->thumb()->x = 73.0f;
        slider->thumb()->markWorldMoved();
        const auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) slider->onFrame();
            DisplayObject::flushInvalidations();
        };
        frames(3);
        EXPECT_EQ(countAllocations([&] { frames(30); }), 0);
        EXPECT_NEAR(slider->getValue(), 36.5, 1e-6);
        slider->releaseThumb();
    }
    deleteDeferredObjects();
    DisplayObject::flushInvalidations();
}

}  // namespace
}  // namespace keld::testing
