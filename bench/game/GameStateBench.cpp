// The content registry's lookup by id over every record the profile
// registers (units, battle techs, map lands) and the buildings beside them,
// against plain arrays indexed by the same ids.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/object/Object.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/data/SVData.h"

namespace {
namespace game_state_bench {

using namespace keld;

struct IdRange {
    int32_t first;
    int32_t last;
};

constexpr IdRange kRanges[] = {{1000, 1120}, {2000, 2005}, {3000, 3024}, {6000, 6034}};

std::vector<int32_t> everyId() {
    std::vector<int32_t> ids;
    for (const IdRange& range : kRanges) {
        for (int32_t id = range.first; id <= range.last; ++id) ids.push_back(id);
    }
    return ids;
}

// The registry filled with one record per id; destroys them when it goes.
class FilledRegistry {
public:
    FilledRegistry() {
        resetGameGlobals();
        for (int32_t id : everyId()) {
            records_.push_back(new SVData(id));
            registerData(id, records_.back());
        }
    }
    ~FilledRegistry() {
        clearContentRegistry();
        for (SVData* record : records_) record->destroy();
        deleteDeferredObjects();
    }
    const std::vector<SVData*>& records() const { return records_; }

private:
    std::vector<SVData*> records_;
};

void BM_GameStateLookup_Keld(benchmark::State& state) {
    FilledRegistry registry;
    const std::vector<int32_t> ids = everyId();
    int64_t found = 0;
    for (auto _ : state) {
        for (int32_t id : ids) found += getDataById(id)->level;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_GameStateLookup_Keld);

void BM_GameStateLookup_Flat(benchmark::State& state) {
    FilledRegistry registry;
    const std::vector<int32_t> ids = everyId();
    // One array over the whole span of ids, as a hand-written table keeps them.
    constexpr int32_t kFirst = kRanges[0].first;
    constexpr int32_t kLast = kRanges[std::size(kRanges) - 1].last;
    std::vector<SVData*> table(size_t(kLast - kFirst + 1), nullptr);
    for (size_t i = 0; i < ids.size(); ++i) table[size_t(ids[i] - kFirst)] = registry.records()[i];
    int64_t found = 0;
    for (auto _ : state) {
        for (int32_t id : ids) {
            const auto index = static_cast<uint32_t>(id - kFirst);
            if (index < table.size()) found += table[index]->level;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_GameStateLookup_Flat);

}  // namespace game_state_bench
}  // namespace
