// The combatant's cone search: 100 attackers each find what a 120-degree,
// 60-unit strike takes among 500 enemies with the castle-wall rules in play
// (a fifth of the enemies behind their own full wall, a tenth on it), on the
// crowd of the fighter's BM_ConeSearch_Keld (same seed, same places), which
// is its peer in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/core/BenchCrowd.h"
#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "framework/teams/GameTeam.h"
#include "tests/support/CombatHarness.h"

namespace {

using namespace keld;

constexpr int kCombatantConeAttackers = bench::crowd(100);
constexpr int kCombatantConeCandidates = bench::crowd(500);
constexpr float kCombatantConeReach = 60.0f;
constexpr float kCombatantConeArc = 120.0f;
constexpr float kCombatantConeField = 600.0f;
constexpr float kCombatantConeRadius = 10.0f;

void BM_CombatantCone_Keld(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::CombatHarness harness{5};
    auto* walled = new GameTeam(1, false);
    walled->wallCount = walled->wallLimit;
    harness.state.teams[1] = walled;
    // The fighter's crowd: the same draws in the same order.
    seedRandom(3);
    std::vector<test::StandInCombatant*> attackers, enemies;
    auto make = [](int32_t team) {
        auto* c = new test::StandInCombatant(test::StandIn::Melee, "");
        c->setTeam(team);
        c->radius = kCombatantConeRadius;
        c->setPosition(randomFloat(0.0f, kCombatantConeField), 0.0f, randomFloat(0.0f, kCombatantConeField));
        c->setRotation(0.0f, randomFloat(0.0f, 360.0f), 0.0f);
        return c;
    };
    for (int i = 0; i < kCombatantConeAttackers; ++i) attackers.push_back(make(0));
    for (int i = 0; i < kCombatantConeCandidates; ++i) {
        enemies.push_back(make(1));
        if (i % 5 == 0) enemies.back()->behindWall = 1;
        if (i % 10 == 3) enemies.back()->targetTypeId = 3;
    }
    for (test::StandInCombatant* a : attackers) {
        a->weapon->range = kCombatantConeReach;
        a->weapon->effectArc = kCombatantConeArc;
        a->weapon->shootThrough = 1.0f;
    }
    DataCollection* candidates = attackers.front()->getAttackableEnemies();
    size_t hits = 0;
    for (auto _ : state) {
        for (test::StandInCombatant* a : attackers) {
            a->findTargetsInCone(a->weapon, candidates);
            hits += a->hitModels.size();
        }
    }
    benchmark::DoNotOptimize(hits);
    for (test::StandInCombatant* c : attackers) c->destroy();
    for (test::StandInCombatant* c : enemies) c->destroy();
    harness.state.teams.erase(1);
    walled->destroy();
}
BENCHMARK(BM_CombatantCone_Keld);

}  // namespace
