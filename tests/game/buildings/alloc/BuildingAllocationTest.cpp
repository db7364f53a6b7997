// A gate's scan of the units and a wall's stand points stay off the heap:
// every gate scans every frame, and wall guards take stand points as they
// come.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "framework/teams/GameTeam.h"
#include "game/buildings/Building.h"
#include "game/data/SVData.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

TEST(BuildingAllocation, AGateScanAndStandPointsAllocateNothing) {
    GameTeam side(1, false), other(2, false);
    test::CombatHarness h{3};
    h.state.teams[1] = &side;
    h.state.teams[2] = &other;
    for (int i = 0; i < 40; ++i) {
        auto* u = h.spawn(test::StandIn::Melee, 1 + i % 2, 300.0f + 10.0f * float(i), 0.0f, "");
        u->setIntProperty("modelType", 1);
    }
    SVData record(Building::kWall);
    record.recordKind = SVData::RecordKind::kBuilding;
    record.addIntProperty("buildingIndex", 0);
    auto* gate = h.place(new Building(&record, 1), 1, 0.0f, 0.0f);
    gate->findUnitAtGate();
    EXPECT_EQ(countAllocations([&] { EXPECT_EQ(gate->findUnitAtGate(), nullptr); }), 0);
    // Past a refill of the bag.
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 9; ++i) gate->getWallStandPoint();
              }),
              0);
    h.state.teams.clear();
}

}  // namespace
}  // namespace keld
