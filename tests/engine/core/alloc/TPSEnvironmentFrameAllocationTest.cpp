// A steady frame of the third-person battle world (follow camera, look
// inertia, auto-aim steering over twenty enemies, the behaviour pass and
// the move-and-look send) must not touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/LockstepTurns.h"
#include "engine/data/Profile.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/profile/GamePlayer.h"
#include "framework/weapons/Game3DWeapon.h"
#include "support/FighterHarness.h"

namespace {

using namespace keld;

// Counts and refuses every action: nothing waits to drain, so the auto-aim
// steers every frame.
class TpsAllocationLockstep : public ILockstep {
public:
    LockstepAction* queueAction(int, int, float, float, float, float, float) override {
        ++queued;
        return nullptr;
    }
    int queued = 0;
};

TEST(TPSEnvironmentFrameAllocation, ASteadyFrameWithAutoAimDoesNotAllocate) {
    TpsAllocationLockstep turns;
    test::FighterHarness h(7, 30.0f, nullptr, &turns);
    auto* player = new GamePlayer();
    Profile::setSingleton(player);
    player->addIntProperty("autoAim", 1, true);
    auto* w = new TPSEnvironment();
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    auto* weapon = new Game3DWeapon();
    weapon->projectileRef = 3;
    weapon->range = 0.0f;
    me->addWeapon(weapon, false);
    const Vector3 f = me->getForwardVector();
    for (int i = 0; i < 20; ++i) {
        const float side = -95.0f + 10.0f * float(i);
        h.spawn(2, f.x * 200.0f + f.z * side, f.z * 200.0f - f.x * side, "");
    }
    w->lookVelocity[1] = 0.5f;
    for (int i = 0; i < 5; ++i) w->update();
    const int before = turns.queued;
    EXPECT_EQ(countAllocations([&] { w->update(); }, 50), 0);
    // The auto-aim steered each frame, and its turns were sent.
    EXPECT_TRUE(w->autoAimSteering);
    EXPECT_GE(turns.queued, before + 50);
    w->destroy();
    Profile::setSingleton(nullptr);
}

}  // namespace
