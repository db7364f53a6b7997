// The hit road: 2,000 hits without force spread over 200 fighters in a
// world (damage with a critical roll, three status draws, the HIT event; no
// trace lines, as outside a match), against a flat loop of the same
// arithmetic and the same five synchronised draws on plain structs.
// Floating damage numbers are off, as in the headless battle: each is a new
// text field with its animations, about a hundred times the rest of a hit,
// and they would pile up here with no frame to end them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"

namespace {

using namespace keld;

constexpr int kHitFighters = 200;
constexpr int kHits = 2000;
constexpr float kHitField = 400.0f;
constexpr float kHitHealth = 1.0e9f;

GameWeapon* makeHitWeapon() {
    auto* w = new GameWeapon();
    w->setName("sword");
    w->minDamage = 2.0f;
    w->maxDamage = 4.0f;
    w->critical = true;
    w->minCritical = 1.0f;
    w->maxCritical = 1.5f;
    w->range = 100.0f;
    w->extraFloat1 = -0.5f;
    return w;
}

void BM_HitRoad_Keld(benchmark::State& state) {
    seedRandom(5);
    setLockstep(nullptr);
    auto* world = new DisplayObject();
    std::vector<Game3DModel*> fighters;
    for (int i = 0; i < kHitFighters; ++i) {
        auto* f = new Game3DModel();
        world->addChild(f);
        f->setTeam(1);
        f->setPosition(randomFloat(0.0f, kHitField), 0.0f, randomFloat(0.0f, kHitField));
        f->maxHp = f->hp = kHitHealth;
        f->hitAnimationChance = 0.0f;
        f->showDamageNumbers = 0;
        fighters.push_back(f);
    }
    GameWeapon* weapon = makeHitWeapon();
    for (auto _ : state) {
        for (int i = 0; i < kHits; ++i) {
            fighters[size_t(i % kHitFighters)]->onHitByWeapon(weapon, nullptr, 200.0f, 0.0f, 200.0f);
        }
    }
    benchmark::DoNotOptimize(fighters.front()->hp);
    weapon->destroy(false);
    world->destroyAllChildren();
    world->destroy(false);
    Game3DModel::resetUnitNumbers();
}
BENCHMARK(BM_HitRoad_Keld);

struct FlatHitTarget {
    float x, z, hp, deltaHp, minHp;
    float stun, poison, slow;
    int32_t dead;
};

struct HitRecord {
    float damage, x, y, z;
};

void BM_HitRoad_FlatLoop(benchmark::State& state) {
    seedRandom(5);
    std::vector<FlatHitTarget> fighters;
    for (int i = 0; i < kHitFighters; ++i) {
        const float fx = randomFloat(0.0f, kHitField), fz = randomFloat(0.0f, kHitField);
        fighters.push_back({fx, fz, kHitHealth, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0});
    }
    const float minDamage = 2.0f, maxDamage = 4.0f, range = 100.0f, falloff = -0.5f;
    HitRecord event{};
    int64_t checksum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kHits; ++i) {
            FlatHitTarget& f = fighters[size_t(i % kHitFighters)];
            if (f.dead) continue;
            const float dx = f.x - 200.0f, dz = f.z - 200.0f;
            const float d = std::sqrt(dx * dx + dz * dz);
            const float factor = d > range ? 1.0f + falloff : 1.0f + d / range * falloff;
            const float damage = randomFloat(minDamage, maxDamage) * randomFloat(1.0f, 1.5f) * factor;
            f.stun = randomFloat(0.0f, 1.0f) < 0.0f ? 1.0f : f.stun;
            f.poison = randomFloat(0.0f, 1.0f) < 0.0f ? 1.0f : f.poison;
            f.slow = randomFloat(0.0f, 1.0f) < 0.0f ? 1.0f : f.slow;
            if (damage > 0.0f) {
                const float taken = std::fmax(0.0f, damage);
                f.hp = std::fmax(f.minHp, f.hp - taken);
                f.deltaHp = -taken;
                if (f.hp <= f.minHp) f.dead = 1;
                checksum += int64_t(double(taken) * 100000.0);
            }
            event = {damage, 200.0f, 0.0f, 200.0f};
            benchmark::DoNotOptimize(event);
        }
    }
    benchmark::DoNotOptimize(checksum);
    benchmark::DoNotOptimize(fighters.front().hp);
}
BENCHMARK(BM_HitRoad_FlatLoop);

}  // namespace
