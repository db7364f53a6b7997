// The world objects' checks: 50 fire fields (radius 75) each scanning 200
// enemies spread over a 2,000-unit square, every enemy in range taking one
// damage draw and its burn, against a flat loop of the same ground-gap tests
// and draws over arrays in the same run. The enemies are the fighters the
// fire field sees (radius 20, no blood, no numbers); the trace is off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/projectiles/SVWorldObject.h"
#include "game/weapons/SVWeapon.h"
#include "tests/support/CombatHarness.h"

namespace {

using namespace keld;

constexpr int kBenchFields = 50;
constexpr int kBenchTargets = 200;
constexpr float kBenchField = 2000.0f;
constexpr float kBenchAoe = 100.0f;
constexpr float kBenchTargetRadius = 20.0f;
constexpr float kBenchScanInterval = 0.5f;
// Never runs out meanwhile.
constexpr float kBenchHp = 1.0e9f;

struct FireFieldBattle {
    FireFieldBattle() {
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        harness.turns().logging = false;
        seedRandom(11);
        auto* creator = harness.FighterHarness::spawn(1, 0.0f, 0.0f, "");
        weapon = new SVWeapon();
        weapon->setOwner(creator);
        weapon->setDamage(1.0f, 2.0f);
        weapon->setStat("aoe", kBenchAoe);
        weapon->setStat("duration", 1.0e6f);
        for (int i = 0; i < kBenchTargets; ++i) {
            Game3DModel* t = harness.FighterHarness::spawn(2, randomFloat(0.0f, kBenchField),
                                                           randomFloat(0.0f, kBenchField), "");
            t->radius = kBenchTargetRadius;
            t->bleedAmount = 0.0f;
            t->showDamageNumbers = 0;
            t->maxHp = kBenchHp;
            t->hp = kBenchHp;
            targets.push_back(t);
        }
        for (int i = 0; i < kBenchFields; ++i) {
            fields.push_back(SVWorldObject::create(SVWorldObject::kFireField, weapon, randomFloat(0.0f, kBenchField),
                                                   0.0f, randomFloat(0.0f, kBenchField)));
        }
        // The first check copies the members in: the steady frames do not.
        for (SVWorldObject* field : fields) field->updateInteraction();
    }
    ~FireFieldBattle() { weapon->destroy(false); }

    test::CombatHarness harness{11};
    SVWeapon* weapon = nullptr;
    std::vector<Game3DModel*> targets;
    std::vector<SVWorldObject*> fields;
};

void BM_WorldObjects_Keld(benchmark::State& state) {
    FireFieldBattle battle;
    for (auto _ : state) {
        // The fields' counters stay at 0: every call is a check.
        for (SVWorldObject* field : battle.fields) field->updateInteraction();
    }
    benchmark::DoNotOptimize(battle.targets.front()->hp);
}
BENCHMARK(BM_WorldObjects_Keld);

// The same gaps, draws and burns over arrays.
void BM_WorldObjects_FlatLoop(benchmark::State& state) {
    seedRandom(11);
    std::vector<float> tx(kBenchTargets), tz(kBenchTargets), hp(kBenchTargets, kBenchHp);
    std::vector<float> fx(kBenchFields), fz(kBenchFields);
    for (int i = 0; i < kBenchTargets; ++i) {
        tx[size_t(i)] = randomFloat(0.0f, kBenchField);
        tz[size_t(i)] = randomFloat(0.0f, kBenchField);
    }
    for (int i = 0; i < kBenchFields; ++i) {
        fx[size_t(i)] = randomFloat(0.0f, kBenchField);
        fz[size_t(i)] = randomFloat(0.0f, kBenchField);
    }
    const float radius = 0.75f * kBenchAoe;
    for (auto _ : state) {
        for (int f = 0; f < kBenchFields; ++f) {
            for (int t = 0; t < kBenchTargets; ++t) {
                const float dx = tx[size_t(t)] - fx[size_t(f)], dz = tz[size_t(t)] - fz[size_t(f)];
                const float gap = std::fmax(0.0f, std::sqrt(dx * dx + dz * dz) - kBenchTargetRadius);
                if (gap * gap > radius * radius) continue;
                hp[size_t(t)] -= randomFloat(1.0f, 2.0f) * kBenchScanInterval;
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(hp.front());
}
BENCHMARK(BM_WorldObjects_FlatLoop);

}  // namespace
