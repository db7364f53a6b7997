// The attack cycle: 200 fighters in two facing lines, each using a cone
// weapon (arc 120, "shootThrough" 1, no delays) once a second, staggered over
// one second of 30 steps: the weapon's phases, the fighter's stages, the cone
// search with its hit chances and the hits. Against a flat loop doing the
// same stage counters, checksum adds, cone tests, draws and damage on packed
// arrays. (The fighter's hit slot is the damage road's; until it lands, the
// Keld side's hits stop at the slot.)
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/display/DisplayObject.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/Game3DWeapon.h"

namespace {

using namespace keld;

constexpr int kAttackLine = 100;  // fighters per line
constexpr float kAttackSpacing = 20.0f;
constexpr float kAttackLineGap = 30.0f;
constexpr float kAttackRadius = 5.0f;
constexpr float kAttackReach = 40.0f;
constexpr float kAttackArc = 120.0f;
constexpr int kAttackSteps = 30;  // one second

struct AttackLines {
    DisplayObject* world = new DisplayObject();
    std::vector<Game3DModel*> fighters;
    std::vector<Game3DWeapon*> weapons;
    AttackLines() {
        seedRandom(4);
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < kAttackLine; ++i) {
                auto* f = new Game3DModel();
                world->addChild(f);
                f->setTeam(side + 1);
                f->radius = kAttackRadius;
                const float z = side == 0 ? 0.0f : kAttackLineGap;
                f->setPosition(float(i) * kAttackSpacing, 0.0f, z);
                f->lookAt(f->x, 0.0f, side == 0 ? kAttackLineGap : 0.0f);
                f->endStun();
                auto* w = new Game3DWeapon();
                w->setConeStrike(kAttackArc, 1.0f);
                w->range = kAttackReach;
                w->setDamage(1.0f, 2.0f);
                f->addWeapon(w, false);
                fighters.push_back(f);
                weapons.push_back(w);
            }
        }
    }
    ~AttackLines() {
        for (Game3DModel* f : fighters) f->destroy(false);
        world->destroy(false);
        deleteDeferredObjects();
        Game3DModel::resetUnitNumbers();
    }
};

void BM_AttackCycle_Keld(benchmark::State& state) {
    AttackLines lines;
    const float step = 1.0f / float(kAttackSteps);
    size_t hits = 0;
    for (auto _ : state) {
        for (int s = 0; s < kAttackSteps; ++s) {
            for (size_t i = size_t(s); i < lines.weapons.size(); i += kAttackSteps) {
                lines.weapons[i]->use();
                hits += lines.fighters[i]->hitModels.size();
            }
            globalDelayObject().advance(step);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * int64_t(lines.fighters.size()));
}
BENCHMARK(BM_AttackCycle_Keld);

struct PackedFighters {
    std::vector<float> x, z, fx, fz, rx, rz, hp;
    std::vector<int32_t> team, attackCount, rooting, dead, targetable;
};

void BM_AttackCycle_FlatLoop(benchmark::State& state) {
    AttackLines lines;  // the same placement, read once
    PackedFighters p;
    for (Game3DModel* f : lines.fighters) {
        const Vector3 fw = f->getForwardVector();
        const Vector3 rt = f->getRightVector();
        p.x.push_back(f->x);
        p.z.push_back(f->z);
        p.fx.push_back(fw.x);
        p.fz.push_back(fw.z);
        p.rx.push_back(rt.x);
        p.rz.push_back(rt.z);
        p.hp.push_back(1.0e9f);
        p.team.push_back(f->team);
        p.attackCount.push_back(0);
        p.rooting.push_back(0);
        p.dead.push_back(0);
        p.targetable.push_back(1);
    }
    const size_t n = p.x.size();
    const float half = kAttackArc * 0.5f;
    std::vector<uint32_t> hitList;
    hitList.reserve(n);
    uint32_t checksum = 0;
    size_t hits = 0;
    for (auto _ : state) {
        for (int s = 0; s < kAttackSteps; ++s) {
            for (size_t i = size_t(s); i < n; i += kAttackSteps) {
                ++p.attackCount[i];
                ++p.rooting[i];
                checksum += 2;  // start delay and start
                Vector3 e1{p.fx[i], 0.0f, p.fz[i]}, e2 = e1;
                rotateAboutY(e1, half);
                rotateAboutY(e2, -half);
                hitList.clear();
                for (size_t m = 0; m < n; ++m) {
                    if (p.team[m] == p.team[i] || p.dead[m] || !p.targetable[m]) continue;
                    const float dx = p.x[m] - p.x[i], dz = p.z[m] - p.z[i];
                    const float gap = std::max(0.0f, std::sqrt(dx * dx + dz * dz) - 2.0f * kAttackRadius);
                    if (gap > kAttackReach) continue;
                    const float e = kAttackReach + kAttackRadius;
                    if (dx * p.fx[i] + dz * p.fz[i] < 0.0f) continue;
                    if ((dx - e1.x * e) * p.rx[i] + (dz - e1.z * e) * p.rz[i] < 0.0f) continue;
                    if ((dx - e2.x * e) * -p.rx[i] + (dz - e2.z * e) * -p.rz[i] < 0.0f) continue;
                    if (!randomChance(1.0f)) continue;
                    hitList.push_back(uint32_t(m));
                }
                checksum += 1;  // effect
                for (uint32_t m : hitList) p.hp[m] -= randomFloat(1.0f, 2.0f);
                hits += hitList.size();
                p.attackCount[i] = std::max(0, p.attackCount[i] - 1);
                p.rooting[i] = std::max(0, p.rooting[i] - 1);
                checksum += 1;  // finish
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_AttackCycle_FlatLoop);

}  // namespace
