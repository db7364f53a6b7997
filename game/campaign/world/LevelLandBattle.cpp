// A level fitted to the land fought over, a versus match or an arena round.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "engine/core/math/Random.h"
#include "engine/data/DataFile.h"
#include "engine/scene/Light.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelLandPresets.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
// Named as well: a unity batch shares one anonymous namespace.
namespace landbattle {

constexpr int32_t kMaxSeed = std::numeric_limits<int32_t>::max();
// A saved round beyond this is not a round any run reaches.
constexpr int32_t kMaxArenaRound = 1000000;

std::string sceneOfModel(const std::string& model) {
    if (findDataFileScene(model)) return model;
    if (model == "mountains_obstacles_dwarf_statue.rkm2") return "mountains_obstacles.rkm2";
    if (model.find("long") != std::string::npos) return "extraLevel3";
    if (model == "plains_church.rkm2" || model.find("obstacles") != std::string::npos) return "extraLevel4";
    if (model.find("village") != std::string::npos) return "extraLevel5";
    // A digit that is the last character is the "2" of ".rkm2", not a map number.
    for (char digit = '1'; digit <= '9'; ++digit) {
        const size_t at = model.find(digit);
        if (at != std::string::npos && at + 1 < model.size()) return std::string("extraLevel") + digit;
    }
    return "extraLevel";
}

void setLight(Light& light, const uint8_t color[3], float ambientStrength, const float secondColor[3],
              const float direction[3]) {
    light.setColor(color[0], color[1], color[2]);
    light.ambientStrength = ambientStrength;
    // The light keeps whole steps of its second colour.
    for (int i = 0; i < 3; ++i) light.secondColor[i] = int32_t(std::lround(secondColor[i]));
    for (int i = 0; i < 3; ++i) light.direction[i] = direction[i];
}

void applyTerrain(Level& level, const TerrainPreset& preset) {
    level.skyPosition = Vector3{0.0f, preset.skyPositionY, 0.0f};
    level.skyRotation = Vector3{0.0f, 45.0f, 0.0f};
    level.isNight = false;
    level.skyIgnoresFog = true;
    level.skyTexture = preset.skyTexture;
    if (preset.reflectionTexture) level.reflectionTexture = preset.reflectionTexture;
    level.fogColor = preset.fogColor;
    level.fogStart = preset.fogStart;
    level.fogEnd = preset.fogEnd;
    if (!preset.hasLight) return;
    level.createLight();
    setLight(*level.light, preset.lightColor, preset.ambientStrength, preset.secondColor, preset.direction);
}

void applyConditions(Level& level, const ConditionsSettings& settings, const MapLandData* land) {
    level.createLight();
    setLight(*level.light, settings.lightColor, settings.ambientStrength, settings.secondColor, settings.direction);
    level.skyTexture = settings.skyTexture;
    level.skyPosition.y = settings.skyPositionY;
    level.skyRotation.y = settings.skyRotationY;
    if (settings.isNight) level.isNight = true;
    if (!settings.skyIgnoresFog) level.skyIgnoresFog = false;
    level.fogColor = settings.fogColor;
    if (level.conditions != kFogConditions) {
        level.fogStart = settings.fogStart;
        level.fogEnd = settings.fogEnd;
        return;
    }
    // Both draws are made either way, so the stream runs alike with or without treasure.
    level.fogStart = randomFloat(0.0f, 10.0f);
    level.fogEnd = level.fogStart + randomFloat(500.0f, 1000.0f);
    if (land && land->numTreasures >= 1) {
        level.fogStart = kTreasureFogStart;
        level.fogEnd = kTreasureFogEnd;
    }
}

void deleteLight(Level& level) {
    if (level.light) level.light->destroy();
    level.light = nullptr;
}

// The seed of the land's battle, stored on the land before it is used.
int32_t landSeed(MapLandData& land) {
    if (land.missionType == Level::kArenaMission && gameState().arenaRound() == 0) {
        // A new arena run: in a match every device draws the same seed.
        land.levelRandSeed = gameState().isNetworkBattle() ? randomInt(0, kMaxSeed) : localRandomInt(0, kMaxSeed);
    } else if (land.levelRandSeed == -1) {
        land.levelRandSeed = localRandomInt(0, kMaxSeed);
    }
    return land.levelRandSeed;
}

// Sums of seeds wrap in 32 bits and keep their bits as the signed seed.
int32_t addSeeds(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// Raises the enemy castle's crystal and wall from level 1 up to the crystal record's cap.
void rollEnemyCastle(Level& level, int32_t strength) {
    const SVData* crystalRecord = gameState().getDataById(Level::kCastleCrystal);
    const int32_t cap = crystalRecord ? crystalRecord->maxLevel : 1;
    int32_t crystal = 1;
    int32_t wall = 1;
    for (int32_t j = 0; j < strength && (crystal < cap || wall < cap); ++j) {
        const float chance = float(j) * 0.1f;
        if (crystal < cap && randomChance(chance)) ++crystal;
        if (wall < cap && randomChance(chance)) ++wall;
    }
    level.levelOverrides.clear();
    level.levelOverrides[Level::kCastleCrystal] = crystal;
    level.levelOverrides[Level::kWall] = wall;
}

void setUpVersus(Level& level, MapLandData& land) {
    const int32_t k = randomInt(0, kVersusMapCount - 1);
    land.terrain = k;
    land.mapModel = versusMap(k);
    level.mapModelFile = land.mapModel;
    level.navigationScene = "extraLevel1";

    land.clearGroundProps();
    for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
        // Never creates a land that is missing.
        const MapLandData* other = findMapLand(id);
        if (!other || other == &land) continue;
        if (other->terrain == land.terrain && other->mapModel == land.mapModel) {
            land.groundProps = other->groundProps;
            break;
        }
    }

    if (level.ownsLight && level.light) deleteLight(level);
    level.rollConditions(&land);
}

}  // namespace landbattle
}  // namespace

void Level::setUpLandBattle(MapLandData* land) {
    using namespace landbattle;
    if (type != kLandBattle && type != kArena && type != kVersus) return;
    if (!land) land = gameState().currentMapLand();
    // Nothing to fit the level to.
    if (!land) return;
    if (type == kVersus) {
        setUpVersus(*this, *land);
        return;
    }

    landId = land->type;
    mapModelFile = land->mapModel;
    navigationScene = sceneOfModel(mapModelFile);

    // The level owns whatever light it holds, so clearing it deletes it.
    deleteLight(*this);
    ownsLight = false;
    isNight = false;
    applyTerrain(*this, terrainPreset(land->terrain));
    ownsLight = light != nullptr;

    const int32_t rememberedSeed = getRandomSeed();
    seedRandom(landSeed(*land));

    rollConditions(land);

    missionType = land->missionType;
    battleStrength = land->getBattleStrength();
    if (type == kArena && missionType != kArenaMission) {
        missionType = kArenaMission;
        if (land->type == MapLandData::kArenaLand) land->missionType = kArenaMission;
    }

    // A strength below 1 fights as 1.
    const int32_t strength = std::max(1, battleStrength);
    // 80 x (1 + (strength - 1) x 0.25), exact in whole numbers.
    const int64_t reward = 20 * int64_t(strength) + 60;
    experienceReward = int32_t(std::min<int64_t>(reward, std::numeric_limits<int32_t>::max()));
    enemyLevel = strength / 5 + 1;

    rollEnemyCastle(*this, strength);

    if (missionType == kArenaMission) {
        int32_t round = gameState().arenaRound();
        if (round < 0 || round > kMaxArenaRound) round = 0;
        name = "Round " + std::to_string(round + 1);
        enemyLevel = round / 2 + 1;
        experienceReward = 15 * round + 15;
    }

    seedRandom(addSeeds(rememberedSeed, randomInt(0, kMaxSeed)));
}

void Level::rollConditions(MapLandData* land) {
    using namespace landbattle;
    if (!land) land = gameState().currentMapLand();
    const int32_t terrain = land ? land->terrain : -1;
    const std::map<int32_t, float> weights =
        conditionsWeights(type == kVersus, gameState().profileInt("mainMissionIndex"), terrain);

    const float u = randomFloat(0.0f, 0.99f);
    int32_t chosen = 0;
    float sum = 0.0f;
    for (const auto& [value, weight] : weights) {
        sum += weight;
        if (sum > u) {
            chosen = value;
            break;
        }
    }
    if (type == kArena) chosen = kStormConditions;

    conditions = chosen;
    if (const ConditionsSettings* settings = conditionsSettings(chosen)) applyConditions(*this, *settings, land);
    ownsLight = light != nullptr;
}

}  // namespace keld
