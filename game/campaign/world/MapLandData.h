#pragma once
// One land of the campaign's world map (ids 6000 to 6034): its fixed table
// values (name, kind, terrain, strength, map position, battle map, links,
// scenery, ownership rewards) and its campaign state (days held, the attack
// countdown, the next battle's mode and seed, treasure, crystals, the
// building records standing on it), saved as one packed string. The land
// owns its rewards and its building records; a team that fights on the land
// holds the records as shared ones. Game thread only.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/SVData.h"

namespace keld {

class BuildingData;
class ITeamRecord;
class MapReward;

// A scenery prop kind scattered over the land's battle map.
struct LandGroundProp {
    float kind = 0.0f;
    float density = 0.0f;
    float radius = 0.0f;
};

class MapLandData : public SVData {
public:
    static constexpr int32_t kFirstLandId = 6000;
    static constexpr int32_t kLastLandId = 6034;
    static constexpr int32_t kCastleLand = 6000;
    static constexpr int32_t kEnemyKeepLand = 6001;
    static constexpr int32_t kArenaLand = 6034;

    // The values of landKind.
    static constexpr int32_t kCastle = 0;
    static constexpr int32_t kEnemyKeep = 1;
    static constexpr int32_t kOutpost = 2;

    // A save string never restores more building records than this.
    static constexpr int32_t kMaxSavedBuildings = 64;

    explicit MapLandData(int32_t id);
    ~MapLandData() override;

    // --- Fields, in order ---------------------------------------------------
    int32_t landKind = kOutpost;
    // -1 none, 0 plains, 1 desert, 2 swamp, 3 forest, 4 ice, 5 mountains.
    int32_t terrain = -1;
    bool isVillage = false;
    bool isMainCastle = false;
    // Off the world map: never attacked, no daily events, not counted.
    bool isHidden = false;
    // The land's buildings are copies of the castle's.
    bool mirrorsCastle = false;
    // Fractions of the world map; (0, 0) is not drawn.
    float mapX = 0.0f;
    float mapY = 0.0f;
    std::string mapModel;
    std::set<int32_t> linkedLands;
    // The enemy's strength while the land has never been lost.
    int32_t cumulativeStrengthValue = 0;
    int32_t extraCumulativeStrengthValue = 0;
    int32_t newMission = 0;
    // Above 0: held.
    int32_t daysHeld = 0;
    // Days until the enemy attack arrives; -1 none.
    int32_t underAttack = -1;
    int32_t attacksDefended = 0;
    int32_t numTimesLost = 0;
    // The next battle's mode; -1 none chosen.
    int32_t missionType = -1;
    // -1: the battle draws a new seed.
    int32_t levelRandSeed = -1;
    int32_t shieldObelisks = 0;
    int32_t pendingCrystals = 0;
    int32_t numTreasures = 0;
    float outpostXp = 0.0f;
    std::vector<LandGroundProp> groundProps;
    // TeamBuildingRecords, owned by the land.
    std::vector<ITeamRecord*> buildings;
    // Owned.
    std::vector<MapReward*> rewards;

    // --- Operations, in slot order --------------------------------------------
    virtual void clearGroundProps();
    virtual void addGroundProp(int32_t kind, float density, float radius);
    // The land owns the new reward.
    virtual void addReward(int32_t type, int32_t requiredLevel, float amount, float param);
    // The first crystal reward's amount of the type (0 or 1; -1 either); 0
    // for none or another type.
    virtual int32_t getCrystalReward(int32_t type);
    // One campaign day.
    virtual void advanceDay();
    virtual bool startEnemyAttack(int32_t missionType, bool announce);
    virtual void loseLand(bool resetMission);
    virtual int32_t rollAttackCountdown();
    // Takes ownership. A negative index numbers a tower after the land's
    // towers (0 for the others).
    virtual void addBuilding(BuildingData* building, int32_t index);
    virtual void removeBuilding(BuildingData* building);
    virtual void removeBuildingAt(int32_t i);
    virtual void removeAllBuildings();
    virtual void upgradeBuilding(BuildingData* building);
    virtual void upgradeBuildingAt(int32_t i);
    virtual void clearBuildings();
    // Index -1: the first of the type; else the first that is not a tower
    // or is the tower of that number.
    virtual BuildingData* findBuilding(int32_t type, int32_t index);
    // The highest level among what findBuilding accepts; 0 none.
    virtual int32_t getBuildingLevel(int32_t type, int32_t index);
    virtual int32_t getBattleStrength();
    virtual int32_t getDefenceStrength();
    virtual int32_t getAttackStrength();

    // --- Overrides --------------------------------------------------------------
    std::string serializeProperties() const override;
    void deserializeProperties(std::string_view packed) override;
    // Properties to their defaults, no buildings but a castle land's crystal
    // and wall.
    void reset() override;

    // The team holding the land's castle, the same on every device: the
    // player's side on the castle lands, the enemy's on its keep, none (0)
    // on an outpost.
    int32_t ownerTeam() const;
    // The building record at the position, or null.
    BuildingData* buildingAt(int32_t i) const;
    bool isHeld() const { return daysHeld >= 1; }

private:
    // Each reward out of the game's active list, back in while in force.
    void registerRewards();
};

// The registry's land of the id, or null (never creates one).
MapLandData* findMapLand(int32_t id);

}  // namespace keld
