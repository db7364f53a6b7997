// The end-of-game window's per-frame refresh: once the values stand still
// (the counting done), a frame formats and allocates nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "framework/screens/endgame/GameEndGameWindow.h"
#include "framework/screens/pause/ScreensRigSupport.h"

namespace keld::testing {
namespace {

class EndGameRefreshAllocation : public ScreensRigTest {};

TEST_F(EndGameRefreshAllocation, ARefreshOfUnchangedValuesDoesNotAllocate) {
    auto* window = make<GameEndGameWindow>(-1);
    for (int i = 0; i < 20; ++i) {
        EndGameRow* row = window->addRow(i, "Row", i % 5, 12.5f * float(i));
        row->prefix = "+";
        row->suffix = " gold";
        row->showAsDuration = i % 7 == 0;
    }
    uiLayer->addWindow(window);
    window->open(false, -1);
    for (int i = 0; i < 3; ++i) window->advanceStep(nullptr);
    frames().step(2);
    EXPECT_EQ(countAllocations([&] { window->refreshValues(); }), 0);
    window->close(false);
    frames().step();
}

}  // namespace
}  // namespace keld::testing
