// The game's hit test: 100 arrows (kind 1: the swept test against the
// fighters' geometry, the wall-target rule) stepping 30 units through 500
// fighters (radius 5 to 15, the arrows' radius 4), against the framework's
// walk over every enemy in the same field (BM_ProjectileHits_Walk/500, the
// same seeds). Hits are counted and forgotten each step so every step does
// the same work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/Game3DWeapon.h"
#include "game/projectiles/Projectile.h"

namespace {

using namespace keld;

constexpr int kGameShots = 100;
constexpr int kGameFighters = 500;
constexpr float kGameField = 1000.0f;
constexpr float kGameShotStep = 30.0f;
constexpr float kGameShotRadius = 4.0f;

// Hits are counted, not taken.
class GameBenchTarget : public Game3DModel {
public:
    GameBenchTarget() : Game3DModel("", 0) {}
    void onHitByProjectile(IFighterProjectile*) override { ++hits; }
    void pickHitEffectPoint() override {}
    int hits = 0;
};

struct ArrowField {
    DisplayObject* world = new DisplayObject();
    Game3DModel* archer = nullptr;
    std::vector<GameBenchTarget*> fighters;
    std::vector<Projectile*> shots;
    Game3DWeapon* bow = new Game3DWeapon();

    ArrowField() {
        // The draws of the framework's field, in its order.
        seedRandom(11);
        archer = new Game3DModel("", 0);
        world->addChild(archer);
        archer->setTeam(1);
        for (int i = 0; i < kGameFighters; ++i) {
            auto* f = new GameBenchTarget();
            world->addChild(f);
            f->setTeam(2);
            f->radius = randomFloat(5.0f, 15.0f);
            f->setPosition(randomFloat(0.0f, kGameField), 0.0f, randomFloat(0.0f, kGameField));
            f->endStun();
            fighters.push_back(f);
        }
        bow->setOwner(archer);
        bow->shootThrough = 1.0f;
        bow->projectileRef = 1;
        for (int i = 0; i < kGameShots; ++i) {
            auto* p = new Projectile(bow);
            p->radius = kGameShotRadius;
            const float x = randomFloat(0.0f, kGameField), z = randomFloat(0.0f, kGameField);
            p->setPosition(x, 5.0f, z);
            const float a = randomFloat(0.0f, 6.2831853f);
            p->direction[0] = std::cos(a);
            p->direction[2] = std::sin(a);
            p->previousPosition[0] = x - p->direction[0] * kGameShotStep;
            p->previousPosition[1] = 5.0f;
            p->previousPosition[2] = z - p->direction[2] * kGameShotStep;
            p->hasPreviousPosition = true;
            shots.push_back(p);
        }
    }
    ~ArrowField() {
        for (Projectile* p : shots) p->destroy(false);
        world->destroy(false);
        bow->destroy(false);
    }
};

void BM_ProjectileHitsGame_Keld(benchmark::State& state) {
    ArrowField field;
    // The first pass builds the shooter's live enemy collections; the
    // framework's walk has none to build.
    for (Projectile* p : field.shots) {
        p->testHits();
        p->hitCounts.clear();
    }
    for (auto _ : state) {
        for (Projectile* p : field.shots) {
            p->testHits();
            p->hitCounts.clear();
        }
    }
    int hits = 0;
    for (GameBenchTarget* f : field.fighters) hits += f->hits;
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kGameShots);
}
BENCHMARK(BM_ProjectileHitsGame_Keld);

}  // namespace
