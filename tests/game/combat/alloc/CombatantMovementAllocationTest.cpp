// A combatant's warm movement pass stays off the heap: every combatant runs
// one each frame, with the wall rules, the gate breaker's limit, immunity and
// rule 10's list in play, and its target filter asked again.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/data/DataCollection.h"
#include "framework/teams/GameTeam.h"
#include "game/combat/SVMovement.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

TEST(CombatantMovementAllocation, AWarmPassAndFilterAllocateNothing) {
    test::CombatHarness h{3};
    auto* side = new GameTeam(2, false);
    side->wallCount = side->wallLimit;
    h.state.teams[2] = side;
    h.world().teams = {1, 2};
    h.asDevice(1, nullptr);
    auto* a = h.spawn(test::StandIn::Bow, 1, 0.0f, 0.0f, "");
    a->typeId = 1022;
    a->weapon->setDamageType(11);
    for (int i = 0; i < 12; ++i) {
        auto* c = h.spawn(test::StandIn::Melee, 2, float(20 + 10 * i), float(5 * (i % 3)), "");
        c->modelTypeId = i % 4 == 0 ? 2 : 1;
        c->modelSubTypeId = i % 4 == 0 ? 4 : 1;
        c->magicImmune = i % 3 == 0 ? 1 : 0;
        c->behindWall = i % 5 == 0 ? 2 : 0;
    }
    SVMovement* m = dynamic_cast<SVMovement*>(a->movement);
    ASSERT_NE(m, nullptr);
    for (int32_t rule : {Game3DMovement::CHOICE_NEAREST, Game3DMovement::CHOICE_WEAKEST, Game3DMovement::CHOICE_RANDOM}) {
        m->stopGuard();
        m->targetChoice = rule;
        m->guardAgainstCollection(a->getTargetCandidates(), 300.0f, 300.0f, 10.0f, 0.0f);
        // Retargets every pass, so the pass runs while aggroed too.
        m->dropAggroWhenNoCandidate = 1;
        // Warm: the first passes take the target and plan toward it.
        for (int i = 0; i < 3; ++i) m->update();
        EXPECT_EQ(countAllocations([&] {
                      m->update();
                      a->getTargetCandidates();
                  }),
                  0)
            << "rule " << rule;
        EXPECT_NE(m->getAggroTarget(), nullptr) << "rule " << rule;
    }
    h.state.teams.erase(2);
    side->destroy();
}

}  // namespace
}  // namespace keld
