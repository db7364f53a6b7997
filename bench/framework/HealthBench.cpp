// takeDamage on 2,000 destructables with typed reduction tables for three
// damage types and one "hp" listener each, against a flat loop doing the same
// arithmetic and the same two property writes through
// Object::setFloatProperty on plain objects.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/health/Destructable.h"

namespace {

using namespace keld;

constexpr int kHealthBenchObjects = 2000;

struct Sink : ReferenceObject {
    void onValue(float v) { last = v; }
    float last = 0.0f;
};

struct Unit : Destructable<GameBehavior<DisplayObject>> {};

void BM_TakeDamage2000(benchmark::State& state) {
    Sink sink;
    std::vector<std::unique_ptr<Unit>> units;
    for (int i = 0; i < kHealthBenchObjects; ++i) {
        auto u = std::make_unique<Unit>();
        u->maxHp = u->hp = 1e9f;
        for (int32_t t = 1; t <= 3; ++t) {
            u->damageReductionAmountByType[t] = 0.5f;
            u->damageReductionPercentByType[t] = 0.1f;
            u->maxDamageTakenByType[t] = 50.0f;
        }
        u->addPropertyListener("hp", SpecificFunctor(&sink, &Sink::onValue));
        units.push_back(std::move(u));
    }
    int32_t type = 0;
    for (auto _ : state) {
        for (auto& u : units) u->takeDamage(type++ % 3 + 1, 3.0f, 0.0f);
    }
    benchmark::DoNotOptimize(sink.last);
    state.SetItemsProcessed(state.iterations() * kHealthBenchObjects);
}
BENCHMARK(BM_TakeDamage2000);

struct Plain {
    Object object;
    float hp = 1e9f;
    float deltaHp = 0.0f;
    float reductionAmount[3] = {0.5f, 0.5f, 0.5f};
    float reductionPercent[3] = {0.1f, 0.1f, 0.1f};
    float cap[3] = {50.0f, 50.0f, 50.0f};
};

void BM_FlatDamageWrites2000(benchmark::State& state) {
    Sink sink;
    std::vector<std::unique_ptr<Plain>> plain;
    for (int i = 0; i < kHealthBenchObjects; ++i) {
        auto p = std::make_unique<Plain>();
        p->object.bindFloat("hp", &p->hp, 1e9f);
        p->object.bindFloat("deltaHp", &p->deltaHp, 0.0f);
        p->object.addPropertyListener("hp", SpecificFunctor(&sink, &Sink::onValue));
        plain.push_back(std::move(p));
    }
    int32_t type = 0;
    for (auto _ : state) {
        for (auto& p : plain) {
            const int t = type++ % 3;
            float amount = 3.0f - p->reductionAmount[t];
            amount = static_cast<float>(double(amount) * (1.0 - std::min(1.0, double(p->reductionPercent[t]))));
            amount = std::min(amount, p->cap[t]);
            p->object.Object::setFloatProperty("hp", std::max(0.0f, p->hp - amount), true);
            p->object.Object::setFloatProperty("deltaHp", -amount, true);
        }
    }
    benchmark::DoNotOptimize(sink.last);
    state.SetItemsProcessed(state.iterations() * kHealthBenchObjects);
}
BENCHMARK(BM_FlatDamageWrites2000);

}  // namespace
