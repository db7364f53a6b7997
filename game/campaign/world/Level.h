#pragma once
// One playable battle on the framework's level: the scene it is fought in
// (map, sky, fog, light, weather, time of day), its rules (mission type,
// land, continues, reward, side of attack, the enemy's levels and stat
// multipliers, timed events) and the operations that fill its spawn list.
// The level registry makes all of them once and owns them. Game thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "framework/levels/GameLevel.h"

namespace keld {

class GameSpawnData;
class Light;
class MapLandData;

// A change of the enemy's strength during a battle: at startTime, then every
// interval (0: once), maxRepeats times after the first (0: no limit).
struct TimedEvent {
    int32_t kind = 0;
    // Added to the multiplier, or whole levels.
    float amount = 0.0f;
    float startTime = 0.0f;
    float interval = 0.0f;
    int32_t maxRepeats = 0;
};

// A template of the procedural wave generator: one spawn entry is made from
// each. Never started; the level owns it.
struct SpawnGroup {
    std::string name;
    int32_t minStrength = 0;
    int32_t maxStrength = 0;
    bool grouped = false;
    // The entry made from it starts over after stopAfter.
    bool repeats = false;
    // Seconds.
    float minInterval = 0.0f;
    float maxInterval = 0.0f;
    float firstDelay = 0.0f;
    float stopAfter = 0.0f;
    // Multiplies the chosen kind's "squadMembers"; set by the generator.
    float strengthFactor = 0.0f;
};

class Level : public GameLevel {
public:
    // Timed event kinds: raise the "hpStat" or "damageStat" multiplier, or enemyLevel.
    static constexpr int32_t kHealthEvent = 601;
    static constexpr int32_t kDamageEvent = 602;
    static constexpr int32_t kLevelEvent = 603;

    // Mission types.
    static constexpr int32_t kNoMission = -1;
    static constexpr int32_t kDefend = 0;
    static constexpr int32_t kSiege = 1;
    static constexpr int32_t kDefendAndSiege = 2;
    static constexpr int32_t kSkirmish = 3;
    static constexpr int32_t kDestroyObelisk = 4;
    static constexpr int32_t kArenaMission = 5;

    // Level ids beyond the campaign waves 0 to 49.
    static constexpr int32_t kLastWave = 49;
    static constexpr int32_t kAfterLastWave = 50;
    static constexpr int32_t kEnemyKeep = 100;
    static constexpr int32_t kLandBattle = 200;
    static constexpr int32_t kCoop = 300;
    static constexpr int32_t kEndless = 400;
    static constexpr int32_t kVersus = 500;
    static constexpr int32_t kArena = 600;

    // Content ids the levels override for an enemy castle.
    static constexpr int32_t kCastleCrystal = 2000;
    static constexpr int32_t kWall = 2001;

    // Any id: one outside the table gets the defaults and the plain scene.
    explicit Level(int32_t id);
    ~Level() override;

    // --- Fields, in order (defaults as a new level has them) -------------------
    // The light was made at run time (land or conditions) and is deleted
    // before another is made.
    bool ownsLight = false;
    bool isNight = false;
    bool isEndless = false;
    int32_t maxContinues = 2;
    int32_t missionType = kDefend;
    int32_t landId = -1;
    int32_t experienceReward = 0;
    // 0 the front gate, 1 the east side, 2 the west side.
    int32_t attackSide = 0;
    // Owned; never placed in a scene (the battle world fades its own light
    // to these values). Null: none.
    Light* light = nullptr;
    Vector3 skyPosition{0.0f, 0.0f, 0.0f};
    // Degrees.
    Vector3 skyRotation{0.0f, 45.0f, 0.0f};
    std::string skyTexture = "pvrc_PatchyCloudsDaySkybox.pvr";
    std::string reflectionTexture = "pvrc_reflection_miptest1.pvr";
    bool skyIgnoresFog = true;
    // 0xRRGGBB.
    int32_t fogColor = 0x86AED6;
    float fogStart = 1000.0f;
    // 0: no fog.
    float fogEnd = 15000.0f;
    // 0 Clear, 1 Dusk, 2 Night, 3 Fog, 4 Rain, 5 Storms.
    int32_t conditions = 0;
    int32_t battleStrength = 0;
    int32_t enemyLevel = 1;
    // Content id -> the level that replaces enemyLevel for that record.
    std::map<int32_t, int32_t> levelOverrides;
    // Stat name ("hpStat", "damageStat") -> factor for every enemy unit spawned.
    std::map<std::string, float> enemyStatMultipliers;
    std::map<std::string, float> enemyStatBonuses;
    // The procedural generator's templates, in the order made.
    std::vector<SpawnGroup> spawnGroups;
    std::vector<TimedEvent> timedEvents;
    // The battle countdown in seconds; 0: none.
    float duration = 0.0f;
    // Held outposts the castle attack of this mission waits for.
    int32_t requiredOutposts = 0;
    // The level of the battle's reward item; 0: the level id + 1.
    int32_t rewardItemLevel = 0;

    // --- GameLevel ----------------------------------------------------------------
    // The spawn list, the spawn groups and the timed events emptied.
    void clearSpawnData() override;
    // For any spawn point, for the game's enemyTeam() of this moment.
    GameSpawnData* addSpawnData(int32_t count, int32_t unitKind, int32_t total, bool grouped, float minInterval,
                                float maxInterval, float firstDelay, float stopAfter) override;

    // --- Operations, in slot order --------------------------------------------------
    // Fills the spawn list for the coming battle from the level's wave table.
    virtual void setUpSpawns();
    // Fits the level to a land (null: the current one), a versus match or an arena round.
    virtual void setUpLandBattle(MapLandData* land);
    // The procedural waves of land battles and the arena.
    virtual void generateWaves();
    // The new group, appended to spawnGroups (valid until the next one is added).
    virtual SpawnGroup& addSpawnGroup(const std::string& name, int32_t minStrength, int32_t maxStrength,
                                      bool grouped, bool repeats, float minInterval, float maxInterval,
                                      float firstDelay, float stopAfter);
    virtual void addDamageEvent(int32_t maxRepeats, float amount, float startTime, float interval);
    virtual void addHealthEvent(int32_t maxRepeats, float amount, float startTime, float interval);
    virtual void addLevelEvent(int32_t levels, int32_t maxRepeats, float startTime, float interval);
    // Appended at the end of timedEvents.
    virtual void addTimedEvent(int32_t kind, int32_t maxRepeats, float amount, float startTime, float interval);
    // A new directional light as `light`; the old one is deleted first (the
    // level owns its light whoever made it). ownsLight is left as it is.
    virtual void createLight();
    // Draws the battle's conditions for a land (null: the current one).
    virtual void rollConditions(MapLandData* land);
};

}  // namespace keld
