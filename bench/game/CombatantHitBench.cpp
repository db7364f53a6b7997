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
#include "tests/support/CombatHitKit.h"

namespace {

using namespace keld;

constexpr int kResolvedTargets = 200;
constexpr int kResolvedHits = 2000;
constexpr float kResolvedField = 400.0f;
// Tried on every hit, never met.
constexpr float kNeverMet = 1.0e-9f;

void BM_ResolvedHits_Keld(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::CombatHarness harness{5};
    harness.turns().logging = false;
    test::HitSide side(harness.state, 2);
    side.unlock(3009, 0.0f, 5.0f, 10.0f);
    seedRandom(5);
    std::vector<test::StandInCombatant*> walls;
    for (int i = 0; i < kResolvedTargets; ++i) {
        auto* w = harness.place(new test::StandInCombatant(test::StandIn::Melee, ""), 1,
                                randomFloat(0.0f, kResolvedField), randomFloat(0.0f, kResolvedField));
        test::makeSturdyWall(*w);
        w->hitAnimationChance = 0.0f;
        walls.push_back(w);
    }
    auto* hero = harness.place(new test::OwnBlowsCombatant(test::StandIn::Melee, ""), 2, 200.0f, 200.0f);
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
}
BENCHMARK(BM_ResolvedHits_Keld);

}  // namespace
