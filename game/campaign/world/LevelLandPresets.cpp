#include "game/campaign/world/LevelLandPresets.h"

#include <iterator>
#include <map>

namespace keld {

namespace {
// Named as well: a unity batch shares one anonymous namespace.
namespace landpresets {

constexpr const char* kSkyPatchyClouds = "pvrc_PatchyCloudsDaySkybox.pvr";
constexpr const char* kSkyOvercast = "pvrc_sky_overcast.pvr";

// Indexed by terrain 0 to 5.
constexpr TerrainPreset kTerrainPresets[] = {
    // 0 plains
    {true, {145, 145, 155}, 0.2f, {87.5f, 100.0f, 127.5f}, {0.2f, 0.8f, 0.5f}, kSkyPatchyClouds, 0.05f,
     "pvrc_reflection_forest.pvr", kLandFogColor, kLandFogStart, 7500.0f},
    // 1 desert
    {true, {155, 145, 145}, 0.2f, {87.5f, 100.0f, 127.5f}, {0.2f, 0.8f, 0.5f}, "pvrc_Sky05.pvr", 0.0f,
     "pvrc_reflection_desert.pvr", kLandFogColor, kLandFogStart, kLandFogEnd},
    // 2 swamp
    {true, {100, 100, 105}, 0.1f, {87.5f, 100.0f, 127.5f}, {0.2f, 0.8f, 0.5f}, kSkyOvercast, -0.1f, nullptr,
     0x222222, 1000.0f, 12000.0f},
    // 3 forest
    {true, {145, 155, 145}, 0.2f, {87.5f, 100.0f, 127.5f}, {0.2f, 0.8f, 0.5f}, kSkyPatchyClouds, 0.0f,
     "pvrc_reflection_forest.pvr", kLandFogColor, kLandFogStart, kLandFogEnd},
    // 4 ice
    {true, {145, 145, 155}, 0.2f, {87.5f, 100.0f, 127.5f}, {0.2f, 0.8f, 0.5f}, kSkyPatchyClouds, 0.0f,
     "pvrc_reflection_snow.pvr", kLandFogColor, kLandFogStart, kLandFogEnd},
    // 5 mountains
    {true, {145, 155, 145}, 0.2f, {87.5f, 100.0f, 127.5f}, {0.2f, 0.8f, 0.5f}, kSkyPatchyClouds, 0.0f,
     "pvrc_reflection_mountains.pvr", kLandFogColor, kLandFogStart, kLandFogEnd},
};

constexpr TerrainPreset kNoTerrain = {false, {0, 0, 0}, 0.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
                                      kSkyPatchyClouds, 0.0f, nullptr, kLandFogColor, kLandFogStart, kLandFogEnd};

// Indexed by conditions 1 to 5.
constexpr ConditionsSettings kConditionsSettings[] = {
    // 1 Dusk
    {{85, 75, 45}, 0.1f, {87.5f, 100.0f, 127.5f}, {-0.2f, 0.5f, -0.8f}, "pvrc_sky_dusk.pvr", 0.1f, -70.0f, false,
     true, 0x333333, 0.0f, 5000.0f},
    // 2 Night
    {{15, 15, 35}, 0.1f, {0.0f, 0.0f, 0.0f}, {0.5f, 0.8f, 0.5f}, "pvrc_night2.pvr", 0.1f, 0.0f, true, true, 0x000000,
     1500.0f, 6500.0f},
    // 3 Fog
    {{135, 145, 145}, 0.1f, {175.0f, 200.0f, 255.0f}, {0.5f, 0.8f, 0.5f}, kSkyOvercast, -0.1f, 120.0f, false, false,
     0x978E9F, 0.0f, 0.0f},
    // 4 Rain
    {{125, 125, 135}, 0.1f, {0.0f, 0.0f, 0.0f}, {0.5f, 0.8f, 0.5f}, kSkyOvercast, -0.1f, 0.0f, false, true, 0x978E9F,
     0.0f, 6500.0f},
    // 5 Storms
    {{75, 75, 85}, 0.1f, {0.0f, 0.0f, 0.0f}, {0.5f, 0.8f, 0.5f}, "pvrc_EveningStormSkybox.pvr", 0.1f, 0.0f, false,
     true, 0x8D8F91, 0.0f, 5000.0f},
};

constexpr float kStartWeights[kConditionsCount] = {0.5f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};

constexpr int32_t kClear = 0;
constexpr int32_t kDusk = 1;
constexpr int32_t kNight = 2;
constexpr int32_t kFog = 3;
constexpr int32_t kRain = 4;
constexpr int32_t kStorms = 5;
constexpr int32_t kDesert = 1;
// Up to this main mission index no land battle is fought at night.
constexpr int32_t kLastMissionWithoutNight = 3;

constexpr const char* kVersusMaps[kVersusMapCount] = {"plains1.rkm2", "desert1.rkm2", "swamp1.rkm2",
                                                      "forest1.rkm2", "ice1.rkm2",    "mountains1.rkm2"};

// Adds the weight of `from` to `to` and leaves `from` at 0.
void moveWeight(std::map<int32_t, float>& weights, int32_t from, int32_t to) {
    weights[to] += weights[from];
    weights[from] = 0.0f;
}

}  // namespace landpresets
}  // namespace

const TerrainPreset& terrainPreset(int32_t terrain) {
    if (terrain < 0 || terrain >= int32_t(std::size(landpresets::kTerrainPresets))) return landpresets::kNoTerrain;
    return landpresets::kTerrainPresets[terrain];
}

const ConditionsSettings* conditionsSettings(int32_t conditions) {
    if (conditions < 1 || conditions >= kConditionsCount) return nullptr;
    return &landpresets::kConditionsSettings[conditions - 1];
}

std::map<int32_t, float> conditionsWeights(bool versus, int32_t mainMissionIndex, int32_t terrain) {
    using namespace landpresets;
    std::map<int32_t, float> weights;
    for (int32_t c = 0; c < kConditionsCount; ++c) weights[c] = kStartWeights[c];
    if (versus) {
        moveWeight(weights, kNight, kDusk);
        moveWeight(weights, kFog, kRain);
    } else if (mainMissionIndex <= kLastMissionWithoutNight) {
        moveWeight(weights, kNight, kClear);
    }
    if (terrain == kDesert) {
        weights[kClear] += weights[kRain] + weights[kStorms];
        weights.erase(kRain);
        weights.erase(kStorms);
    }
    return weights;
}

const char* versusMap(int32_t index) {
    if (index < 0 || index >= kVersusMapCount) return nullptr;
    return landpresets::kVersusMaps[index];
}

}  // namespace keld
