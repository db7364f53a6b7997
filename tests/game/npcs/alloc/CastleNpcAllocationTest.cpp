// A steady castle NPC's update stays off the heap: a hub updates a few
// dozen of them every frame.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "game/npcs/GameNPC.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

TEST(CastleNpcAllocation, ASteadyUpdateAllocatesNothing) {
    test::CombatHarness h{5};
    h.state.landId = GameNPC::kCastleLand;
    auto* hero = h.spawn(test::StandIn::Melee, 1, 0.0f, 40.0f);
    hero->setIntProperty("modelSubType", 2);
    h.asDevice(1, hero);
    GameNPC* keeper = h.place(new GameNPC(5000), Game3DModel::NO_TEAM, 0.0f, 0.0f);
    GameNPC* wanderer = h.place(new GameNPC(5003), Game3DModel::NO_TEAM, 60.0f, 0.0f);
    GameNPC* worker = h.place(new GameNPC(5017), Game3DModel::NO_TEAM, -60.0f, 0.0f);
    wanderer->wanderTimer = 1000.0f;
    // Past the turn the battle's state lines start at: an NPC writes none.
    h.step(60);
    auto frame = [&] {
        keeper->update();
        wanderer->update();
        worker->update();
    };
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 30; ++i) frame();
              }),
              0);
}

}  // namespace
}  // namespace keld
