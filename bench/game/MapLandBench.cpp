// Saving and loading the 35 map lands of a campaign under way (castles with
// their crystal and wall, a dozen held outposts with a crystal, a wall and
// towers), as the profile stores them; against packStringMap and
// unpackStringMap of the same maps, buildings' maps nested in their land's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/world/MapLandData.h"
#include "tests/support/GameDoubles.h"

namespace {
namespace map_land_bench {

using namespace keld;

// Every third outpost held, with towers.
std::vector<std::unique_ptr<MapLandData>> campaignLands() {
    std::vector<std::unique_ptr<MapLandData>> lands;
    for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
        auto land = std::make_unique<MapLandData>(id);
        land->reset();
        if (land->landKind == MapLandData::kOutpost && id % 3 == 0) {
            land->daysHeld = id % 17 + 1;
            land->outpostXp = 125.0f;
            land->levelRandSeed = id * 7919;
            for (int32_t type : {2000, 2001, 2003, 2005}) land->addBuilding(new BuildingData(type), -1);
        }
        lands.push_back(std::move(land));
    }
    return lands;
}

void BM_LandSave_Keld(benchmark::State& state) {
    test::TestGameState game;
    auto lands = campaignLands();
    for (auto _ : state) {
        for (auto& land : lands) {
            const std::string saved = land->serializeProperties();
            land->deserializeProperties(saved);
        }
        deleteDeferredObjects();
    }
    benchmark::DoNotOptimize(lands.back()->daysHeld);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lands.size()));
    lands.clear();
    deleteDeferredObjects();
}
BENCHMARK(BM_LandSave_Keld);

struct PackedLand {
    std::map<std::string, std::string> values;
    std::vector<std::map<std::string, std::string>> buildings;
};

void BM_LandSave_PackStringMap(benchmark::State& state) {
    std::vector<PackedLand> packed;
    {
        test::TestGameState game;
        auto lands = campaignLands();
        for (auto& land : lands) {
            PackedLand p;
            for (const auto& [key, value] : unpackStringMap(land->serializeProperties())) {
                if (key.rfind("building", 0) == 0) {
                    p.buildings.push_back(unpackStringMap(value));
                } else {
                    p.values[key] = value;
                }
            }
            packed.push_back(std::move(p));
        }
        lands.clear();
        deleteDeferredObjects();
    }
    size_t read = 0;
    for (auto _ : state) {
        for (const PackedLand& land : packed) {
            std::map<std::string, std::string> values = land.values;
            for (size_t i = 0; i < land.buildings.size(); ++i) {
                values["building" + std::to_string(i)] = packStringMap(land.buildings[i]);
            }
            const std::string saved = packStringMap(values);
            const std::map<std::string, std::string> back = unpackStringMap(saved);
            for (const auto& [key, value] : back) {
                if (key.rfind("building", 0) == 0) read += unpackStringMap(value).size();
            }
            read += back.size();
        }
    }
    benchmark::DoNotOptimize(read);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(packed.size()));
}
BENCHMARK(BM_LandSave_PackStringMap);

}  // namespace map_land_bench
}  // namespace
