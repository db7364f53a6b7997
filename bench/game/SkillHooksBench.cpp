// The per-frame skill hooks of 200 combatants, each with five skills learned
// and the hooks' other ids not: the calls the combatant's update makes
// (applySkill of the always, not-attacking and standing skills, the two
// ends, the regeneration and mana values), against a flat map look-up of the
// same ids in the same run. The trace is off, as in a battle nobody records.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "bench/core/BenchCrowd.h"
#include "game/skills/SkillData.h"
#include "tests/support/CombatHarness.h"

namespace {

using namespace keld;

constexpr int kSkillHookCombatants = bench::crowd(200);
constexpr int32_t kSkillHookIds[] = {734, 722, 709, 690, 641, 627, 651, 736};
constexpr int32_t kSkillHookLearned[] = {605, 624, 672, 729, 640};

void BM_SkillHooks_Keld(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::CombatHarness harness{5};
    harness.turns().logging = false;
    std::vector<SVModel*> combatants;
    for (int i = 0; i < kSkillHookCombatants; ++i) {
        auto* c = harness.place(new test::StandInCombatant(test::StandIn::Melee, ""), 1 + i % 2, float(i), 0.0f);
        for (int32_t id : kSkillHookLearned) {
            auto* skill = new SkillData(id, 0, 1);
            skill->type = id;
            c->addSkill(skill);
        }
        c->moving = 1;
        combatants.push_back(c);
    }
    float sink = 0.0f;
    for (auto _ : state) {
        for (SVModel* c : combatants) {
            for (int32_t id : kSkillHookIds) sink += c->applySkill(id) ? 1.0f : 0.0f;
            sink += c->endSkill(658) ? 1.0f : 0.0f;
            sink += c->endSkill(712) ? 1.0f : 0.0f;
            sink += c->modifyValueBySkill(729, 1.0f, 0);
            sink += c->modifyValueBySkill(640, 1.0f, 0);
        }
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_SkillHooks_Keld);

// The same ids looked up in a map per combatant; a found id adds its value.
void BM_SkillHooks_FlatLoop(benchmark::State& state) {
    std::vector<std::map<int32_t, float>> tables(kSkillHookCombatants);
    for (auto& table : tables) {
        for (int32_t id : kSkillHookLearned) table[id] = 0.5f;
    }
    const auto look = [](const std::map<int32_t, float>& table, int32_t id) {
        const auto it = table.find(id);
        return it == table.end() ? 0.0f : it->second;
    };
    float sink = 0.0f;
    for (auto _ : state) {
        for (const auto& table : tables) {
            for (int32_t id : kSkillHookIds) sink += look(table, id);
            sink += look(table, 658) + look(table, 712) + look(table, 729) + look(table, 640);
        }
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_SkillHooks_FlatLoop);

}  // namespace
