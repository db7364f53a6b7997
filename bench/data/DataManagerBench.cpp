// Save and load of a store of 10,000 keys, compressed and not: encoding
// alone, a whole save to the files (with fsync) and a whole load. The last
// benchmark is what the game thread pays for a setter while the save thread
// writes to the disk: it never waits for the disk.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/data/SaveFileStorage.h"
#include "engine/data/SaveFormat.h"
#include "engine/data/SaveStore.h"

namespace {

constexpr int kKeys = 10000;
constexpr const char* kSection = "Keld.Player.bench";

std::string keyOf(int i) { return "stat" + std::to_string(i); }
std::string valueOf(int i) { return std::to_string(i * 7919) + ".25"; }

keld::SaveValues tenThousandKeys() {
    keld::SaveValues values;
    for (int i = 0; i < kKeys; ++i) values[std::string(kSection) + "::" + keyOf(i)] = valueOf(i);
    return values;
}

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "keld_save_bench_XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A store of 10,000 keys on file storage in the folder.
void setUp(keld::SaveStore& store, const BenchFolder& folder, bool compress, bool background) {
    store.setIO(std::make_unique<keld::SaveFileStorage>(folder.path()));
    store.setCompression(compress);
    store.setBackgroundSave(background);
    store.beginBatch();
    for (int i = 0; i < kKeys; ++i) store.setValue(keyOf(i), valueOf(i), kSection);
    store.endBatch();
    store.waitForSave();
}

void BM_SaveEncode10k(benchmark::State& state) {
    const keld::SaveValues values = tenThousandKeys();
    const bool compress = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(keld::encodeSave(values, compress));
}
BENCHMARK(BM_SaveEncode10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveDecode10k(benchmark::State& state) {
    const std::string text = keld::encodeSave(tenThousandKeys(), state.range(0) != 0);
    for (auto _ : state) {
        keld::SaveValues values;
        benchmark::DoNotOptimize(keld::decodeSave(text, values));
    }
}
BENCHMARK(BM_SaveDecode10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One change and a whole save on the caller's thread: encode, two synced files.
void BM_SaveToFiles10k(benchmark::State& state) {
    BenchFolder folder;
    keld::SaveStore store;
    setUp(store, folder, state.range(0) != 0, false);
    int n = 0;
    for (auto _ : state) store.setInt("counter", ++n, kSection);
}
BENCHMARK(BM_SaveToFiles10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Read the newest valid copy, check it, and replace the store with it.
void BM_LoadFromFiles10k(benchmark::State& state) {
    BenchFolder folder;
    keld::SaveStore store;
    setUp(store, folder, state.range(0) != 0, false);
    for (auto _ : state) {
        const keld::FileBuffer blob = store.load();
        benchmark::DoNotOptimize(store.loadFromBuffer(blob.data(), blob.bytes().size(), false));
    }
}
BENCHMARK(BM_LoadFromFiles10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The game thread's cost of a setter while background saves of the whole
// store go to the disk.
void BM_SetterDuringBackgroundSaves10k(benchmark::State& state) {
    BenchFolder folder;
    keld::SaveStore store;
    setUp(store, folder, true, true);
    int n = 0;
    for (auto _ : state) store.setInt("counter", ++n, kSection);
    store.waitForSave();
}
BENCHMARK(BM_SetterDuringBackgroundSaves10k)->Unit(benchmark::kMicrosecond);

}  // namespace
