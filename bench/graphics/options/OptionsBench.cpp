// One applyOptions of the built-in options on the recording back end, with
// nothing changed and with every option changed, against its peer: the same
// preferences text written by stdio with fsync and rename (the file replace
// that every applyOptions ends with).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/app/Device.h"
#include "engine/files/FileLocations.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace {

struct OptionsRun {
    std::string folder;
    keld::Device device;
    OptionsRun() {
        char pattern[] = "/tmp/keld_bench_options_XXXXXX";
        folder = mkdtemp(pattern);
        keld::File::setDocumentsDirectory(folder);
        keld::resetBootGraphicsPrefs();
        device.ramMB = 1024;
        keld::Device::setInstance(&device);
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 1280, 720);
    }
    ~OptionsRun() {
        keld::stopRecordingGraphics();
        keld::Device::setInstance(nullptr);
        keld::resetBootGraphicsPrefs();
        keld::File::setDocumentsDirectory("");
        std::filesystem::remove_all(folder);
    }
};

void BM_ApplyOptions(benchmark::State& state) {
    OptionsRun run;
    keld::IGraphics& graphics = *keld::graphicsInstance();
    const bool everyOption = state.range(0) != 0;
    for (auto _ : state) {
        if (everyOption) {
            for (const auto& [key, option] : graphics.graphicsOptions.all()) option->changed = true;
        }
        graphics.applyOptions();
    }
}
BENCHMARK(BM_ApplyOptions)->Arg(0)->Arg(1);

void BM_StdioPrefsReplace(benchmark::State& state) {
    OptionsRun run;
    const std::string text = keld::formatBootGraphicsPrefs(keld::readBootGraphicsPrefs());
    const std::string path = run.folder + "/peer.dat";
    const std::string temporary = path + ".tmp";
    for (auto _ : state) {
        FILE* file = std::fopen(temporary.c_str(), "wb");
        if (!file) {
            state.SkipWithError("cannot write the peer's file");
            break;
        }
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
        fsync(fileno(file));
        std::fclose(file);
        std::rename(temporary.c_str(), path.c_str());
    }
}
BENCHMARK(BM_StdioPrefsReplace);

}  // namespace
