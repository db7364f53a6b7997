// The item generator: generating one item of a location at level 5 beside a
// flat loop making the same number of local draws (the ratio is the
// generator's own cost per draw), and a 500-item inventory rebuilt from its
// saved texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "game/equipment/Equipment.h"
#include "game/services/ICampaign.h"
#include "game/services/IPerk.h"

namespace {

using namespace keld;

class BenchPerk : public IPerk {
public:
    explicit BenchPerk(int32_t id) : id_(id) {}
    int32_t perkId() const override { return id_; }
    int32_t perkLevel() const override { return 5; }
    std::string text() const override { return "perk"; }

private:
    int32_t id_;
};

// Perks as the campaign makes them: one local draw for the id.
class BenchCampaign : public ICampaign {
public:
    BenchCampaign() { setCampaign(this); }
    ~BenchCampaign() override { setCampaign(nullptr); }
    IPerk* createPerk(int32_t id, int32_t level, float value) override { return new BenchPerk(id); }
    int32_t pickRandomPerkId(int32_t location, int32_t level, int32_t excluded) override {
        const int32_t id = localRandomInt(0, 24);
        return id >= excluded && excluded >= 0 ? id + 1 : id;
    }
};

int64_t benchClock() { return 1000; }

struct EquipmentBenchRun {
    EquipmentBenchRun() { setEquipmentClock(&benchClock); }
    ~EquipmentBenchRun() {
        deleteDeferredObjects();
        setEquipmentClock(nullptr);
    }
    BenchCampaign campaign;
};

void BM_GenerateItem(benchmark::State& state) {
    EquipmentBenchRun run;
    const auto location = static_cast<int32_t>(state.range(0));
    int32_t seed = 1;
    int64_t draws = 0;
    for (auto _ : state) {
        auto* item = new Equipment();
        item->randSeed = seed++;
        item->generate(5, location);
        draws += item->generationDraws;
        benchmark::DoNotOptimize(item->getName().size());
        item->destroy();
        if ((seed & 255) == 0) deleteDeferredObjects();
    }
    state.counters["draws"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GenerateItem)->Arg(Equipment::kRune);

// The same draws the generation makes, read from the local draw count.
void BM_GenerateItem_FlatDraws(benchmark::State& state) {
    EquipmentBenchRun run;
    auto* probe = new Equipment();
    probe->randSeed = 1;
    probe->generate(5, static_cast<int32_t>(state.range(0)));
    const int32_t draws = probe->generationDraws;
    probe->destroy();
    int32_t seed = 1;
    for (auto _ : state) {
        seedLocalRandom(seed++);
        float sum = 0.0f;
        for (int32_t i = 0; i < draws; ++i) sum += localRandomFloat(0.0f, 1.0f);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["draws"] = draws;
}
BENCHMARK(BM_GenerateItem_FlatDraws)->Arg(Equipment::kRune);

// Hand items at level 6: a weapon of one family (location 0; four weapons
// with their registered stats dominate) or a human shield (location 1, the
// family argument unused), beside the same number of flat local draws.
Equipment* makeHandItem(int32_t seed, int32_t location, int32_t family) {
    auto* item = new Equipment();
    item->randSeed = seed;
    item->equipmentType = family;
    item->raceType = 0;
    item->generate(6, location);
    return item;
}

void BM_GenerateHandItem(benchmark::State& state) {
    EquipmentBenchRun run;
    const auto location = static_cast<int32_t>(state.range(0));
    const auto family = static_cast<int32_t>(state.range(1));
    int32_t seed = 1;
    int64_t draws = 0;
    for (auto _ : state) {
        Equipment* item = makeHandItem(seed++, location, family);
        draws += item->generationDraws;
        benchmark::DoNotOptimize(item->getName().size());
        item->destroy();
        if ((seed & 255) == 0) deleteDeferredObjects();
    }
    state.counters["draws"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
}

void BM_GenerateHandItem_FlatDraws(benchmark::State& state) {
    EquipmentBenchRun run;
    Equipment* probe = makeHandItem(1, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const int32_t draws = probe->generationDraws;
    probe->destroy();
    int32_t seed = 1;
    for (auto _ : state) {
        seedLocalRandom(seed++);
        float sum = 0.0f;
        for (int32_t i = 0; i < draws; ++i) sum += localRandomFloat(0.0f, 1.0f);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["draws"] = draws;
}

void handItemArguments(benchmark::internal::Benchmark* b) {
    for (int32_t family = 0; family < 16; ++family) b->Args({Equipment::kRightHand, family});
    b->Args({Equipment::kLeftHand, -1});
}
BENCHMARK(BM_GenerateHandItem)->Apply(handItemArguments);
BENCHMARK(BM_GenerateHandItem_FlatDraws)->Apply(handItemArguments);

Equipment* newArmour(int32_t seed, int32_t race, int32_t level) {
    auto* item = new Equipment();
    item->randSeed = seed;
    item->raceType = race;
    item->generate(level, Equipment::kArmour);
    return item;
}

// Armour of a race (0 human, 1 dwarf, 2 elf, 100-102 skeleton, goblin, mummy) and level: level 6 makes up to a
// dozen pieces, each an item of its own.
void BM_GenerateItem_Armour(benchmark::State& state) {
    EquipmentBenchRun run;
    const auto race = static_cast<int32_t>(state.range(0));
    const auto level = static_cast<int32_t>(state.range(1));
    int32_t seed = 1;
    int64_t draws = 0;
    int64_t pieces = 0;
    for (auto _ : state) {
        Equipment* item = newArmour(seed++, race, level);
        draws += item->generationDraws;
        pieces += static_cast<int64_t>(item->pieces.size());
        item->destroy();
        if ((seed & 255) == 0) deleteDeferredObjects();
    }
    state.counters["draws"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
    state.counters["pieces"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GenerateItem_Armour)
    ->Args({0, 1})
    ->Args({0, 6})
    ->Args({1, 1})
    ->Args({1, 6})
    ->Args({2, 6})
    ->Args({100, 6})
    ->Args({101, 6})
    ->Args({102, 6});

// The flat loop for the armour: the mean draws of 64 seeds.
void BM_GenerateItem_Armour_FlatDraws(benchmark::State& state) {
    EquipmentBenchRun run;
    int64_t total = 0;
    for (int32_t seed = 1; seed <= 64; ++seed) {
        Equipment* probe = newArmour(seed, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
        total += probe->generationDraws;
        probe->destroy();
    }
    deleteDeferredObjects();
    const auto draws = static_cast<int32_t>(total / 64);
    int32_t seed = 1;
    for (auto _ : state) {
        seedLocalRandom(seed++);
        float sum = 0.0f;
        for (int32_t i = 0; i < draws; ++i) sum += localRandomFloat(0.0f, 1.0f);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["draws"] = draws;
}
BENCHMARK(BM_GenerateItem_Armour_FlatDraws)
    ->Args({0, 1})
    ->Args({0, 6})
    ->Args({1, 1})
    ->Args({1, 6})
    ->Args({2, 6})
    ->Args({100, 6})
    ->Args({101, 6})
    ->Args({102, 6});

void BM_RebuildInventory(benchmark::State& state) {
    EquipmentBenchRun run;
    std::vector<std::string> saved;
    for (int32_t i = 0; i < 500; ++i) {
        auto* item = new Equipment();
        item->randSeed = i * 7919;
        item->generate(1 + i % 6, Equipment::kRune);
        saved.push_back(item->serializeProperties());
        item->destroy();
    }
    for (auto _ : state) {
        std::vector<Equipment*> inventory;
        inventory.reserve(saved.size());
        for (const std::string& text : saved) inventory.push_back(new Equipment(text));
        benchmark::DoNotOptimize(inventory.back()->getName().size());
        for (Equipment* item : inventory) item->destroy();
        deleteDeferredObjects();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_RebuildInventory)->Unit(benchmark::kMillisecond);

}  // namespace
