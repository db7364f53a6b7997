// The unit kinds: every type 1000 to 1120 built at level 5 with its team's
// record and destroyed, against the same combatants set up from the same
// records with the same draws, loading the same body and attached models
// the kind's recipe does, in a flat loop (BM_UnitKinds_ConstructFlat);
// and one unit scoring 200 units by three criteria, against the same
// arithmetic over packed arrays (BM_UnitScoreTarget_Flat).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "tests/support/UnitHarness.h"

namespace {

using namespace keld;

constexpr int32_t kUnitBenchFirstType = 1000;
constexpr int32_t kUnitBenchLastType = 1120;
constexpr int32_t kUnitBenchLevel = 5;
constexpr int32_t kUnitBenchWave = 20;
constexpr int kUnitBenchCandidates = 200;

void makeUnitBenchRecords(test::UnitHarness& h) {
    for (int32_t type = kUnitBenchFirstType; type <= kUnitBenchLastType; ++type) h.record(type, 3, kUnitBenchLevel);
}

void BM_UnitKinds_Construct(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::UnitHarness h{5};
    makeUnitBenchRecords(h);
    std::vector<Unit*> built;
    double waveSeconds = 0.0;
    for (auto _ : state) {
        built.clear();
        const auto start = std::chrono::steady_clock::now();
        for (int32_t type = kUnitBenchFirstType; type <= kUnitBenchLastType; ++type) {
            built.push_back(new Unit(type, 3, 0));
            if (type == kUnitBenchFirstType + kUnitBenchWave - 1) {
                waveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
        }
        for (Unit* u : built) u->destroy();
        deleteDeferredObjects();
    }
    state.counters["wave_ms"] = waveSeconds * 1000.0;
    state.counters["units"] = double(kUnitBenchLastType - kUnitBenchFirstType + 1);
}
BENCHMARK(BM_UnitKinds_Construct);

// The model files a kind's recipe loads: its body, and every model below it.
struct KindFiles {
    std::string body;
    std::vector<std::string> attached;
};

void collectModelFiles(const DisplayObject& on, std::vector<std::string>& out) {
    for (int32_t i = 0; i < on.getNumChildren(); ++i) {
        const DisplayObject* child = on.getChildAt(i);
        if (!child) continue;
        if (const auto* m = dynamic_cast<const Model*>(child); m && !m->modelName.empty()) out.push_back(m->modelName);
        collectModelFiles(*child, out);
    }
}

std::vector<KindFiles> kindFilesOfEachType() {
    std::vector<KindFiles> files;
    for (int32_t type = kUnitBenchFirstType; type <= kUnitBenchLastType; ++type) {
        Unit* u = new Unit(type, 3, 0);
        KindFiles f{u->modelName, {}};
        collectModelFiles(*u, f.attached);
        files.push_back(std::move(f));
        u->destroy();
    }
    deleteDeferredObjects();
    return files;
}

// What construction does without the unit's recipe steps: the combatant, its
// team, its record, the kind's body and attached models loaded, and the
// finish's two draws.
class FlatKind : public SVModel {
public:
    FlatKind(int32_t type, int32_t teamNumber, const KindFiles& files) {
        typeId = type;
        setTeam(teamNumber);
        setOccupySpace(2);
        if (SVData* record = gameState().getTeamData(teamNumber, type)) setUpFromData(record);
        if (!files.body.empty()) loadBody(files.body, 0);
        for (const std::string& file : files.attached) addPart(file, true);
        mirrored = randomChance(0.2f) ? 1 : 0;
        unitScale *= randomFloat(0.98f, 1.02f);
    }
};

void BM_UnitKinds_ConstructFlat(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::UnitHarness h{5};
    makeUnitBenchRecords(h);
    const std::vector<KindFiles> files = kindFilesOfEachType();
    std::vector<FlatKind*> built;
    for (auto _ : state) {
        built.clear();
        for (int32_t type = kUnitBenchFirstType; type <= kUnitBenchLastType; ++type) {
            built.push_back(new FlatKind(type, 3, files[size_t(type - kUnitBenchFirstType)]));
        }
        for (FlatKind* u : built) u->destroy();
        deleteDeferredObjects();
    }
    state.counters["units"] = double(kUnitBenchLastType - kUnitBenchFirstType + 1);
}
BENCHMARK(BM_UnitKinds_ConstructFlat);

// 200 spawned units with wall-unit priorities and hit points, spread over
// 600 units.
std::vector<Unit*> unitBenchCandidates(test::UnitHarness& h) {
    seedRandom(9);
    std::vector<Unit*> out;
    for (int i = 0; i < kUnitBenchCandidates; ++i) {
        Unit* c = h.place(h.build(1010, 1, 1, false), 1, 0.0f, 0.0f);
        c->setPosition(randomFloat(-300.0f, 300.0f), 0.0f, randomFloat(-300.0f, 300.0f));
        c->wallUnitPriority = i % 3 == 0 ? 1 : 0;
        c->hp = randomFloat(10.0f, 900.0f);
        out.push_back(c);
    }
    return out;
}

void BM_UnitScoreTarget(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::UnitHarness h{5};
    const std::vector<Unit*> candidates = unitBenchCandidates(h);
    Unit* u = h.build(1000, 3, 1, false);
    u->targetingMode = 16;
    u->targetPriorities = {12, 0, 2};
    for (auto _ : state) {
        float best = -1.0f;
        for (Unit* c : candidates) best = std::max(best, u->getTargetPriority(c));
        benchmark::DoNotOptimize(best);
    }
    state.counters["candidates"] = double(kUnitBenchCandidates);
}
BENCHMARK(BM_UnitScoreTarget);

void BM_UnitScoreTarget_Flat(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::UnitHarness h{5};
    const std::vector<Unit*> candidates = unitBenchCandidates(h);
    std::vector<float> xs, zs, hps, walls;
    for (Unit* c : candidates) {
        xs.push_back(c->x);
        zs.push_back(c->z);
        hps.push_back(c->hp);
        walls.push_back(float(c->wallUnitPriority));
    }
    const std::vector<int32_t> codes = {12, 0, 2};
    for (auto _ : state) {
        float best = -1.0f;
        for (size_t i = 0; i < xs.size(); ++i) {
            float sum = 0.0f;
            const auto n = int32_t(codes.size());
            for (int32_t k = 0; k < n; ++k) {
                const float weight = 1.0f + 0.6f * float(n - 1 - k);
                float g = 0.0f;
                switch (codes[size_t(k)]) {
                    case 12: g = walls[i]; break;
                    case 0: g = 1.0f - std::min(1.0f, std::sqrt(xs[i] * xs[i] + zs[i] * zs[i]) / 600.0f); break;
                    case 2: g = std::min(1.0f, hps[i] / 500.0f); break;
                    default: break;
                }
                sum += g * weight;
            }
            best = std::max(best, sum);
        }
        benchmark::DoNotOptimize(best);
    }
    state.counters["candidates"] = double(kUnitBenchCandidates);
}
BENCHMARK(BM_UnitScoreTarget_Flat);

}  // namespace
