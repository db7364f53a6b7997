// A warm hit allocates nothing, its one-hit modifications included: every
// blow of a battle goes through the resolution.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "framework/teams/GameTeam.h"
#include "support/CombatHarness.h"
#include "support/TeamDoubles.h"

namespace keld {
namespace {

// The attacker's blows count as its own (for Siege Hero).
class OwnBlows : public test::StandInCombatant {
public:
    using StandInCombatant::StandInCombatant;
    bool isOwnWeapon(GameWeapon*, bool) const override { return true; }
};

TEST(CombatantHitAllocation, AWarmHitWithItsOneHitModificationsAllocatesNothing) {
    test::CombatHarness h{13, 60.0f};
    h.turns().logging = false;
    auto* side = new GameTeam(2, false);
    h.state.teams[2] = side;
    auto* tech = new test::TeamRecordDouble(3009);
    tech->unlocked = true;
    tech->stats["value2"] = 5.0f;
    tech->stats["value3"] = 10.0f;
    if (ITeamRecord* made = side->getTech(3009)) made->destroy();
    side->techs[3009] = tech;
    // A hero striking a wall: Siege Hero, the hero-on-building factor, a bonus.
    auto* wall = h.place(new test::StandInCombatant(), 1, 0.0f, 0.0f);
    wall->endStun();
    wall->showDamageNumbers = 0;
    wall->modelTypeId = 2;
    wall->modelSubTypeId = 3;
    wall->armorStat = 0.0f;
    wall->health = 1.0e9f;
    wall->changeFloat("maxHp", 1.0e9f);
    wall->changeFloat("hp", 1.0e9f);
    auto* hero = h.place(new OwnBlows(), 2, 0.0f, -30.0f);
    hero->endStun();
    hero->modelSubTypeId = 2;
    hero->extraMeleeDamage = 3.0f;
    hero->weapon->coneStrike = true;
    hero->weapon->setDamage(40.0f, 50.0f);
    const auto blow = [&] { wall->onHitByWeapon(hero->weapon, hero, 999.0f, 999.0f, 999.0f); };
    blow();
    blow();
    deleteDeferredObjects();
    blow();
    EXPECT_EQ(countAllocations(blow), 0);
    EXPECT_FALSE(hero->weapon->hasStatModificationFrom("tempHit"));
    h.state.teams.erase(2);
    side->destroy();
}

}  // namespace
}  // namespace keld
