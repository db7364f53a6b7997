// The combatants' targeting: 200 combatants' movement passes, each over the
// same 200 candidates of the combatant's target filter (half by rule 5, half
// by rule 9, all wall owners, so the wall rules are on; every candidate
// beyond the aggro range, as in the fighters' target choice it is paired
// with, BM_TargetChoice_Keld).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/core/BenchCrowd.h"
#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "game/combat/SVMovement.h"
#include "tests/support/CombatHarness.h"

namespace {

using namespace keld;

constexpr int kCombatants = bench::crowd(200);
constexpr int kCandidates = bench::crowd(200);

void BM_CombatTargeting_Keld(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::CombatHarness harness{5};
    seedRandom(5);
    std::vector<test::StandInCombatant*> owners, candidates;
    for (int i = 0; i < kCandidates; ++i) {
        candidates.push_back(harness.spawn(test::StandIn::Melee, 2, randomFloat(200.0f, 800.0f),
                                           randomFloat(200.0f, 800.0f), ""));
    }
    for (int i = 0; i < kCombatants; ++i) {
        auto* c = harness.spawn(test::StandIn::Melee, 1, randomFloat(0.0f, 150.0f), randomFloat(0.0f, 150.0f), "");
        c->targetTypeId = 3;
        // Walking as the fighters paired with them do: no spawn stun.
        c->endStun();
        if (i % 2) c->movement->setTargetChoiceByScore();
        c->movement->guardAgainstCollection(c->getTargetCandidates(), 40.0f, 40.0f, 10.0f, 0.0f);
        owners.push_back(c);
    }
    for (auto _ : state) {
        for (auto* c : owners) c->movement->update();
    }
    benchmark::DoNotOptimize(owners.front()->movement->aggro);
    state.counters["candidates"] = double(owners.front()->getTargetCandidates()->size());
}
BENCHMARK(BM_CombatTargeting_Keld);

}  // namespace
