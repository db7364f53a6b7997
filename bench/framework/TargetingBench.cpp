// Cone search: 100 attackers each find what a 120-degree, 60-unit strike
// takes among 500 enemies, against the same tests and draws over the enemies
// bucketed in a uniform grid of cell = reach. Target choice: 200 guarding
// movements each scan 200 candidates (nearest rule; all beyond the aggro
// range, so the scan is the whole work), against a flat loop of the same
// distance tests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/core/BenchCrowd.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/math/Vector.h"
#include "engine/data/DataCollection.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"

namespace {

using namespace keld;

constexpr int kConeAttackers = bench::crowd(100);
constexpr int kConeCandidates = bench::crowd(500);
constexpr float kConeReach = 60.0f;
constexpr float kConeArc = 120.0f;
constexpr float kConeField = 600.0f;
constexpr float kConeRadius = 10.0f;

struct ConeCrowd {
    std::vector<std::unique_ptr<Game3DModel>> attackers;
    std::vector<std::unique_ptr<Game3DModel>> enemies;
    ConeCrowd() {
        seedRandom(3);
        auto make = [](int32_t team) {
            auto f = std::make_unique<Game3DModel>();
            f->setTeam(team);
            f->radius = kConeRadius;
            f->setPosition(randomFloat(0.0f, kConeField), 0.0f, randomFloat(0.0f, kConeField));
            f->setRotation(0.0f, randomFloat(0.0f, 360.0f), 0.0f);
            return f;
        };
        for (int i = 0; i < kConeAttackers; ++i) attackers.push_back(make(0));
        for (int i = 0; i < kConeCandidates; ++i) enemies.push_back(make(1));
    }
    ~ConeCrowd() {
        attackers.clear();
        enemies.clear();
        Game3DModel::resetUnitNumbers();
    }
};

void BM_ConeSearch_Keld(benchmark::State& state) {
    ConeCrowd crowd;
    auto weapon = std::make_unique<GameWeapon>();
    weapon->range = kConeReach;
    weapon->effectArc = kConeArc;
    weapon->shootThrough = 1.0f;
    DataCollection* enemies = crowd.attackers.front()->getAttackableEnemies();
    size_t hits = 0;
    for (auto _ : state) {
        for (auto& a : crowd.attackers) {
            a->findTargetsInCone(weapon.get(), enemies);
            hits += a->hitModels.size();
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ConeSearch_Keld);

struct FlatBody {
    float x, z, radius;
    int32_t dead, targetable;
};

void BM_ConeSearch_Grid(benchmark::State& state) {
    ConeCrowd crowd;
    std::vector<FlatBody> bodies;
    for (auto& e : crowd.enemies) bodies.push_back({e->x, e->z, e->radius, e->dead, e->targetable});
    struct Attacker {
        float x, z, fx, fz, rx, rz, e1x, e1z, e2x, e2z;
    };
    std::vector<Attacker> attackers;
    for (auto& a : crowd.attackers) {
        const Vector3 f = a->getForwardVector(), r = a->getRightVector();
        Vector3 e1 = {f.x, 0.0f, f.z}, e2 = e1;
        rotateAboutY(e1, kConeArc * 0.5f);
        rotateAboutY(e2, -kConeArc * 0.5f);
        attackers.push_back({a->x, a->z, f.x, f.z, r.x, r.z, e1.x, e1.z, e2.x, e2.z});
    }
    const float cell = kConeReach;
    const int side = int(std::ceil(kConeField / cell)) + 1;
    std::vector<std::vector<int32_t>> grid(size_t(side * side));
    for (int32_t i = 0; i < int32_t(bodies.size()); ++i) {
        grid[size_t(int(bodies[i].z / cell) * side + int(bodies[i].x / cell))].push_back(i);
    }
    // Gap within reach: centres within reach + both radii.
    const int span = int(std::ceil((kConeReach + 2.0f * kConeRadius) / cell));
    std::vector<int32_t> near;
    near.reserve(bodies.size());
    std::vector<int32_t> hitList;
    hitList.reserve(bodies.size());
    size_t hits = 0;
    for (auto _ : state) {
        for (const Attacker& a : attackers) {
            hitList.clear();
            near.clear();
            const int cx = int(a.x / cell), cz = int(a.z / cell);
            for (int gz = std::max(0, cz - span); gz <= std::min(side - 1, cz + span); ++gz) {
                for (int gx = std::max(0, cx - span); gx <= std::min(side - 1, cx + span); ++gx) {
                    const auto& bucket = grid[size_t(gz * side + gx)];
                    near.insert(near.end(), bucket.begin(), bucket.end());
                }
            }
            std::sort(near.begin(), near.end());  // collection order
            for (int32_t i : near) {
                const FlatBody& b = bodies[size_t(i)];
                if (b.dead != 0 || b.targetable == 0) continue;
                const float dx = b.x - a.x, dz = b.z - a.z;
                const float gap = std::max(0.0f, std::sqrt(dx * dx + dz * dz) - b.radius - kConeRadius);
                if (gap > kConeReach || gap < 0.0f) continue;
                const float e = kConeReach + b.radius;
                if (dx * a.fx + dz * a.fz < 0.0f) continue;
                if ((b.x - (a.x + a.e1x * e)) * a.rx + (b.z - (a.z + a.e1z * e)) * a.rz < 0.0f) continue;
                if ((b.x - (a.x + a.e2x * e)) * -a.rx + (b.z - (a.z + a.e2z * e)) * -a.rz < 0.0f) continue;
                if (!randomChance(1.0f)) continue;
                const float length = std::sqrt(dx * dx + dz * dz);
                const double cosine = length > 0.0f ? double((a.fx * dx + a.fz * dz) / length) : 1.0;
                benchmark::DoNotOptimize(portableAcos(std::clamp(cosine, -1.0, 1.0)));
                hitList.push_back(i);
            }
            hits += hitList.size();
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ConeSearch_Grid);

constexpr int kChoosers = bench::crowd(200);
constexpr int kChoiceCandidates = bench::crowd(200);

void BM_TargetChoice_Keld(benchmark::State& state) {
    std::vector<std::unique_ptr<Game3DModel>> guards, candidates;
    seedRandom(5);
    for (int i = 0; i < kChoiceCandidates; ++i) {
        candidates.push_back(std::make_unique<Game3DModel>());
        candidates.back()->setTeam(1);
        candidates.back()->setPosition(randomFloat(200.0f, 800.0f), 0.0f, randomFloat(200.0f, 800.0f));
    }
    DataCollection* pool = candidates.front()->getAllies();
    for (int i = 0; i < kChoosers; ++i) {
        guards.push_back(std::make_unique<Game3DModel>());
        guards.back()->setTeam(0);
        guards.back()->setPosition(randomFloat(0.0f, 150.0f), 0.0f, randomFloat(0.0f, 150.0f));
        guards.back()->movement->guardAgainstCollection(pool, 40.0f, 40.0f, 10.0f, 0.0f);
    }
    for (auto _ : state) {
        for (auto& g : guards) g->movement->update();
    }
    benchmark::DoNotOptimize(guards.front()->movement->aggro);
    guards.clear();
    candidates.clear();
    Game3DModel::resetUnitNumbers();
}
BENCHMARK(BM_TargetChoice_Keld);

void BM_TargetChoice_FlatLoop(benchmark::State& state) {
    seedRandom(5);
    std::vector<float> cx(kChoiceCandidates), cz(kChoiceCandidates), gx(kChoosers), gz(kChoosers);
    for (int i = 0; i < kChoiceCandidates; ++i) cx[size_t(i)] = randomFloat(200.0f, 800.0f), cz[size_t(i)] = randomFloat(200.0f, 800.0f);
    for (int i = 0; i < kChoosers; ++i) gx[size_t(i)] = randomFloat(0.0f, 150.0f), gz[size_t(i)] = randomFloat(0.0f, 150.0f);
    const float limit = 40.0f * 40.0f;
    int32_t chosen = 0;
    for (auto _ : state) {
        for (int g = 0; g < kChoosers; ++g) {
            int32_t best = -1;
            float bestD = 0.0f;
            for (int c = 0; c < kChoiceCandidates; ++c) {
                const float dx = cx[size_t(c)] - gx[size_t(g)], dz = cz[size_t(c)] - gz[size_t(g)];
                const float d = dx * dx + dz * dz;
                if (d > limit) continue;
                if (best < 0 || d < bestD) best = c, bestD = d;
            }
            chosen += best;
        }
    }
    benchmark::DoNotOptimize(chosen);
}
BENCHMARK(BM_TargetChoice_FlatLoop);

}  // namespace
