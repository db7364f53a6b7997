// The hit skills' share of a resolved hit: 2,000 hits of a hero's bow-type
// item weapon spread over 200 units, once with twelve landing-hit skills
// learned (each checks its conditions and rolls, and all but the damage
// bonuses fail) and once without skills, in the same run. Floating numbers
// and the trace are off, as in the resolution's own benchmark.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/equipment/Equipment.h"
#include "game/skills/SkillData.h"
#include "tests/support/CombatHitKit.h"

namespace {
namespace hitskills {

using namespace keld;

constexpr int kTargets = 200;
constexpr int kHits = 2000;
constexpr float kField = 400.0f;
constexpr float kNeverMet = 1.0e-9f;
constexpr int32_t kBowFamily = 5;

struct HitSkill {
    int32_t id;
    float params[5];
};
// First strike, magi-blood, overload, shrapnel, no mercy, brambles,
// precision aim, evasive arrow, cleave, weakspot, spirit of the bear and
// elemental power. No frame passes here, so nothing stuns (a stun would
// never wear off) and the arrow is never close enough for its force.
constexpr HitSkill kHitSkills[] = {
    {603, {0.5f, 0.0f}},      {634, {kNeverMet}},          {642, {kNeverMet, 1.0f, 2.0f}},
    {659, {kNeverMet, 10.0f, 500.0f, 1.0f}}, {699, {2.0f}}, {706, {kNeverMet, 0.5f, 2.0f, kNeverMet, 1.0f}},
    {698, {0.5f, 300.0f}},    {704, {20.0f, 10.0f}},      {713, {kNeverMet}},
    {716, {0.5f}},            {739, {kNeverMet, 2.0f, 5.0f}}, {740, {kNeverMet, 1.0f, 1.0f, 1.0f, 1.0f}},
};

void resolvedHits(benchmark::State& state, bool withSkills) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::CombatHarness harness{7};
    harness.turns().logging = false;
    seedRandom(7);
    std::vector<test::StandInCombatant*> targets;
    for (int i = 0; i < kTargets; ++i) {
        auto* u = harness.place(new test::StandInCombatant(test::StandIn::Melee, ""), 1,
                                randomFloat(0.0f, kField), randomFloat(0.0f, kField));
        test::makeSturdyWall(*u);
        // Hurt by the first hit (at 1e9 a blow of 2 - 4 would round away),
        // so first strike lands once a target, as in a battle.
        u->hpStat = 1.0e6f;
        u->changeFloat("maxHp", 1.0e6f);
        u->changeFloat("hp", 1.0e6f);
        u->modelTypeId = 1;
        u->modelSubTypeId = 1;
        u->dodgeStat = 0.0f;
        u->hitAnimationChance = 0.0f;
        targets.push_back(u);
    }
    auto* hero = harness.place(new test::OwnBlowsCombatant(test::StandIn::Melee, ""), 2, 200.0f, 200.0f);
    hero->endStun();
    hero->modelSubTypeId = 2;
    hero->chanceToMiss = 0.0f;
    auto* item = new Equipment();
    item->family = kBowFamily;
    SVWeapon* weapon = hero->weapon;
    weapon->item = item;
    weapon->setDamage(2.0f, 4.0f);
    if (withSkills) {
        for (const HitSkill& entry : kHitSkills) {
            auto* skill = new SkillData(entry.id, 0, 1);
            skill->type = entry.id;
            hero->addSkill(skill);
            for (int i = 0; i < 5; ++i) skill->params[i] = entry.params[i];
        }
    }
    for (auto _ : state) {
        for (int i = 0; i < kHits; ++i) {
            targets[size_t(i % kTargets)]->onHitByWeapon(weapon, hero, 999.0f, 999.0f, 999.0f);
        }
    }
    benchmark::DoNotOptimize(targets.front()->hp);
    weapon->item = nullptr;
    item->destroy();
}

}  // namespace hitskills

void BM_HitSkills_Keld(benchmark::State& state) { hitskills::resolvedHits(state, true); }
void BM_HitSkills_NoSkills(benchmark::State& state) { hitskills::resolvedHits(state, false); }
BENCHMARK(BM_HitSkills_Keld);
BENCHMARK(BM_HitSkills_NoSkills);

}  // namespace
