// A steady step of the scripted battle (units with their behaviours,
// heroes, the castle's walls and hearts, the action controller's turn;
// trace lines off, nobody dies), after 300 warm-up steps, stays off the
// heap. Swords only: a shot's projectile is the battle services' own
// allocation, pooled in the game.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "support/CombatBattle.h"

namespace keld {
namespace {

TEST(CombatBattleAllocation, ASteadyStepAfterThreeHundredWarmUpStepsAllocatesNothing) {
    test::CombatBattle b;
    b.turns().logging = false;
    test::CombatBattle::Setup setup;
    setup.perTeam = 10;
    setup.turns = 100000;
    setup.scripted = false;
    setup.waves = false;
    setup.recordEffects = false;
    setup.swordsOnly = true;
    setup.kinds = {1000, 1001, 1002, 1003, 1006, 1007, 1008, 1009};
    b.begin(setup);
    for (Game3DModel* f : test::FighterHarness::liveFighters()) {
        f->setStat("hpStat", 1.0e6f);
        f->maxHp = 1.0e6f;
        f->hp = f->maxHp;
    }
    // The battle double keeps its calls as lines: cleared every step, their
    // room stays.
    const auto step = [&] {
        b.battle.calls.clear();
        b.app().runFrame();
    };
    for (int i = 0; i < 300; ++i) step();
    // A hit building's notice is its own team's text, made anew for each
    // hit: counted from a device of neither side.
    b.state.local = 3;
    b.teamGame.localTeam = 3;
    const size_t turns = b.checksums().size();
    EXPECT_EQ(countAllocations(step, 30), 0);
    b.state.local = 1;
    b.teamGame.localTeam = 1;
    EXPECT_GT(b.checksums().size(), turns) << "the counted steps ran turns";
    // The battle is joined: somebody has been hit.
    bool hurt = false;
    for (Game3DModel* f : test::FighterHarness::liveFighters()) hurt = hurt || f->hp < f->maxHp;
    EXPECT_TRUE(hurt);
}

}  // namespace
}  // namespace keld
