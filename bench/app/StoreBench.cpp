// The store's per-frame question (held-back purchases?) against one atomic
// load, with 2,000 keys in the purchase section; and 1,000 booked successes
// (queued, delivered, counted, saved once) against a flat loop doing the same
// save-store writes and the one save.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "engine/app/Store.h"
#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"

namespace {

// Keeps nothing: the benchmark measures the store, not the disk.
class StoreBenchSaveIO : public keld::IDataManagerIO {
public:
    bool write(std::string_view) override { return true; }
};

class StoreBenchStore : public keld::IStore {
public:
    void update() override { deliverQueuedEvents(); }
};

struct StoreBenchSetUp {
    StoreBenchSetUp() {
        keld::DataManager::setBackgroundSave(false);
        keld::DataManager::setIO(std::make_unique<StoreBenchSaveIO>());
        keld::DataManager::eraseAll();
        keld::DataManager::beginBatch();
        for (int i = 0; i < 2000; ++i)
            keld::DataManager::setInt("product" + std::to_string(i), i % 3, keld::IStore::kPurchaseSection);
        keld::DataManager::endBatch();
    }
    ~StoreBenchSetUp() {
        keld::DataManager::eraseAll();
        keld::DataManager::resetIO();
        keld::DataManager::setBackgroundSave(true);
    }
};

void BM_HasUnhandled_Keld(benchmark::State& state) {
    StoreBenchSetUp setUp;
    StoreBenchStore store;
    for (auto _ : state) benchmark::DoNotOptimize(store.hasUnhandledPurchases());
}
BENCHMARK(BM_HasUnhandled_Keld);

void BM_HasUnhandled_Flat(benchmark::State& state) {
    std::atomic<int> flag{0};
    for (auto _ : state) benchmark::DoNotOptimize(flag.load(std::memory_order_acquire) > 0);
}
BENCHMARK(BM_HasUnhandled_Flat);

constexpr int kStoreBenchSuccesses = 1000;

void BM_DeliverSuccess_Keld(benchmark::State& state) {
    StoreBenchSetUp setUp;
    StoreBenchStore store;
    const std::string id = "product7";
    for (auto _ : state) {
        for (int i = 0; i < kStoreBenchSuccesses; ++i) store.dispatchPurchaseSuccess(id, 1, true, {}, 0);
        store.update();
    }
    state.SetItemsProcessed(state.iterations() * kStoreBenchSuccesses);
}
BENCHMARK(BM_DeliverSuccess_Keld)->Unit(benchmark::kMicrosecond);

void BM_DeliverSuccess_Flat(benchmark::State& state) {
    StoreBenchSetUp setUp;
    const std::string id = "product7";
    for (auto _ : state) {
        keld::DataManager::beginBatch();
        for (int i = 0; i < kStoreBenchSuccesses; ++i) {
            const int stored = keld::DataManager::getInt(id, keld::IStore::kPurchaseSection);
            keld::DataManager::setInt(id, stored + 1, keld::IStore::kPurchaseSection);
        }
        keld::DataManager::endBatchWithoutSave();
        keld::DataManager::save();
    }
    state.SetItemsProcessed(state.iterations() * kStoreBenchSuccesses);
}
BENCHMARK(BM_DeliverSuccess_Flat)->Unit(benchmark::kMicrosecond);

}  // namespace
