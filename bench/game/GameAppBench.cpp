// The game's start-up work. BM_GameTables_Keld registers the 53 text styles
// and the 997 atlas frames (both sets) into registries emptied of them
// first; BM_GameTables_Flat copies the same 1,050 records into a reserved
// vector. Aim: within 4x of the copy and under 1 ms.
// BM_ApplicationConstruction builds and deletes the game's Application on
// the recording back end with do-nothing services and an in-memory save
// store, from the test bundle; BM_BootBytes_Flat reads the bytes that
// construction reads (the bundle settings and the data file). Aim: within
// 20x of the reading and under 100 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/Networking.h"
#include "engine/app/Store.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataFile.h"
#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "engine/data/Profile.h"
#include "engine/display/text/TextStyle.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/localisation/Languages.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "framework/currency/GameCurrency.h"
#include "game/app/Application.h"
#include "game/app/AtlasFrameTable.h"
#include "game/app/TextStyleTable.h"

namespace {

using namespace keld;

void removeGameAppTables() {
    for (const game::TextStyleRow& row : game::TextStyleTable::rows()) textStyleTable().erase(std::string(row.name));
    for (const game::AtlasFrameEntry& entry : game::AtlasFrameTable::entries()) removeAtlasFrame(entry.name);
}

void BM_GameTables_Keld(benchmark::State& state) {
    setDefaultFonts("lionv2c.ttf", "FjallaOne-Regular.ttf", "Arial.ttf", "Arial.ttf");
    int registered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        removeGameAppTables();
        state.ResumeTiming();
        registered = game::TextStyleTable::registerAll() + game::AtlasFrameTable::registerAll(true, 3.0f);
        benchmark::DoNotOptimize(registered);
    }
    removeGameAppTables();
    resetDefaultFonts();
    state.SetItemsProcessed(state.iterations() * registered);
}
BENCHMARK(BM_GameTables_Keld);

// One record of either table as the registries keep it: names, numbers.
struct GameTableRecord {
    std::string name;
    std::string source;  // the font or the sheet
    float values[8];
};

void BM_GameTables_Flat(benchmark::State& state) {
    std::vector<GameTableRecord> source;
    for (const game::TextStyleRow& row : game::TextStyleTable::rows()) {
        source.push_back({row.name, getDefaultFont(row.fontSlot),
                          {float(row.fontSize), float(row.color), float(row.align), float(row.lineSpacing),
                           float(row.shadowOffsetX), float(row.shadowOffsetY), row.shadow ? 1.0f : 0.0f, 0.0f}});
    }
    for (const int scale : {1, 4}) {
        for (const game::AtlasFrameEntry& entry : game::AtlasFrameTable::entries()) {
            const game::AtlasSheet& sheet = game::AtlasFrameTable::sheets()[entry.sheet];
            if (scale == 4 && sheet.highWidth == 0) continue;
            const game::AtlasFrameRect& r = scale == 4 ? entry.high : entry.low;
            source.push_back({std::string(entry.name), std::string(sheet.file),
                              {r.width, r.height, r.x, r.y, 1.0f / float(scale), 1, 1, 1}});
        }
    }
    std::vector<GameTableRecord> copy;
    for (auto _ : state) {
        copy.clear();
        copy.reserve(source.size());
        for (const GameTableRecord& record : source) copy.push_back(record);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(source.size()));
}
BENCHMARK(BM_GameTables_Flat);

class GameAppBenchSaveIO : public IDataManagerIO {
public:
    bool write(std::string_view) override { return true; }
};

// A request goes nowhere.
class GameAppBenchNetworking : public INetworking {
public:
    NetworkingRequest* sendRequest(const std::string&, const Parameters&) override { return nullptr; }
};

void BM_ApplicationConstruction(benchmark::State& state) {
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 360);
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    DataManager::setBackgroundSave(false);
    DataManager::setIO(std::make_unique<GameAppBenchSaveIO>());
    INetworking::setInstance(new GameAppBenchNetworking);
    for (auto _ : state) {
        state.PauseTiming();
        DataManager::eraseAll();
        IStore::setInstance(new IStore);
        state.ResumeTiming();
        auto* app = new Application();
        benchmark::DoNotOptimize(app);
        delete app;
        state.PauseTiming();
        Profile::setSingleton(nullptr);
        Profile::setName("");
        GameCurrency::resetModule();
        removeGameAppTables();
        deleteDeferredObjects();
        state.ResumeTiming();
    }
    IStore::resetInstance();
    INetworking::resetInstance();
    IGameNetwork::resetInstance();
    DataManager::eraseAll();
    DataManager::resetIO();
    DataManager::setBackgroundSave(true);
    resetLocalization();
    resetDefaultFonts();
    File::setResourceRoot("");
    stopRecordingGraphics();
    resetFrameClock();
}
BENCHMARK(BM_ApplicationConstruction)->Unit(benchmark::kMillisecond);

void BM_BootBytes_Flat(benchmark::State& state) {
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const char* name : {"bundle_settings.json", "skarnveld2.keld"}) {
            const FileBuffer buffer = File::readAll(name, 0);
            bytes += buffer.view().size();
            benchmark::DoNotOptimize(buffer.view().data());
        }
    }
    File::setResourceRoot("");
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_BootBytes_Flat)->Unit(benchmark::kMillisecond);

}  // namespace
