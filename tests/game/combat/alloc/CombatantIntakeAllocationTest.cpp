// A warm take, heal and death allocate nothing: every hit, poison tick,
// regeneration and kill of a battle goes through them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "framework/teams/TeamCounters.h"
#include "game/services/IGameEffects.h"
#include "support/CombatHitKit.h"

namespace keld {
namespace {

TEST(CombatantIntakeAllocation, AWarmTakeHealAndDeathAllocateNothing) {
    test::CombatHarness h{17, 60.0f};
    h.turns().logging = false;
    test::HitSide side(h.state, 1);
    side.unlock(3002, 0.0f, 4.0f, 0.0f);
    h.asDevice(2, nullptr);
    h.state.gameMode = 5;
    const auto make = [&](float x) {
        auto* c = h.place(new test::StandInCombatant(), 1, x, 0.0f);
        c->endStun();
        c->showDamageNumbers = 0;
        c->setIntProperty("modelType", 1);
        c->setIntProperty("modelSubType", 2);
        c->setIntProperty("targetType", 1);
        c->defenseStat = 5.0f;
        c->damageReductionPercentByType[8] = 0.1f;
        c->health = 1.0e7f;
        c->changeFloat("maxHp", 1.0e7f);
        c->changeFloat("hp", 1.0e7f);
        return c;
    };
    auto* c = make(0.0f);
    const auto take = [&] { c->takeDamage(8, 25.0f, 10.0f); };
    const auto heal = [&] { c->heal(12.0f); };
    // The first death makes the heroes' view and the kills counter.
    make(40.0f)->takeDamage(5, 1.0e6f, 0.0f);
    deleteDeferredObjects();
    for (int i = 0; i < 3; ++i) {
        take();
        heal();
    }
    EXPECT_EQ(countAllocations(take), 0);
    EXPECT_EQ(countAllocations(heal), 0);
    // One death a run (and the warm-up's), each of a combatant of its own;
    // the deaths before them grow what the pending bodies' removals fill.
    std::vector<test::StandInCombatant*> victims;
    for (int i = 0; i < 16; ++i) victims.push_back(make(80.0f + 40.0f * float(i)));
    size_t next = 0;
    // A death's clean-up takes its shields off through the game's effects:
    // the recording double's lines would be the test's own allocations.
    setGameEffects(nullptr);
    for (; next < 12; ++next) victims[next]->takeDamage(5, 1.0e8f, 0.0f);
    EXPECT_EQ(countAllocations([&] { victims[next++]->takeDamage(5, 1.0e8f, 0.0f); }, 3), 0);
    for (auto* v : victims) EXPECT_EQ(v->dead, 1);
    clearTeamCounters();
}

}  // namespace
}  // namespace keld
