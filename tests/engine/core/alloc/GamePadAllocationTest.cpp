// A steady frame of pad events must not touch the heap: the pad queue is
// fixed and the press times keep their entries.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/InputEventBuffer.h"
#include "engine/input/GamePad.h"

namespace {

using namespace keld;

void padFrame(IGamePad& pad) {
    for (int i = 0; i < IGamePad::kQueueCapacity; ++i) {
        pad.addPadEvent(i % kGamePadButtonCount, i % 2 == 0 ? kInputPadButtonDown : kInputPadButtonUp, 0.0f, 0.0f);
    }
    pad.flush();
    inputEventBuffer().swap();
}

TEST(GamePadAllocation, ASteadyFrameOfPadEventsDoesNotAllocate) {
    inputEventBuffer().clear();
    IGamePad pad;
    padFrame(pad);  // the button row and the press times are made once
    EXPECT_EQ(countAllocations([&] { padFrame(pad); }), 0);
    EXPECT_EQ(inputEventBuffer().readCount(), IGamePad::kQueueCapacity);
    inputEventBuffer().clear();
}

}  // namespace
