#pragma once
// The structures of a battle: a team's base heart (kind 2000: castle
// crystal, outpost keep or obelisk), the castle wall with its gates (2001),
// the forge (2002) and the three towers (2003 cannon, 2004 ballista, 2005
// crystal). A building is a combatant: it takes hits and dies like one, and
// adds its kind's look and weapon, rising out of the ground in a running
// battle, gates that open for units and side gates that lock for good, the
// points where attackers and wall guards stand, its hit notifications and a
// death that can end the battle.
//
// Approach points and stand points draw from the synchronised stream, and
// nothing that feeds them reads which device is local (the heart's body and
// facing follow the land's owner). Voice lines and notifications draw
// locally.
//
// Sources: Building.cpp (construction, set-up from data, spawn),
// BuildingUpdate.cpp (gates, towers, approach and stand points, dust),
// BuildingHits.cpp (hit notifications, death).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "game/combat/SVModel.h"

namespace keld {

class DisplayObject;
class Model;
class SVWeapon;

// The tower table's values, by kind. Named here because the closing notes
// and the tests read them.
struct TowerValues {
    int32_t damageKind;  // -1: the weapon's own
    float coolDown;
    float range, minRange, maxRange;  // below 0: the weapon's own
    float force, aoe;                 // below 0: the weapon's own
    float effectArc;                  // below 0: the weapon's own
    float seekCount, seekRange;       // weapon parameters 1 and 2; below 0: none
    const char* attackSound;
    int32_t projectileRef, projectileType;
    float projectileSpeed;
    int32_t preferredTarget;
    // The values the table sets without a stated role.
    float extraValue;  // the cannon's weapon value (80); below 0: none
    uint8_t weaponSwitch;
};

class Building : public SVModel {
public:
    // Kinds (the `type`).
    static constexpr int32_t kHeart = 2000;
    static constexpr int32_t kWall = 2001;
    static constexpr int32_t kForge = 2002;
    static constexpr int32_t kCannonTower = 2003;
    static constexpr int32_t kBallistaTower = 2004;
    static constexpr int32_t kCrystalTower = 2005;

    // Units nearer than this open a gate.
    static constexpr float kGateOpenRange = 200.0f;
    // A hero nearer than this to a locked gate is told to look elsewhere.
    static constexpr float kLockedGateWarningRange = 120.0f;
    // The zone layer bit of a side gate's approach.
    static constexpr uint32_t kSideGateZoneBit = 0x400;
    // Rising out of the ground, in units a second.
    static constexpr float kRiseSpeed = 120.0f;
    // A wall guard stands this far above the wall's foot.
    static constexpr float kWallWalkHeight = 162.0f;
    static constexpr float kStandBackMin = 24.0f;
    static constexpr float kStandBackMax = 40.0f;
    // The sideways offsets of the stand points, -90 to 90 by 30.
    static constexpr int32_t kStandPointCount = 7;
    // The crystal tower's seek chance: base + per level.
    static constexpr float kCrystalChanceBase = 0.05f;
    static constexpr float kCrystalChancePerLevel = 0.05f;
    // The repair skill a hero ally tries on a dying wall.
    static constexpr int32_t kRepairSkill = 660;
    // The tech whose weapon a falling wall fires.
    static constexpr int32_t kWallBlastTech = 3001;
    // The tutorial step a destroyed first-level wall completes.
    static constexpr int32_t kWallTutorialStep = 68;
    static constexpr int32_t kWallTutorialMission = 4;

    // The tower table (kinds 2003, 2004, 2005); null for other kinds.
    static const TowerValues* towerValues(int32_t kind);
    // The first battle team that is not the local one; NO_TEAM without.
    static int32_t battleOpposingTeam();
    // The body file of a wall section of the level: a gate (building index
    // 0) or a plain section.
    static std::string wallModelFor(int32_t level, bool gate);

    // Builds the kind for the team, then sets up from the team's record of
    // the kind when there is one.
    Building(int32_t kind, int32_t team);
    // The kind is the record's id (-1 without record).
    Building(SVData* record, int32_t team);
    ~Building() override;

    // --- Own fields, in order ----------------------------------------------
    bool gate = false;
    // A side gate that has locked for good.
    bool locked = false;
    // Set by the battle environment for gates on an approach the enemy does
    // not use in this battle.
    bool sideGate = false;
    int32_t wallIndex = 0;
    // The cannon and ballista towers' separate base; a child, weakly.
    TypedReference<DisplayObject> turretBase;
    // Sideways offsets getWallStandPoint has not used yet.
    std::vector<float> standPointBag;
    // The tower's weapon (in the weapon list), weakly.
    TypedReference<SVWeapon> towerWeapon;
    // The turret whose "shoot" bone the tower's shots leave from; a child, weakly.
    TypedReference<DisplayObject> weaponPart;

    // --- Overrides ------------------------------------------------------------
    void setUpFromData(SVData* record) override;
    void onSpawn() override;
    void update() override;
    Vector3 findApproachDirection(Game3DModel* approacher, float px, float py, float pz, float distance) override;
    void onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float px, float py, float pz) override;
    void die() override;
    Vector3 getProjectileStartPoint(GameWeapon* weapon) override;

    // --- Own operations -------------------------------------------------------
    // A spot on the wall walk behind the face: two synchronised draws (one
    // when a single offset is left).
    virtual Vector3 getWallStandPoint();
    virtual void spawnGateDust();

    // --- ITeamModel -----------------------------------------------------------
    int32_t buildingIndex() const override { return wallIndex; }
    // A locked gate closes its passage too.
    bool hasWideGate() const override { return locked; }
    Vector3 forward() const override;
    Vector3 right() const override;

    // The gate's scan of the units this step: the first considered unit
    // within reach, or null (tests and the benchmark read it).
    Game3DModel* findUnitAtGate();
    // The range the movement was last ordered with (armed buildings).
    float orderedRange = -1.0f;

protected:
    // The local team's notification and voice line for a hit that took hit
    // points (hp is the value after it).
    void notifyHit(float hpBefore);

private:
    void setUpKind();
    void setUpTower(const TowerValues& values);
    void setUpHeart();
    void setUpWallSection();
    // The gate's steps of the update.
    void updateSideGateLock();
    void openOrCloseGate();
    bool sideGateZoneHasPlayerHero();
    void blastWithTech();
};

}  // namespace keld
