#pragma once
// The combatant of every ordinary fighter of a battle (unit types 1000 to
// 1120), class "Unit": one constructor builds any kind from its type, its
// team's data record and the kind's recipe, then the finish every kind
// runs. It scores and weighs targets for the movement's choices, lights the
// rocketeer's fuse at the start of its attack, and gives the sapper's blast
// and the elephant's dust at the blow.
//
// Construction draws from the synchronised stream in a fixed order: the
// recipe's rolls, then `mirrored` (chance 0.2), then the scale (0.98 to
// 1.02). The target weight draws nothing; the score draws once per
// candidate for criterion 9; the fuse once per attack start.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "game/combat/SVModel.h"
#include "game/units/kinds/UnitKindFields.h"

namespace keld {

class Animation;
class Effect;
class GameSpawnPoint;

class Unit : public SVModel, public UnitKindFields {
public:
    static constexpr int32_t kRocketeerType = 1022;
    static constexpr int32_t kSapperType = 1018;
    static constexpr int32_t kPlagueType = 1039;
    static constexpr int32_t kBannermanType = 1054;
    static constexpr int32_t kWarElephantType = 1104;
    static constexpr int32_t kSkeletonType = 1000;
    static constexpr int32_t kTombGhoulType = 1014;
    static constexpr int32_t kBomberType = 1017;
    static constexpr int32_t kEngineerType = 1019;
    static constexpr int32_t kMadDoctorType = 1023;
    static constexpr int32_t kNecromancerType = 1044;
    static constexpr int32_t kPaladinType = 1064;
    static constexpr int32_t kRepairmanType = 1066;
    static constexpr int32_t kPriestType = 1067;
    static constexpr int32_t kDwarfRepairmanType = 1075;
    static constexpr int32_t kMinerType = 1077;
    static constexpr int32_t kSaplingType = 1100;
    static constexpr int32_t kLicheType = 1119;
    // The kinds with rules of their own on hits, kills and death.
    static constexpr int32_t kCaptainType = 1060;
    static constexpr int32_t kPathfinderType = 1078;
    static constexpr int32_t kBerserkerType = 1116;
    // The kinds with per-frame work of their own.
    static constexpr int32_t kGoblinShamanType = 1028;
    static constexpr int32_t kOrcShamanType = 1034;
    static constexpr int32_t kKnightType = 1063;
    static constexpr int32_t kTorchBearerType = 1065;
    static constexpr int32_t kFireMageType = 1068;
    static constexpr int32_t kIceMageType = 1069;
    static constexpr int32_t kElvenHealerType = 1093;
    static constexpr int32_t kAutoTurretType = 1105;

    Unit(int32_t unitType, int32_t team, int32_t ownerPlayer);
    // A new unit in the battle's layer (which owns it), not yet placed or
    // spawned: what the battle's services answer for createUnit.
    static Unit* create(int32_t unitType, int32_t team, int32_t ownerPlayer);

    // --- Fields, in order -------------------------------------------------
    // Keeps wall units as targets (targeting mode or a criterion 12).
    uint8_t prefersWalls = 0;
    // A running look owned by the unit (the torch flame); stopped and
    // released when the unit is cleaned up or destroyed.
    TypedReference<Effect> abilityEffect;
    // The rocketeer's flight: control point, then landing point.
    float rocketFlight[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Units raised or released by this one; released on destruction.
    std::vector<TypedReference<Game3DModel>> linkedUnits;
    // Pacing of the plague cloud.
    struct EffectTimer {
        float secondsLeft = 0.0f;
        uint8_t started = 0;
    };
    EffectTimer effectTimer;
    // The record's sounds; the voices when the recipe gave none.
    std::vector<std::string> dataSounds;
    // Set by spawning when it counts the unit on its team; only such a
    // count is given back on destruction, once.
    uint8_t teamCounted = 0;
    uint8_t teamCountReleased = 0;
    // A wall unit's spot: the wall section it stands on (weak) and its
    // height above the section's base.
    TypedReference<Game3DModel> wallPost;
    uint8_t wallPostTaken = 0;
    float wallHeightOffset = 0.0f;
    // The rocketeer's flight, while it flies; and the whole seconds its
    // fuse label shows.
    TypedReference<Animation> rocketAnimation;
    int32_t fuseSecondsShown = -1;
    // The priest's timer was scheduled at its spawn.
    uint8_t priestStarted = 0;
    // teamPositionSpawn is a recipe's field (UnitKindFields).
    // Unit AI: the hold point of the gate holders.
    bool spawnsAtTeamPosition() const override { return teamPositionSpawn != 0; }

    // --- Overrides, in slot order ------------------------------------------
    ~Unit() override;
    void update() override;
    // The unit's own steps around the combatant's update: before it (false
    // when the unit is gone) and after it.
    bool updateBeforeCombatant();
    void updateAfterCombatant();
    // Its kind's record gives it no speed (set on spawn): it hunts with its
    // weapon's reach.
    uint8_t stationaryKind = 0;
    void die() override;
    void onSpawn() override;
    // The rocketeer lights its fuse.
    void startAttack(GameWeapon* weapon) override;
    // The sapper blows up; the elephant's blow raises dust.
    void attackEffect(GameWeapon* weapon) override;
    // The score of a candidate for the movement's choice by score: 999 for
    // the target of a running attack, else by targetingMode.
    float getTargetPriority(Game3DModel* candidate) override;
    // A candidate's weight in the weighted pick (0 leaves it out); the
    // count of candidates does not enter.
    int32_t getAttackBonusAgainst(Game3DModel* candidate, int32_t count) override;
    bool canReceiveAura(Game3DModel* emitter, const std::string& name) override;
    void onAuraEnter(Game3DModel* emitter, const std::string& name) override;
    void onAuraLeave(Game3DModel* emitter, const std::string& name) override;
    void onWeaponHit(Game3DModel* victim, GameWeapon* weapon, float damage) override;
    void onKill(Game3DModel* victim) override;
    void updateHeight() override;
    void onDigStart() override;
    void emergeFromDig() override;
    void setActionState(int32_t state) override;
    void onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float px, float py, float pz) override;
    // Then the ability effect stops.
    void cleanUp() override;
    // Then the level and, from a unit record, its sounds.
    void setUpFromData(SVData* record) override;

    // --- Own operations, in slot order ---------------------------------------
    virtual void startSpecialAbility();
    using SVModel::useAbility;
    virtual bool useAbility();
    virtual bool useSecondAbility();

    // The spawn point the enemy units of a castle battle last came in at;
    // weak, shared by every unit.
    static TypedReference<GameSpawnPoint>& heroSpawnPointCache();

    // True on the frames that start a period of the seconds (the unit's own
    // frame counter).
    bool onFramePeriod(double seconds) const;

    // Entering the battle: one of dataSounds (local stream) at the unit, or
    // at the listener.
    virtual void playDataSound(bool positional);

private:
    // Construction's step 7.
    void finishConstruction(bool wallUnit);
    // The candidate's value of one criterion code.
    float criterionValue(int32_t code, Game3DModel& candidate, const SVModel* combatant);
    void lightFuse();
    void blowUp(GameWeapon& weapon);
    void releaseTeamCount();
    // The update's kind work.
    void updateRocketeer();
    void launchRocket();
    void growSapling();
    void addSaplingAura(GameWeapon& special);
    // The anchor's named point in the world, else the unit's position.
    Vector3 anchorPoint(const std::string& name);
    // Spawning's steps.
    void applySpawnBuffs();
    void placeOnSpawn();
    bool takeWallPost();
    void appear();
    void announce();
    bool placeAtSpawnPoint();
    void showIntroCard();
    void tintAsAlly();
    // The paladin's heal on its death.
    void healAround(GameWeapon& special);
    // The abilities as delayed calls (void, so they can be scheduled).
    void abilityDue() { useAbility(); }
    void secondAbilityDue() { useSecondAbility(); }
    void scheduleAbility(float seconds);
    void scheduleSecondAbility(float seconds);
    GameWeapon* specialWeapon(size_t index) const;
    bool isBusy() const;
    // Plays the weapon's cast and stays busy for its length.
    void castWith(GameWeapon& weapon);
    // The ally units ("modelSubType" 1) of its team within the range.
    std::vector<SVModel*> allyUnitsWithin(float range, bool withSelf);
    void healLowestAlly(GameWeapon& special);
    void raiseSkeleton(GameWeapon& special);
    void spreadPlague(GameWeapon& special);
    void releasePlague();
    void explode(GameWeapon& special, float px, float py, float pz);

    // --- The kinds' per-frame work besides the rocketeer (UnitKindWork.cpp) --
    // A kind that stands still hunts with its weapon's range.
    void huntWithWeaponRange();
    void showChargeGlow();
    // Looks only: local draws, nothing of the battle changes.
    void glowCaster();
    void puffPlagueCloud();
    void gallop();
    void followTorch();
    void glowPriest();
    void glowMage();
    // A flame (abilityEffect) made once, emitting at the anchor's point.
    Vector3 keepAnchorFlame(const std::string& point, float size, float strength);
    // The mages' special shot and the elephant's volley, once a second.
    void castMageShot();
    void fireVolley();
    void holdTurretBase();
    // The rocketeer's smoke at the anchor's "smoke" point.
    void trailSmoke(float size);
};

}  // namespace keld
