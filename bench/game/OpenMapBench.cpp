// Opening the world map: the pane built and laid out once with 20 lands on
// the map (held, enemy, under attack, villages, treasure) and their glows,
// flags, towers, signs and countdowns, its clouds and a flock, then taken
// down; beside 20 plain toggle buttons with the same icons on the same map
// image, built and taken down.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Object.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/files/PngCodec.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/focus/FocusManager.h"
#include "game/campaign/world/MapLandData.h"
#include "game/panes/map/UIMapSelect.h"
#include "game/services/IGameState.h"

namespace {

using namespace keld;

constexpr int32_t kOpenMapLands = 20;
constexpr float kOpenMapWidth = 568.9f, kOpenMapHeight = 320.0f;

// Lands 6000-6019, every one on the map, shown as in test mode.
class OpenMapState : public IGameState {
public:
    OpenMapState() {
        for (int32_t i = 0; i < kOpenMapLands; ++i) {
            lands.push_back(std::make_unique<MapLandData>(MapLandData::kFirstLandId + i));
            MapLandData& land = *lands.back();
            land.daysHeld = i % 2 == 0 ? 3 : 0;
            land.underAttack = i % 4 == 0 ? i % 3 : -1;
            land.missionType = i % 5 == 1 ? 1 : -1;
            land.isVillage = land.isVillage || i % 6 == 3;
            land.numTreasures = i % 7 == 2 ? 1 : 0;
        }
        setGameState(this);
    }
    ~OpenMapState() override { setGameState(nullptr); }
    SVData* getDataById(int32_t id) override {
        const int32_t i = id - MapLandData::kFirstLandId;
        return i >= 0 && i < kOpenMapLands ? lands[size_t(i)].get() : nullptr;
    }
    bool freePurchaseSwitch() override { return true; }
    // A new attack drops in on every open.
    void markNewAttacks() {
        for (auto& land : lands) land->newMission = land->underAttack >= 0 ? 1 : 0;
    }

    std::vector<std::unique_ptr<MapLandData>> lands;
};

// The map's pictures as plain registered textures.
struct OpenMapTextures {
    OpenMapTextures() {
        add("pvrc_realistic_map2.pvr", 512, 256);
        for (const char* name : {"pvrc_clouds1.pvr", "pvrc_clouds2.pvr", "pvrc_clouds3.pvr"}) add(name, 64, 32);
        add("pvrc_cloud_border.pvr", 32, 32);
        for (const char* name : {"map_keep", "ally_land", "enemy_land", "obelisk_icon"}) add(name, 24, 20);
        for (const char* name : {"hero_glow1", "hero_glow2"}) add(name, 40, 40);
        for (const char* name : {"map_village", "map_enemy_tower", "map_enemy_flag", "map_enemy_attack",
                                 "double_sided_underlay"}) {
            add(name, 16, 12);
        }
    }
    ~OpenMapTextures() {
        for (const std::string& name : names) TextureData::dropPersistence(name);
    }
    void add(const std::string& name, int w, int h) {
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 200);
        pictures.push_back(encodePng(pixels.data(), w, h, true));
        TextureData::loadWithOptions(name, pictures.back().data(), int64_t(pictures.back().size()), 0, 0, 0);
        names.push_back(name);
    }
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::string> names;
};

const char* openMapIcon(const MapLandData& land) {
    if (land.missionType == 4) return "obelisk_icon";
    if (land.landKind != MapLandData::kOutpost) return "map_keep";
    return land.daysHeld > 0 ? "ally_land" : "enemy_land";
}

void BM_OpenMap(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    OpenMapTextures textures;
    OpenMapState game;
    for (auto _ : state) {
        game.markNewAttacks();
        auto* pane = new UIMapSelect(kOpenMapWidth, kOpenMapHeight);
        run.layer->addChild(pane);
        pane->resize(kOpenMapWidth, kOpenMapHeight);
        benchmark::DoNotOptimize(pane->markers.size());
        pane->destroy();
        deleteDeferredObjects();
        // A frame drops the animations of what died, as the game's next one would.
        globalAnimator().advanceBy(1.0f / 30.0f);
    }
    state.SetItemsProcessed(state.iterations() * kOpenMapLands);
}
BENCHMARK(BM_OpenMap)->Unit(benchmark::kMicrosecond);

void BM_OpenMap_PlainMarkers(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    OpenMapTextures textures;
    OpenMapState game;
    for (auto _ : state) {
        auto* map = new Sprite("pvrc_realistic_map2.pvr", 0.0f, 0.0f);
        map->setDimensions(map->width * 1.5f, map->height * 1.5f);
        run.layer->addChild(map);
        for (const auto& land : game.lands) {
            auto* marker = new ToggleButton();
            marker->setChildTexture(Button::kBackgroundId, openMapIcon(*land), 0.0f, 0.0f, 0.0f, 0.0f);
            marker->setPosition(map->width * land->mapX, map->height * land->mapY, 0.0f);
            map->addChild(marker);
        }
        benchmark::DoNotOptimize(map->getNumChildren());
        map->destroy();
        deleteDeferredObjects();
        globalAnimator().advanceBy(1.0f / 30.0f);
    }
    state.SetItemsProcessed(state.iterations() * kOpenMapLands);
}
BENCHMARK(BM_OpenMap_PlainMarkers)->Unit(benchmark::kMicrosecond);

}  // namespace
