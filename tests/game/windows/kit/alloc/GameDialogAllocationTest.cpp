// Open dialogs in a steady frame, and a new value on the XP bar, allocate
// nothing.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "game/windows/kit/SVAlertWindow.h"
#include "game/windows/kit/SVConfirmWindow.h"
#include "game/windows/kit/SVXpBar.h"
#include "support/TestClock.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

class GameDialogAllocation : public GameWindowRig {
protected:
    void SetUp() override {
        GameWindowRig::SetUp();
        addTexture("diamond_accent", 8, 8);
    }
    FakeClockScope clock;
    test::RecordingBattleHud hud;
};

TEST_F(GameDialogAllocation, SteadyOpenDialogsDoNotAllocate) {
    auto* alert = make<SVAlertWindow>();
    controls->addWindow(alert);
    alert->open(false, -1);
    alert->setMessage("Hold the line");
    alert->addContinueButton();
    auto* confirm = make<SVConfirmWindow>();
    controls->addWindow(confirm);
    confirm->open(false, -1);
    confirm->setMessage("Sure?");
    frames().step(3);
    EXPECT_EQ(countAllocations([&] { frames().step(); }), 0);
    confirm->close(false);
    alert->close(false);
}

TEST_F(GameDialogAllocation, XpBarValueDoesNotAllocate) {
    auto* bar = addToLayer<SVXpBar>(200.0f, 7.0f);
    bar->setRange(0.0, 100.0);
    bar->setValue(true, 10.0);
    EXPECT_EQ(countAllocations([&] { bar->setValue(true, 55.0); }), 0);
}

}  // namespace
}  // namespace keld::testing
