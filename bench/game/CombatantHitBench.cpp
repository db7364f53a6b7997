// The combatant's damage resolution: 2,000 resolved hits spread over 200
// walls by one hero (Siege Hero's one-hit bonus, the hero-on-building
// factor and a bonus damage on every hit; each on-hit effect rolls and
// fails), against the fighter's BM_HitRoad_Keld (2,000 hits on 200
// fighters) in the same run. Floating numbers and the trace are off, as in
// the fighter's road.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/teams/GameTeam.h"
#include "tests/support/CombatHarness.h"
#include "tests/support/TeamDoubles.h"

namespace {

using namespace keld;

constexpr int kResolvedTargets = 200;
constexpr int kResolvedHits = 2000;
constexpr float kResolvedField = 400.0f;
// Tried on every hit, never met.
constexpr float kNeverMet = 1.0e-9f;

// Its blows count as its own (Siege Hero asks).
class SiegeHero : public test::StandInCombatant {
public:
    SiegeHero() : StandInCombatant(test::StandIn::Melee, "") {}
    bool isOwnWeapon(GameWeapon*, bool) const override { return true; }
};

void BM_ResolvedHits_Keld(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::CombatHarness harness{5};
    harness.turns().logging = false;
    auto* side = new GameTeam(2, false);
    harness.state.teams[2] = side;
    auto* tech = new test::TeamRecordDouble(3009);
    tech->unlocked = true;
    tech->stats["value2"] = 5.0f;
    tech->stats["value3"] = 10.0f;
    if (ITeamRecord* made = side->getTech(3009)) made->destroy();
    side->techs[3009] = tech;
    seedRandom(5);
    std::vector<test::StandInCombatant*> walls;
    for (int i = 0; i < kResolvedTargets; ++i) {
        auto* w = harness.place(new test::StandInCombatant(test::StandIn::Melee, ""), 1,
                                randomFloat(0.0f, kResolvedField), randomFloat(0.0f, kResolvedField));
        w->endStun();
        w->showDamageNumbers = 0;
        w->hitAnimationChance = 0.0f;
        w->modelTypeId = 2;
        w->modelSubTypeId = 3;
        w->armorStat = 0.0f;
        w->health = 1.0e9f;
        w->changeFloat("maxHp", 1.0e9f);
        w->changeFloat("hp", 1.0e9f);
        walls.push_back(w);
    }
    auto* hero = harness.place(new SiegeHero(), 2, 200.0f, 200.0f);
    hero->endStun();
    hero->modelSubTypeId = 2;
    hero->extraMeleeDamage = 3.0f;
    SVWeapon* weapon = hero->weapon;
    weapon->coneStrike = true;
    weapon->setDamage(2.0f, 4.0f);
    for (float* chance : {&weapon->runDisableChance, &weapon->curseChance, &weapon->bruiseChance,
                          &weapon->disarmChance, &weapon->bleedChance, &weapon->silenceChance,
                          &weapon->manaDrainChance, &weapon->explodeChance, &weapon->lifeStealChance}) {
        *chance = kNeverMet;
    }
    for (auto _ : state) {
        for (int i = 0; i < kResolvedHits; ++i) {
            walls[size_t(i % kResolvedTargets)]->onHitByWeapon(weapon, hero, 999.0f, 999.0f, 999.0f);
        }
    }
    benchmark::DoNotOptimize(walls.front()->hp);
    harness.state.teams.erase(2);
    side->destroy();
}
BENCHMARK(BM_ResolvedHits_Keld);

}  // namespace
