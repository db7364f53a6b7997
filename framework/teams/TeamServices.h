#pragma once
// What a team asks of the game above the framework: its content records
// (units, buildings, techs), the models that stand for it in the world, and
// the game itself (the current level, the local player, the content registry,
// the battle world's geometry and counters). The game's classes implement
// these; until the game installs its own, the default game answers with
// nothing. Zones cross this seam as their index in the mesh's zone list.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Object.h"

namespace keld {

class BoundingGeometry2D;
class GameCurrencyAmount;
class GameTeam;
class IDestructable;

// A content record: a unit, a building, a tech or a hero's record.
class ITeamRecord : public Object {
public:
    // Record kinds: content of the registry, placed buildings.
    static constexpr int32_t kContentKind = 1;
    static constexpr int32_t kBuildingKind = 2;

    virtual int32_t recordId() const = 0;
    virtual int32_t level() const = 0;
    virtual int32_t maxLevel() const = 0;
    virtual void setLevel(int32_t level) = 0;
    virtual void levelUp() = 0;
    virtual bool isUnlocked() const = 0;
    virtual void setUnlocked(bool unlocked) = 0;
    virtual int32_t recordKind() const = 0;
    virtual int32_t buildingIndex() const = 0;
    // The slot of a placed building on the land; -1 none.
    virtual void setBuildingIndex(int32_t index) = 0;
    virtual int32_t owner() const = 0;
    virtual void setOwner(int32_t player) = 0;
    // The side a unit record belongs to; -1 none.
    virtual int32_t sideNumber() const = 0;
    virtual void setUp() = 0;
    // Null: free.
    virtual const GameCurrencyAmount* price(GameTeam& team, int32_t player) = 0;
    virtual float buildTime(GameTeam& team, int32_t player) = 0;
    virtual void applyToSide(GameTeam& team) = 0;
    virtual void applyToTarget(Object* target) = 0;
    // "buildTime", "goldIncome", "startingGold" ...; 0 when unknown.
    virtual float getStat(std::string_view name) = 0;
    // 1 to 4: the record cannot be built now for a lasting reason.
    virtual int32_t buildState() = 0;
    // Techs.
    virtual int32_t group() const = 0;
    virtual int32_t order() const = 0;
    virtual void setOrder(int32_t order) = 0;
    virtual int32_t researcher() const = 0;
    virtual void setResearcher(int32_t player) = 0;
    virtual std::string displayName() const = 0;
};

// A model of the battle world: a wall, tower, castle crystal, hero or unit.
// An interface beside the model's own object (a combatant is already one).
class ITeamModel {
public:
    virtual ~ITeamModel() = default;
    // The object's destroy.
    virtual void destroy(bool deferred = false) = 0;
    virtual int32_t contentId() const = 0;
    virtual int32_t buildingIndex() const = 0;
    virtual bool hasWideGate() const = 0;
    virtual Vector3 position() const = 0;
    virtual Vector3 forward() const = 0;
    virtual Vector3 right() const = 0;
    // Half the x extent of the bounds.
    virtual float halfWidth() const = 0;
    virtual IDestructable* destructable() = 0;
    virtual int32_t sideNumber() const = 0;
    virtual bool canPassGates() const = 0;
    virtual int32_t unitType() const = 0;
    // Seconds since it died; negative while alive.
    virtual float timeSinceDeath() const = 0;
    virtual void stun(int32_t type, float seconds) = 0;
    virtual float getStat(std::string_view name) = 0;
    // Movement.
    virtual bool hasTarget() const = 0;
    virtual bool followsPath() const = 0;
    virtual void setZonePassable(int32_t zoneIndex, bool passable) = 0;
    virtual void addBoundarySegment(float ax, float az, float bx, float bz, int32_t kind) = 0;
    virtual void removeBoundarySegment(float ax, float az, float bx, float bz, int32_t kind) = 0;
    // Moves the ground point over the seconds (the world's animator).
    virtual void moveTo(float x, float z, float seconds) = 0;
};

// What a versus record holds for a team: levels by unit id, the castle's
// and the wall's levels, and ten tower slots (id 0: empty).
struct TeamVersusRecord {
    static constexpr int kTowerSlots = 10;
    std::map<int32_t, int32_t> unitLevels;
    int32_t castleLevel = 0;
    int32_t wallLevel = 0;
    int32_t towerIds[kTowerSlots] = {};
    int32_t towerLevels[kTowerSlots] = {};
};

// The game as the teams see it. Records made here are owned by the caller.
class ITeamGame {
public:
    virtual ~ITeamGame() = default;
    // The current level.
    virtual int32_t levelMode() { return 0; }
    // The level's level for a content id; -1 when it lists none.
    virtual int32_t levelContentLevel(int32_t id) { return -1; }
    virtual bool isNewGamePlusEligibleLevel() { return false; }
    virtual int32_t difficulty() { return 0; }
    // The mission level's unit level; -1 without a current mission level.
    virtual int32_t missionUnitLevel() { return -1; }
    virtual int32_t localPlayerNumber() { return 0; }
    virtual int32_t localTeamNumber() { return 0; }
    // 0 outside multiplayer.
    virtual int32_t multiplayerGameType() { return 0; }
    virtual bool isMultiplayerGameRunning() { return false; }
    // The level of the last versus record (name order); -1 when there is none.
    virtual int32_t lastVersusLevel() { return -1; }
    virtual int32_t selectedHeroLevel() { return 0; }
    // The player's name when the application knows the player, else empty.
    virtual std::string playerName(int32_t player) { return {}; }
    // The versus record under a player's name; null when there is none.
    virtual const TeamVersusRecord* versusRecord(const std::string& name) { return nullptr; }
    // The registry's record of the id; null when there is none.
    virtual ITeamRecord* registryRecord(int32_t id) { return nullptr; }
    // The content registry in id order.
    virtual std::vector<ITeamRecord*> contentRegistry() { return {}; }
    // Entry i of the hero list, or null.
    virtual ITeamRecord* heroRecord(int32_t index) { return nullptr; }
    // The land's buildings; null without land data.
    virtual std::vector<ITeamRecord*>* landBuildings() { return nullptr; }
    virtual bool buildUnit(int32_t team, int32_t unitId, int32_t player, int32_t flags) { return false; }
    virtual Vector3 getTeamGatePosition(int32_t team, float distance, int32_t offset) { return {}; }
    virtual bool isEvilTeam(int32_t team) { return false; }
    virtual ITeamRecord* makeUnitRecord(int32_t id) { return nullptr; }
    virtual ITeamRecord* makeBuildingRecord(int32_t id) { return nullptr; }
    virtual ITeamRecord* makeTechRecord(int32_t id) { return nullptr; }
    // The models whose "modelType" is 1, in collection order.
    virtual std::vector<ITeamModel*> units() { return {}; }
    virtual BoundingGeometry2D* worldBoundary() { return nullptr; }
    virtual BoundingGeometry2D* wallGeometry() { return nullptr; }
    virtual bool battleStarted() { return false; }
    virtual int32_t battleUpdateCounter() { return 0; }
    virtual void setSharedZonePassable(int32_t zoneIndex, bool passable) {}
    virtual void setWallChangeStamp(int32_t stamp) {}
};

// The installed game, or the do-nothing default.
ITeamGame& teamGame();
// The caller keeps ownership; null restores the default.
void setTeamGame(ITeamGame* game);

}  // namespace keld
