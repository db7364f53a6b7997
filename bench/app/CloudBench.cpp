// Saving the cloud document of a 1 MiB save through this machine's cloud
// (the save read from the store, the device name field, the lock, the
// temporary file renamed over the document) against the same bytes written
// to a temporary file and renamed. Both flush the file to the disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "platform/linux/cloud/CloudDocument.h"
#include "platform/linux/cloud/LocalCloud.h"

namespace {

namespace fs = std::filesystem;

// Keeps the encoded save in memory: the benchmark measures the cloud's save.
class CloudBenchSaveIO : public keld::IDataManagerIO {
public:
    bool hasStoredData() override { return !blob_.empty(); }
    bool write(std::string_view blob) override {
        blob_.assign(blob);
        return true;
    }
    keld::FileBuffer read() override { return keld::FileBuffer::copyOf(blob_.data(), blob_.size()); }

private:
    std::string blob_;
};

struct CloudBenchSetUp {
    fs::path root = fs::temp_directory_path() / ("keld_cloud_bench_" + std::to_string(::getpid()));
    CloudBenchSetUp() {
        fs::remove_all(root);
        fs::create_directories(root / "documents");
        keld::DataManager::setBackgroundSave(false);
        keld::DataManager::setIO(std::make_unique<CloudBenchSaveIO>());
        keld::DataManager::eraseAll();
        keld::DataManager::beginBatch();
        // Letters from a fixed stream, so the save store's deflate leaves
        // about a mebibyte of encoded save.
        uint32_t seed = 12345;
        std::string value(1000, ' ');
        for (int i = 0; i < 1400; ++i) {
            for (char& c : value) {
                seed = seed * 1664525u + 1013904223u;
                c = static_cast<char>('a' + (seed >> 24) % 26);
            }
            keld::DataManager::setValue("key" + std::to_string(i), value, "Keld.Player");
        }
        keld::DataManager::endBatch();
        keld::linux_platform::LocalCloud::setDeviceName("bench");
    }
    ~CloudBenchSetUp() {
        keld::linux_platform::LocalCloud::setDeviceName("");
        keld::DataManager::eraseAll();
        keld::DataManager::resetIO();
        keld::DataManager::setBackgroundSave(true);
        fs::remove_all(root);
    }
};

void BM_CloudSave_Keld(benchmark::State& state) {
    CloudBenchSetUp setUp;
    keld::linux_platform::LocalCloud cloud((setUp.root / "account").string(), (setUp.root / "documents").string());
    cloud.init();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (cloud.lookupRunning() && std::chrono::steady_clock::now() < deadline) {
        cloud.onMainThreadUpdate();
        std::this_thread::yield();
    }
    cloud.onUpdate();
    cloud.onMainThreadUpdate();  // opens the new document and saves it once
    cloud.onUpdate();
    if (!cloud.hasDocument()) {
        state.SkipWithError("the cloud did not start");
        return;
    }
    for (auto _ : state) {
        cloud.requestUpload();
        cloud.onMainThreadUpdate();
        cloud.onUpdate();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(cloud.documentData().size()));
}
BENCHMARK(BM_CloudSave_Keld)->Unit(benchmark::kMicrosecond);

void BM_CloudSave_Flat(benchmark::State& state) {
    CloudBenchSetUp setUp;
    const keld::FileBuffer save = keld::DataManager::load();
    const std::string bytes = keld::linux_platform::CloudDocument::build(true, "bench", save.view());
    const std::string target = (setUp.root / "rk.data").string();
    const std::string temporary = (setUp.root / ".rk.data.tmp").string();
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fsync(fd);
        ::close(fd);
        std::rename(temporary.c_str(), target.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CloudSave_Flat)->Unit(benchmark::kMicrosecond);

}  // namespace
