// Loading a 1 MiB cloud save through this machine's cloud (the save checked
// whole, the local save kept as the backup file, the cloud's loaded and
// stored, the date and purchase counts saved in one batch) against the save
// store loading and storing the same bytes alone. Both write real files and
// flush them to the disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/data/DataManager.h"
#include "platform/linux/cloud/CloudDocument.h"
#include "platform/linux/cloud/LocalCloud.h"

namespace {

namespace fs = std::filesystem;
using keld::linux_platform::CloudDocument;
using keld::linux_platform::LocalCloud;

struct CloudTransferBenchSetUp {
    fs::path root = fs::temp_directory_path() / ("keld_transfer_bench_" + std::to_string(::getpid()));
    std::string cloudSave;
    std::unique_ptr<LocalCloud> cloud;

    CloudTransferBenchSetUp() {
        fs::remove_all(root);
        fs::create_directories(root / "documents");
        fs::create_directories(root / "account" / "cloud" / "Documents");
        keld::DataManager::setBackgroundSave(false);
        keld::DataManager::installFileStorage((root / "documents").string());
        keld::DataManager::eraseAll();
        keld::DataManager::beginBatch();
        // Letters from a fixed stream, so that deflate leaves about a
        // mebibyte of encoded save.
        uint32_t seed = 4242;
        std::string value(1000, ' ');
        for (int i = 0; i < 1400; ++i) {
            for (char& c : value) {
                seed = seed * 1664525u + 1013904223u;
                c = static_cast<char>('a' + (seed >> 24) % 26);
            }
            keld::DataManager::setValue("key" + std::to_string(i), value, "Keld.Player");
        }
        keld::DataManager::endBatch();
        cloudSave = std::string(keld::DataManager::load().view());
        std::ofstream(root / "account" / "cloud" / "Documents" / CloudDocument::kFileName, std::ios::binary)
            << CloudDocument::build(true, "B", cloudSave);
        cloud = std::make_unique<LocalCloud>((root / "account").string(), (root / "documents").string());
        cloud->initWithUrl(true);
        cloud->loadRequested = false;
        cloud->loadDataFromCloud();
        cloud->onMainThreadUpdate();
    }
    ~CloudTransferBenchSetUp() {
        cloud.reset();
        keld::DataManager::eraseAll();
        keld::DataManager::resetIO();
        keld::DataManager::setBackgroundSave(true);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

void BM_CloudTransfer_Keld(benchmark::State& state) {
    CloudTransferBenchSetUp setUp;
    if (!setUp.cloud->hasDocument()) {
        state.SkipWithError("the cloud document did not open");
        return;
    }
    for (auto _ : state) {
        setUp.cloud->transferFromDocToDataManager();
        if (!setUp.cloud->transferDone.exchange(false)) {
            state.SkipWithError("the transfer did not complete");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(setUp.cloudSave.size()));
}
BENCHMARK(BM_CloudTransfer_Keld)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_CloudTransfer_Flat(benchmark::State& state) {
    CloudTransferBenchSetUp setUp;
    for (auto _ : state) {
        if (!keld::DataManager::loadFromBuffer(setUp.cloudSave.data(), setUp.cloudSave.size(), true)) {
            state.SkipWithError("the save did not load");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(setUp.cloudSave.size()));
}
BENCHMARK(BM_CloudTransfer_Flat)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
