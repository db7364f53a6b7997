// The projectiles' hit test: 100 shots stepping 30 units through a field of
// 50, 200 or 500 fighters (radius 5 to 15, shots radius 4), as shipped (the
// process's grid of the enemies, brought up to date before each shot; every
// fighter moves a little each round, so each round builds it once), as the
// walk over every enemy (sphere test, then the segment checks), and against a
// flat loop of the same sphere and segment tests over packed arrays. Hits are
// counted and forgotten each step so every step does the same work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/weapons/Game3DWeapon.h"

namespace {

using namespace keld;

constexpr int kShots = 100;
constexpr float kField = 1000.0f;
constexpr float kShotStep = 30.0f;
constexpr float kShotRadius = 4.0f;

// Hits are counted, not taken.
class BenchTarget : public Game3DModel {
public:
    BenchTarget() : Game3DModel("", 0) {}
    void onHitByProjectile(IFighterProjectile*) override { ++hits; }
    void pickHitEffectPoint() override {}
    int hits = 0;
};

struct ShotField {
    DisplayObject* world = new DisplayObject();
    Game3DModel* archer = nullptr;
    std::vector<BenchTarget*> fighters;
    std::vector<Game3DProjectile*> shots;
    Game3DWeapon* bow = new Game3DWeapon();

    explicit ShotField(int n) {
        seedRandom(11);
        archer = new Game3DModel("", 0);
        world->addChild(archer);
        archer->setTeam(1);
        for (int i = 0; i < n; ++i) {
            auto* f = new BenchTarget();
            world->addChild(f);
            f->setTeam(2);
            f->radius = randomFloat(5.0f, 15.0f);
            f->setPosition(randomFloat(0.0f, kField), 0.0f, randomFloat(0.0f, kField));
            f->endStun();
            fighters.push_back(f);
        }
        bow->setOwner(archer);
        bow->shootThrough = 1.0f;
        for (int i = 0; i < kShots; ++i) {
            auto* p = new Game3DProjectile(bow);
            p->radius = kShotRadius;
            p->hasShadow = false;
            const float x = randomFloat(0.0f, kField), z = randomFloat(0.0f, kField);
            p->setPosition(x, 5.0f, z);
            const float a = randomFloat(0.0f, 6.2831853f);
            p->direction[0] = std::cos(a);
            p->direction[2] = std::sin(a);
            p->previousPosition[0] = x - p->direction[0] * kShotStep;
            p->previousPosition[1] = 5.0f;
            p->previousPosition[2] = z - p->direction[2] * kShotStep;
            p->hasPreviousPosition = true;
            shots.push_back(p);
        }
    }
    ~ShotField() {
        for (Game3DProjectile* p : shots) p->destroy(false);
        world->destroy(false);
        bow->destroy(false);
    }
};

void BM_ProjectileHits_Walk(benchmark::State& state) {
    ShotField field(int(state.range(0)));
    for (auto _ : state) {
        for (Game3DProjectile* p : field.shots) {
            p->testHitsByWalk();
            p->hitCounts.clear();
        }
    }
    int hits = 0;
    for (BenchTarget* f : field.fighters) hits += f->hits;
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ProjectileHits_Walk)->Arg(50)->Arg(200)->Arg(500);

void BM_ProjectileHits_Keld(benchmark::State& state) {
    ShotField field(int(state.range(0)));
    float nudge = 0.25f;
    for (auto _ : state) {
        // The fighters' steps between two rounds.
        for (BenchTarget* f : field.fighters) {
            f->x += nudge;
            f->markWorldMoved();
        }
        nudge = -nudge;
        for (Game3DProjectile* p : field.shots) {
            p->testHits();
            p->hitCounts.clear();
        }
    }
    int hits = 0;
    for (BenchTarget* f : field.fighters) hits += f->hits;
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ProjectileHits_Keld)->Arg(50)->Arg(200)->Arg(500);

void BM_ProjectileHits_FlatLoop(benchmark::State& state) {
    const int n = int(state.range(0));
    seedRandom(11);
    const auto count = static_cast<size_t>(n);
    std::vector<float> fx(count), fy(count), fz(count), fr(count);
    for (int i = 0; i < n; ++i) {
        fr[size_t(i)] = randomFloat(5.0f, 15.0f);
        fx[size_t(i)] = randomFloat(0.0f, kField);
        fy[size_t(i)] = 0.0f;
        fz[size_t(i)] = randomFloat(0.0f, kField);
    }
    std::vector<float> px(kShots), py(kShots), pz(kShots), qx(kShots), qz(kShots);
    for (int i = 0; i < kShots; ++i) {
        px[size_t(i)] = randomFloat(0.0f, kField);
        pz[size_t(i)] = randomFloat(0.0f, kField);
        py[size_t(i)] = 5.0f;
        const float a = randomFloat(0.0f, 6.2831853f);
        qx[size_t(i)] = px[size_t(i)] - std::cos(a) * kShotStep;
        qz[size_t(i)] = pz[size_t(i)] - std::sin(a) * kShotStep;
    }
    int hits = 0;
    for (auto _ : state) {
        for (int s = 0; s < kShots; ++s) {
            for (int i = 0; i < n; ++i) {
                const float r = kShotRadius + fr[size_t(i)];
                const float dx = px[size_t(s)] - fx[size_t(i)], dy = py[size_t(s)] - fy[size_t(i)],
                            dz = pz[size_t(s)] - fz[size_t(i)];
                if (dx * dx + dy * dy + dz * dz <= r * r) {
                    ++hits;
                    continue;
                }
                // Between the step's ends: the centre's projection on it.
                const float sx = px[size_t(s)] - qx[size_t(s)], sz = pz[size_t(s)] - qz[size_t(s)];
                const float cx = fx[size_t(i)] - qx[size_t(s)], cz = fz[size_t(i)] - qz[size_t(s)];
                const float along = cx * sx + cz * sz;
                const float len2 = sx * sx + sz * sz;
                if (along <= 0.0f || along >= len2) continue;
                const float cross = cx * sz - cz * sx;
                if (cross * cross <= r * r * len2) ++hits;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ProjectileHits_FlatLoop)->Arg(50)->Arg(200)->Arg(500);

}  // namespace
