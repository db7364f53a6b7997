#include "game/campaign/world/Level.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/scene/Light.h"
#include "framework/levels/GameSpawnData.h"
#include "game/campaign/world/LevelLore.h"
#include "game/campaign/world/LevelPresets.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
// Named as well: a unity batch shares one anonymous namespace.
namespace levelinit {

constexpr int32_t kDuskConditions = 1;
constexpr int32_t kNightConditions = 2;
constexpr int32_t kFogConditions = 3;
// A fog that ends nearer than this makes a foggy battle.
constexpr float kFoggyEnd = 2000.0f;

constexpr int32_t kHomeCastleLand = 6000;
constexpr int32_t kEnemyKeepLand = 6001;
constexpr int32_t kCoopLand = 6032;
constexpr int32_t kVersusLand = 6033;
constexpr int32_t kArenaLand = 6034;

void applyScenePreset(Level& level, const ScenePreset& preset) {
    level.skyTexture = preset.skyTexture;
    level.reflectionTexture = preset.reflectionTexture;
    level.skyPosition = Vector3{0.0f, preset.skyPositionY, 0.0f};
    level.skyRotation = Vector3{0.0f, preset.skyRotationY, 0.0f};
    level.fogColor = preset.fogColor;
    level.fogStart = preset.fogStart;
    level.fogEnd = preset.fogEnd;
    level.isNight = preset.isNight;
    if (!preset.hasLight) return;
    level.createLight();
    Light& light = *level.light;
    light.setColor(preset.lightColor[0], preset.lightColor[1], preset.lightColor[2]);
    light.ambientStrength = preset.ambientStrength;
    // The light keeps whole steps of its second colour: 87.5 is kept as 88.
    for (int i = 0; i < 3; ++i) light.secondColor[i] = int32_t(std::lround(preset.secondColor[i]));
    for (int i = 0; i < 3; ++i) light.direction[i] = preset.direction[i];
}

void setEnemyCastleLevel(Level& level, int32_t castleLevel) {
    level.levelOverrides[Level::kCastleCrystal] = castleLevel;
    level.levelOverrides[Level::kWall] = castleLevel;
}

}  // namespace levelinit
}  // namespace

Level::Level(int32_t id) : GameLevel(id) {
    className_ = "Level";
    navMeshName = "navMesh";
    cameraBoundsName = "cameraBounds";
    mapModelFile = "main_castle.rkm2";
    // Wide arithmetic: any id is accepted, the largest too.
    name = "Wave " + std::to_string(int64_t(id) + 1);
    description = "this is the level description";

    if (const char* lore = levelLore(id)) description = lore;
    levelinit::applyScenePreset(*this, *scenePreset(scenePresetIdOfLevel(id)));
    attackSide = attackSideOfLevel(id);
    conditions = directConditionsOfLevel(id);
    if (isDefendAndSiegeLevel(id)) missionType = kDefendAndSiege;
    if (int32_t castleLevel = enemyCastleLevelOfLevel(id)) levelinit::setEnemyCastleLevel(*this, castleLevel);
    switch (id) {
        case kEnemyKeep:
            name = "Scarwood Keep";
            mapModelFile = "evil_castle.rkm2";
            missionType = kSiege;
            landId = levelinit::kEnemyKeepLand;
            experienceReward = 2500;
            break;
        case kCoop:
            landId = levelinit::kCoopLand;
            maxContinues = 0;
            experienceReward = 5;
            break;
        case kEndless:
            name = "Endless";
            isEndless = true;
            maxContinues = 999;
            landId = levelinit::kHomeCastleLand;
            experienceReward = 5;
            break;
        case kVersus:
            mapModelFile = "plains1.rkm2";
            navigationScene = "extraLevel1";
            landId = levelinit::kVersusLand;
            maxContinues = 0;
            missionType = kDefendAndSiege;
            break;
        case kArena:
            mapModelFile = "plains1.rkm2";
            navigationScene = "extraLevel1";
            landId = levelinit::kArenaLand;
            maxContinues = 0;
            missionType = kArenaMission;
            break;
        default:
            break;
    }

    if (conditions == 0) {
        if (isNight) {
            conditions = levelinit::kNightConditions;
        } else if (skyTexture.find("dusk") != std::string::npos) {
            conditions = levelinit::kDuskConditions;
        } else if (fogEnd < levelinit::kFoggyEnd) {
            conditions = levelinit::kFogConditions;
        }
    }

    if (id == kAfterLastWave) missionType = kNoMission;

    if (id >= 0 && id <= kAfterLastWave && landId == -1) {
        landId = levelinit::kHomeCastleLand;
        if (experienceReward == 0) experienceReward = 150 + 50 * id;
    }
}

Level::~Level() {
    removeFromLevelRegistry(this);
    if (light) light->destroy();
    light = nullptr;
}

void Level::clearSpawnData() {
    GameLevel::clearSpawnData();
    spawnGroups.clear();
    timedEvents.clear();
}

GameSpawnData* Level::addSpawnData(int32_t count, int32_t unitKind, int32_t total, bool grouped, float minInterval,
                                   float maxInterval, float firstDelay, float stopAfter) {
    GameSpawnData* entry =
        GameLevel::addSpawnData(count, unitKind, total, grouped, minInterval, maxInterval, firstDelay, stopAfter);
    entry->team = gameState().enemyTeam();
    return entry;
}

void Level::addDamageEvent(int32_t maxRepeats, float amount, float startTime, float interval) {
    addTimedEvent(kDamageEvent, maxRepeats, amount, startTime, interval);
}

void Level::addHealthEvent(int32_t maxRepeats, float amount, float startTime, float interval) {
    addTimedEvent(kHealthEvent, maxRepeats, amount, startTime, interval);
}

void Level::addLevelEvent(int32_t levels, int32_t maxRepeats, float startTime, float interval) {
    addTimedEvent(kLevelEvent, maxRepeats, float(levels), startTime, interval);
}

void Level::addTimedEvent(int32_t kind, int32_t maxRepeats, float amount, float startTime, float interval) {
    TimedEvent event;
    event.kind = kind;
    event.amount = amount;
    event.startTime = startTime;
    event.interval = interval;
    event.maxRepeats = maxRepeats;
    timedEvents.push_back(event);
}

void Level::createLight() {
    if (light) light->destroy();
    light = new Light(Light::Directional);
}

}  // namespace keld
