// A steady frame of the stat copy and the overhead bars allocates nothing:
// both run every frame for every combatant of a battle.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

TEST(CombatantStatsAllocation, ASteadyFrameOfStatsAndBarsAllocatesNothing) {
    test::CombatHarness h{31, 60.0f};
    h.turns().logging = false;
    auto* hero = h.spawn(test::StandIn::Melee, 1, 0.0f, 0.0f);
    hero->modelSubTypeId = 2;
    h.asDevice(1, hero);
    std::vector<SVModel*> all{hero};
    // A damaged unit and a building near the hero (markers shown), a unit far off.
    for (int i = 0; i < 3; ++i) {
        auto* c = h.spawn(i == 1 ? test::StandIn::Bow : test::StandIn::Melee, 2, 100.0f + 400.0f * float(i == 2), 0.0f);
        c->modelTypeId = i == 1 ? 2 : 1;
        c->hpStat = 120.0f;
        c->rangedDamageReductionPercent = 0.25f;
        c->showsTeamColours = 1;
        all.push_back(c);
    }
    const auto frame = [&] {
        for (SVModel* c : all) {
            c->syncStatProperties();
            c->updateHealthBar();
        }
    };
    frame();
    all[1]->changeFloat("hp", 60.0f);
    for (int i = 0; i < 3; ++i) frame();
    h.battle.tick = 5;
    frame();
    EXPECT_EQ(countAllocations(frame), 0);
    h.battle.tick = 0;
    EXPECT_EQ(countAllocations(frame), 0);
    EXPECT_TRUE(all[1]->healthBarHolder.as<DisplayObject>()->isInputEnabled());
    EXPECT_FALSE(all[3]->healthBarHolder.as<DisplayObject>()->isInputEnabled());
}

}  // namespace
}  // namespace keld
