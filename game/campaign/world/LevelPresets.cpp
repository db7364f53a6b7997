#include "game/campaign/world/LevelPresets.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace keld {

namespace {
// Named as well: a unity batch shares one anonymous namespace.
namespace levelpresets {

constexpr const char* kSkyOvercast = "pvrc_sky_overcast.pvr";
constexpr const char* kSkyPatchyClouds = "pvrc_PatchyCloudsDaySkybox.pvr";
constexpr const char* kSkyDusk = "pvrc_sky_dusk.pvr";
constexpr const char* kSkyNight = "pvrc_night2.pvr";
constexpr const char* kSkyEveningStorm = "pvrc_EveningStormSkybox.pvr";
constexpr const char* kReflectionMap = "pvrc_reflection_miptest1.pvr";

// Indexed by ScenePresetId. C once named a mail address as its reflection
// map; it takes D's texture, the only one the scenes have.
constexpr ScenePreset kScenePresets[] = {
    // A
    {kSkyOvercast, kReflectionMap, -0.1f, 120.0f, 0x33333B, 0.0f, 6500.0f, true, {145, 145, 155}, 0.2f,
     {87.5f, 100.0f, 127.5f}, {0.2f, 0.8f, 0.5f}, false},
    // B
    {kSkyPatchyClouds, kReflectionMap, 0.05f, 45.0f, 0x86AED6, 0.0f, 7500.0f, true, {145, 145, 155}, 0.1f,
     {175.0f, 200.0f, 255.0f}, {0.2f, 0.8f, 0.5f}, false},
    // C
    {kSkyDusk, kReflectionMap, 0.1f, -70.0f, 0x333333, 0.0f, 5000.0f, true, {85, 65, 25}, 0.1f,
     {87.5f, 100.0f, 127.5f}, {-0.2f, 0.5f, -0.8f}, false},
    // D
    {kSkyDusk, kReflectionMap, 0.1f, -70.0f, 0x333333, 0.0f, 5000.0f, true, {85, 65, 25}, 0.1f,
     {87.5f, 100.0f, 127.5f}, {-0.2f, 0.5f, -0.8f}, false},
    // E
    {kSkyNight, kReflectionMap, 0.1f, 0.0f, 0x000000, 1500.0f, 6500.0f, true, {25, 25, 45}, 0.0f, {0.0f, 0.0f, 0.0f},
     {0.5f, 0.8f, 0.5f}, true},
    // F
    {kSkyEveningStorm, kReflectionMap, 0.05f, 45.0f, 0x8D8F91, 0.0f, 7500.0f, true, {115, 115, 125}, 0.1f,
     {175.0f, 200.0f, 255.0f}, {0.2f, 0.8f, 0.5f}, false},
    // G
    {kSkyOvercast, kReflectionMap, -0.05f, 45.0f, 0x33333B, 0.0f, 7500.0f, true, {135, 135, 145}, 0.1f,
     {175.0f, 200.0f, 255.0f}, {0.2f, 0.8f, 0.5f}, false},
    // H
    {kSkyOvercast, kReflectionMap, -0.05f, 45.0f, 0x33333B, 0.0f, 7500.0f, true, {125, 125, 135}, 0.1f,
     {175.0f, 200.0f, 255.0f}, {0.2f, 0.8f, 0.5f}, false},
    // I
    {kSkyEveningStorm, kReflectionMap, 0.1f, 120.0f, 0x8D8F91, 0.0f, 6500.0f, true, {100, 100, 115}, 0.2f,
     {87.5f, 100.0f, 127.5f}, {0.2f, 0.8f, 0.5f}, false},
    // J
    {kSkyPatchyClouds, kReflectionMap, 0.05f, 45.0f, 0x33333B, 0.0f, 7500.0f, true, {145, 145, 155}, 0.1f,
     {175.0f, 200.0f, 255.0f}, {0.2f, 0.8f, 0.5f}, false},
    // K
    {kSkyEveningStorm, kReflectionMap, 0.05f, 45.0f, 0x8D8F91, 0.0f, 7500.0f, true, {95, 95, 105}, 0.1f,
     {175.0f, 200.0f, 255.0f}, {0.2f, 0.8f, 0.5f}, false},
    // L
    {kSkyPatchyClouds, kReflectionMap, 0.05f, 45.0f, 0x86AED6, 1000.0f, 15000.0f, false, {0, 0, 0}, 0.0f,
     {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false},
    // M
    {kSkyPatchyClouds, kReflectionMap, 0.05f, 45.0f, 0x86AED6, 0.0f, 7500.0f, false, {0, 0, 0}, 0.0f,
     {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false},
};
static_assert(std::size(kScenePresets) == size_t(ScenePresetId::M) + 1);

struct LevelPresetUse {
    int32_t levelId;
    ScenePresetId preset;
};

// Every level with a preset other than L, by id.
constexpr LevelPresetUse kPresetUses[] = {
    {0, ScenePresetId::A},   {1, ScenePresetId::B},   {2, ScenePresetId::C},   {3, ScenePresetId::B},
    {4, ScenePresetId::E},   {5, ScenePresetId::A},   {6, ScenePresetId::B},   {7, ScenePresetId::D},
    {8, ScenePresetId::F},   {9, ScenePresetId::A},   {10, ScenePresetId::B},  {11, ScenePresetId::E},
    {12, ScenePresetId::G},  {13, ScenePresetId::A},  {14, ScenePresetId::D},  {15, ScenePresetId::E},
    {16, ScenePresetId::D},  {17, ScenePresetId::A},  {18, ScenePresetId::H},  {19, ScenePresetId::B},
    {20, ScenePresetId::D},  {21, ScenePresetId::I},  {22, ScenePresetId::B},  {23, ScenePresetId::H},
    {24, ScenePresetId::E},  {25, ScenePresetId::D},  {26, ScenePresetId::J},  {27, ScenePresetId::A},
    {28, ScenePresetId::K},  {29, ScenePresetId::A},  {30, ScenePresetId::A},  {31, ScenePresetId::C},
    {32, ScenePresetId::C},  {33, ScenePresetId::B},  {34, ScenePresetId::A},  {35, ScenePresetId::B},
    {36, ScenePresetId::C},  {37, ScenePresetId::A},  {38, ScenePresetId::B},  {39, ScenePresetId::A},
    {40, ScenePresetId::A},  {41, ScenePresetId::E},  {42, ScenePresetId::C},  {43, ScenePresetId::B},
    {44, ScenePresetId::A},  {45, ScenePresetId::B},  {46, ScenePresetId::A},  {47, ScenePresetId::A},
    {48, ScenePresetId::B},  {49, ScenePresetId::E},  {100, ScenePresetId::A}, {300, ScenePresetId::B},
    {400, ScenePresetId::A}, {500, ScenePresetId::M}, {600, ScenePresetId::M},
};

constexpr int32_t kRainConditions = 4;
constexpr int32_t kStormConditions = 5;
constexpr int32_t kRainLevels[] = {4, 7, 12, 16, 18, 23, 26, 31, 40};
constexpr int32_t kStormLevels[] = {8, 15, 21, 28, 34, 37, 44, 46};

constexpr int32_t kEastLevels[] = {6, 11, 15, 21, 26, 38, 44};
constexpr int32_t kWestLevels[] = {1, 7, 10, 13, 18, 24, 31, 39, 41, 47};

struct EnemyCastleEntry {
    int32_t levelId;
    int32_t castleLevel;
    bool defendAndSiege;
};

constexpr EnemyCastleEntry kCastleLevels[] = {
    {5, 4, true},   {8, 6, true},   {14, 8, true},  {20, 9, true},  {28, 10, true},
    {37, 15, false}, {40, 12, true}, {47, 15, true}, {100, 10, false},
};

template <class List>
bool isListedLevel(const List& list, int32_t id) {
    return std::find(std::begin(list), std::end(list), id) != std::end(list);
}

const EnemyCastleEntry* castleEntryOf(int32_t levelId) {
    for (const EnemyCastleEntry& entry : kCastleLevels) {
        if (entry.levelId == levelId) return &entry;
    }
    return nullptr;
}

}  // namespace levelpresets
}  // namespace

const ScenePreset* scenePreset(ScenePresetId id) {
    const auto index = size_t(id);
    return index < std::size(levelpresets::kScenePresets) ? &levelpresets::kScenePresets[index] : nullptr;
}

ScenePresetId scenePresetIdOfLevel(int32_t levelId) {
    for (const levelpresets::LevelPresetUse& use : levelpresets::kPresetUses) {
        if (use.levelId == levelId) return use.preset;
    }
    return ScenePresetId::L;
}

int32_t directConditionsOfLevel(int32_t levelId) {
    if (levelpresets::isListedLevel(levelpresets::kRainLevels, levelId)) return levelpresets::kRainConditions;
    if (levelpresets::isListedLevel(levelpresets::kStormLevels, levelId)) return levelpresets::kStormConditions;
    return 0;
}

int32_t attackSideOfLevel(int32_t levelId) {
    if (levelpresets::isListedLevel(levelpresets::kEastLevels, levelId)) return 1;
    if (levelpresets::isListedLevel(levelpresets::kWestLevels, levelId)) return 2;
    return 0;
}

int32_t enemyCastleLevelOfLevel(int32_t levelId) {
    const levelpresets::EnemyCastleEntry* entry = levelpresets::castleEntryOf(levelId);
    return entry ? entry->castleLevel : 0;
}

bool isDefendAndSiegeLevel(int32_t levelId) {
    const levelpresets::EnemyCastleEntry* entry = levelpresets::castleEntryOf(levelId);
    return entry && entry->defendAndSiege;
}

}  // namespace keld
