// A steady open game window: with the wallet unchanged its per-frame
// refresh compares and allocates nothing.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"

#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

class GameWindowFrameAllocation : public GameWindowRig {};

TEST_F(GameWindowFrameAllocation, ASteadyOpenWindowDoesNotAllocate) {
    setCrystals(250);
    SVWindow* window = openWindow();
    frames().step(2);
    const int written = state.currencyWrites;
    EXPECT_EQ(countAllocations([&] { window->onFrame(nullptr); }), 0);
    EXPECT_EQ(state.currencyWrites, written);
    window->close(false);
}

}  // namespace
}  // namespace keld::testing
