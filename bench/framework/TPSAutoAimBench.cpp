// The third-person world's auto-aim step over 500 enemies against a flat
// loop doing the same reach and angle tests over packed positions. The
// figure to read is the ratio of the two in one run (aim: within 3x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data/DataCollection.h"
#include "engine/data/Profile.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/profile/GamePlayer.h"
#include "framework/weapons/Game3DWeapon.h"
#include "tests/support/FighterHarness.h"

namespace {

using namespace keld;

constexpr int kAimEnemies = 500;

// Enemies in a ring of arcs ahead of the origin, some beyond reach.
void aimBenchPositions(std::vector<float>& xs, std::vector<float>& zs) {
    for (int i = 0; i < kAimEnemies; ++i) {
        const float a = float(i) * 0.7f;
        const float r = 50.0f + float(i % 13) * 45.0f;
        xs.push_back(std::sin(a) * r);
        zs.push_back(-std::cos(a) * r);
    }
}

void BM_AutoAim_Keld(benchmark::State& state) {
    test::FighterHarness h(3);
    auto* player = new GamePlayer();
    Profile::setSingleton(player);
    player->addIntProperty("autoAim", 1, true);
    auto* w = new TPSEnvironment();
    Game3DModel* me = h.spawn(1, 0, 0, "");
    w->setControlledCharacter(me);
    auto* weapon = new Game3DWeapon();
    weapon->projectileRef = 3;
    weapon->range = 0.0f;
    me->addWeapon(weapon, false);
    std::vector<float> xs, zs;
    aimBenchPositions(xs, zs);
    DataCollection enemies;
    for (int i = 0; i < kAimEnemies; ++i) enemies.add(h.spawn(2, xs[size_t(i)], zs[size_t(i)], ""));
    for (auto _ : state) {
        w->updateAutoAim(&enemies);
        benchmark::DoNotOptimize(w->turnInput);
    }
    w->destroy();
    Profile::setSingleton(nullptr);
}
BENCHMARK(BM_AutoAim_Keld);

void BM_AutoAim_Flat(benchmark::State& state) {
    std::vector<float> xs, zs;
    aimBenchPositions(xs, zs);
    const std::vector<float> ys(xs.size(), 0.0f);
    const float fx = 0.0f, fz = -1.0f, reach = 500.0f, cone = 45.0f;
    for (auto _ : state) {
        float bestAngle = 1e9f;
        int best = -1;
        for (size_t i = 0; i < xs.size(); ++i) {
            const float dx = xs[i], dy = ys[i], dz = zs[i];
            if (dx * dx + dy * dy + dz * dz > reach * reach) continue;
            const float flat = std::sqrt(dx * dx + dz * dz);
            if (flat == 0.0f) continue;
            const float c = std::clamp((fx * dx + fz * dz) / flat, -1.0f, 1.0f);
            const float angle = std::acos(c) * (180.0f / 3.14159265f);
            if (angle > cone || angle > bestAngle) continue;
            bestAngle = angle;
            best = int(i);
        }
        benchmark::DoNotOptimize(best);
        benchmark::DoNotOptimize(bestAngle);
    }
}
BENCHMARK(BM_AutoAim_Flat);

}  // namespace
