#pragma once
// The game's combatant: the one class behind every unit, hero and building
// of a battle, on the generic fighter with the character stat block. It
// keeps the game's own combat state (stamina, blocking and status timers,
// target mode, unit AI list, skills, named effects, team contribution) and
// is the weapons' ICombatant and the teams' ITeamModel.
//
// Construction draws once from the local stream (the phase offset) and
// never from the synchronised one; the unit id is 1000 + the unit number, so
// every device of a match gives a combatant the same id. The operations
// later behaviour groups fill answer false, 0 or null until then.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/teams/TeamServices.h"
#include "game/data/SVCharacterStats.h"
#include "game/services/ICombatant.h"

namespace keld {

class AuraEffect;
class Effect;
class Light;
class SkillData;
class Sound;
class SVData;
class SVWeapon;
class UnitAI;

extern template class SVCharacterStats<Game3DModel>;

class SVModel : public SVCharacterStats<Game3DModel>, public ICombatant, public ITeamModel {
public:
    // The unit id of a combatant that is not a hero.
    static constexpr int32_t kUnitIdBase = 1000;
    // The creature class of a record that sets none.
    static constexpr int32_t kDefaultCreatureClass = 207;

    ~SVModel() override;

    // --- State, with its value after construction ------------------------
    // The team whose castle wall the combatant stands behind; bound "behindWall".
    int32_t behindWall = 0;
    // Bound as float stats of the same names.
    float staminaPoints = 0.0f;
    float maxStamina = 0.0f;
    float blockTime = 0.0f;
    float maxBlockTime = 0.0f;
    // A counter: recovery runs while it is above 0 ("canRecoverStamina").
    float staminaRecovery = 1.0f;
    float disarmedTime = 0.0f;
    float bleedingTime = 0.0f;
    float silencedTime = 0.0f;
    float runDisabledTime = 0.0f;
    float bruisedTime = 0.0f;
    float pathFinderMarkModifier = 0.0f;
    float forgeMasterModifier = 0.0f;
    float goblinEngineerModifier = 0.0f;
    float extraMagicDamageModifier = 0.0f;
    float chanceToMiss = 0.0f;
    float moveAnimSpeedMultiplier = 1.0f;
    float runAnimSpeedMultiplier = 1.0f;

    int32_t unitId = 0;
    // Staggers periodic per-frame work between combatants (local stream).
    int32_t phaseOffset = 0;
    // While set, the skill records are destroyed with the combatant (heroes
    // clear it: their skills belong to the hero record).
    uint8_t ownsSkills = 1;
    // What this combatant attacks (-1 none) and the mode last given to the movement.
    int32_t targetingMode = -1;
    int32_t appliedTargetingMode = -1;
    // What the combatant adds to its team's incomes while registered.
    std::map<std::string, float> currencyIncome;
    uint8_t currencyIncomeRegistered = 0;
    // Owned, in the order added.
    std::vector<UnitAI*> ais;
    // By skill id; owned while ownsSkills.
    std::map<int32_t, SkillData*> skills;
    // Effects attached to the combatant by name, weakly: a dead one reads null.
    std::map<std::string, TypedReference<Effect>> namedEffects;
    // Paused and played again with the combatant.
    TypedReference<Sound> loopingSound;
    // Placed in the battle environment (which owns it); removed and deleted
    // with the combatant.
    TypedReference<Light> ownLight;
    float unitScale = 1.0f;
    float healthBarSize = 20.0f;
    float healthBarRange = 400.0f;
    uint8_t healthBarNamed = 1;
    std::string displayName;
    // The locomotion state machine's names.
    std::string runAnimationName = "run";
    std::string runStartAnimationName;
    std::string runStopAnimationName;
    std::string strafeRunAnimationName;
    std::string backwardAnimationName;
    // The attack shout (ICombatant's attack voices).
    float attackShoutChance = 1.0f;
    std::vector<std::string> attackShouts;
    float heavyAttackShoutChance = 1.0f;
    std::vector<std::string> heavyAttackShouts;
    // The footsteps' dust size and the stomping of the unit AI of type 14.
    float footstepScale = 1.0f;
    uint8_t advancing = 0;
    // Flags the unit kinds set; the behaviours that read them come later.
    uint8_t unlimitedStamina = 0;
    uint8_t freeBlock = 0;
    uint8_t hasShield = 0;
    uint8_t blocksWhileRunning = 0;
    uint8_t sureShot = 0;
    uint8_t hasTorchLight = 0;
    uint8_t bigFootsteps = 0;
    uint8_t bodyFallSound = 0;

    // The combatant's kind, read by others (bound as int properties).
    int32_t raceTypeId = 0;
    int32_t modelTypeId = 0;
    int32_t modelSubTypeId = 0;
    int32_t targetTypeId = 0;

    // --- Set-up from data, glow aura, burrowing, knockback ---------------
    // Cleared when the record is deleted.
    TypedReference<SVData> contentRecord;
    // The undead kinds have 100 and 102.
    int32_t creatureClass = kDefaultCreatureClass;
    // Storage of the stats a record registers that the combatant lacked.
    std::map<std::string, float> extraStats;
    TypedReference<AuraEffect> glowAura;
    // Knockbacks above it (0 or more) are cut to it x randomFloat(0.85, 1);
    // below 0: no cap. The threshold below which nothing is knocked back is
    // the fighter's weight.
    float heavyHitThreshold = -1.0f;
    // Set: the cap applies only to heroes after an armour roll; clear: always.
    uint8_t knockbackCapByChance = 1;
    // Heavy knockbacks do not launch the combatant upward.
    uint8_t noKnockbackLaunch = 0;
    // Wear counters kept by equipping.
    int32_t quiverCount = 0;
    int32_t twoHandedCount = 0;
    int32_t mountedCount = 0;
    int32_t attackingCounter = 0;
    int32_t castingCounter = 0;
    int32_t comboCounter = 1;

    // --- Spawn set-up, target priorities and the AI list ------------------
    // Bound at spawn with the kind's fields above, under their own names.
    int32_t siegePriority = 0;
    int32_t heroPriority = 0;
    int32_t wallUnitPriority = 0;
    float armorPriority = 0.0f;
    float rangedUnitPriority = 0.0f;
    // Raised at spawn by the AI list.
    float speedyAttackPriority = 0.0f;
    int32_t buildingPriority = 0;
    int32_t hasGunPowderWeapon = 0;
    int32_t isArtillery = 0;
    int32_t magicImmune = 0;
    int32_t heroImmune = 0;
    // Further target types the combatant may attack besides targetingMode.
    std::vector<int32_t> extraTargetTypes;
    // Passes every castle zone (and later its target filter ignores walls);
    // its weapons get no wall flag.
    uint8_t ignoresWalls = 0;
    // The body's x scale is negated at spawn.
    uint8_t mirrored = 0;
    // Where spawn set-up left it; reappear returns here.
    Vector3 spawnPosition{};
    // What carries the head: the combatant itself when its body has a
    // "head" point and nothing else was set.
    TypedReference<DisplayObject> headHolder;
    // unitScale as spawn set-up applied it.
    float baseScale = 1.0f;

    // --- Weapons in hand (SVModelWeapons.cpp) --------------------------------
    // Weak: each reads null once its weapon is gone. The paired weapon is
    // the combatant's own, held in its weapon list.
    TypedReference<GameWeapon> primaryWeapon;
    TypedReference<GameWeapon> secondaryWeapon;
    TypedReference<SVWeapon> pairedWeapon;
    // The right-hand weapon is carried on the back.
    uint8_t weaponSheathed = 0;
    // Set while the paired weapon is built: selection is skipped meanwhile.
    uint8_t buildingPairedWeapon = 0;
    // Chooses between the hands and the paired weapon (unit kinds and heroes set it).
    int32_t dualWieldMode = 1;
    // The bone the sheathed weapon hangs on.
    std::string sheathBone = "back_weapon1";
    // While above 0 the player's attack requests are ignored.
    int32_t attackLock = 0;
    // Damage follows "damageStat" (1 and 0.05), then the nine links of the
    // table; the range factor is "rangeMultiplierStat" at linking time.
    void applyWeaponStats(GameWeapon* weapon) override;
    void addWeapon(GameWeapon* weapon, bool linkStats) override;
    // Clears the primary and secondary references to it, then selects again.
    void removeWeapon(GameWeapon* weapon) override;
    // The special list is the fighter's extra weapons.
    virtual void addSpecialWeapon(GameWeapon* weapon, bool linkStats);

    // --- Shots: the launch and projectiles reaching the combatant ----------
    // (SVModelShots.cpp). Draws per shot, in order, synchronised: the spread,
    // then a lob's two scatter draws; the stuck arrows draw locally.
    IFighterProjectile* fireProjectile(GameWeapon* weapon) override;
    void onHitByProjectile(IFighterProjectile* projectile) override;
    // Set by a blow that breaks the guard: the hit's armour piercing gains
    // 100. A hit clears it at its start unless keepArmorBreak is set, which a
    // projectile's hit holds while it resolves.
    uint8_t armorBreak = 0;
    uint8_t keepArmorBreak = 0;
    // Set once a hit reaches its damage step.
    uint8_t inHit = 0;
    // The arrow stuck on each arrow bone ("arrow1" .. "arrow4"), at most
    // one a bone: a new one replaces the old. Drawn only.
    static constexpr int32_t kArrowBones = 4;
    TypedReference<DisplayObject> stuckArrows[kArrowBones];

    // --- Damage resolution (SVModelHits.cpp) ---------------------------------
    // Every hit on the combatant: misses, dodge, guard, parry, sensing,
    // armour, the one-hit bonuses and multipliers ("tempHit", removed again
    // however the hit ends), the fighter's hit, then the weapon's on-hit
    // effects, reflection, life steal and poisons. Synchronised draws in
    // order: dodge, interruption, parry, skill rolls, armour, siege and hero
    // bonuses, the fighter's own, the on-hit effects, explosion, life steal,
    // vampirism, stacking poisons; sounds draw locally.
    void onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float px, float py, float pz) override;
    // The name of the one-hit modifications.
    static const std::string& tempHitSource();
    // Melee blows bounce off it.
    uint8_t hardTarget = 0;
    // Set when a blow of it bounced off a hard target.
    uint8_t stoppedByHardTarget = 0;
    // Cleared when the combatant's blow is dodged, blocked or bounces off.
    uint8_t attackInProgress = 0;
    // Set only while the fighter's hit runs: a weapon hit, and whether the
    // attacker is a combatant (damage intake and stun read them).
    uint8_t inWeaponHit = 0;
    uint8_t attackerIsCombatant = 0;
    // The hitting weapon's flag, held for the hit.
    uint8_t standardKnockback = 0;
    // Set by a weapon's curse.
    uint8_t cursed = 0;
    // Raised around the combatant's own blast, which then skips it.
    int32_t explosionDepth = 0;
    // The skills of the two active-skill slots; -1 empty.
    int32_t activeSkillSlots[2] = {-1, -1};
    // The chances of the stacking poisons skills added, in order.
    std::vector<float> stackingPoisonChances;

    // --- Lifecycle ----------------------------------------------------------
    // Also the looping sound.
    void pause() override;
    void resume() override;
    // Both the fighter's and the team model's.
    void destroy(bool deferred = false) override;

    // --- Overrides of the fighter ------------------------------------------
    // Burrowing: the dig sound chosen locally.
    void onDigStart() override;
    void emergeFromDig() override;
    void digBurst(float px, float py, float pz) override;
    // The upward launch of a knockback of this force: heavy ones from 200 up.
    float knockbackLaunchSpeed(float force, bool heavy) const override;
    // Raises a drawn bow held in its idle pose.
    void setActionState(int32_t state) override;
    Game3DModel* getTarget() const override { return target; }
    // The kind, priorities, navigation, scale, bar and team of a combatant
    // placed in a battle; the fighter's own placement runs inside it.
    void onSpawn() override;

    // --- The attack sequence (SVModelAttack.cpp) --------------------------
    // The shield is up; raiseShield and lowerShield keep it.
    uint8_t blocking = 0;
    virtual bool isBlocking() const { return blocking != 0; }
    // Refused while disarmed; with the shield up, refused for a guard
    // behaviour (type 2 or 3 without 4), else the shield comes down first.
    bool useWeapon() override;
    // The fighter's start with the combatant's shout in place of its own:
    // the guard-breaker list for a guard-breaking weapon, else the general
    // one (local stream; an empty list draws nothing).
    void startAttack(GameWeapon* weapon) override;
    // Then the skills of the blow, the muzzle smoke (or a tower's sparks)
    // and the end of the one-attack buffs.
    void attackEffect(GameWeapon* weapon) override;
    // Then one synchronised "instantReloadChance" roll for the current weapon.
    void finishAttack(GameWeapon* weapon) override;
    // The fighter's hit test; an aimed Heavy Shot (type 115) leaves a dust
    // trail along the aim.
    bool hitTest(GameWeapon* weapon) override;
    // The fighter's cone with the wall rules: wall guards (target type 3)
    // are never struck, nor, unless the attacker ignores walls, those behind
    // their own wall once their team has reached its limit (target type 5
    // excepted). Skipped candidates take no hit-chance roll.
    bool skipsConeCandidate(const Game3DModel& candidate) const override;

    // --- Added operations, in slot order ---------------------------------
    // Dead at once; shrinks from delay + 0.1 s and leaves the world 0.25 s later.
    virtual void vanish(float delay);
    // Back at the spawn position, stunned, with an appear burst.
    virtual void reappear();
    // Gives the movement targetingMode's choice when it changed since last time.
    virtual void applyTargetType();
    virtual bool targetsAnything() const;
    virtual bool canTargetType(int32_t type) const;
    virtual void addAI(int32_t type, float p1, float p2, float p3, float p4, float p5);
    // The first of the type, destroyed at the end of the frame.
    virtual void removeAI(int32_t type);
    virtual bool hasAI(int32_t type) const;
    virtual UnitAI* getAI(int32_t type) const;
    // Types 2 or 3 and no 4.
    virtual bool hasType2Or3AI() const;
    virtual Vector3 getProjectileStartPoint(GameWeapon* weapon);
    virtual bool rollRangedMiss(GameWeapon* weapon);
    virtual void addDisarmedTime(float seconds);
    virtual void addSilencedTime(float seconds);
    virtual void addRunDisabledTime(float seconds);
    virtual void dodgeHit(GameWeapon* weapon, Game3DModel* attacker);
    virtual bool breaksGuard(GameWeapon* weapon);
    virtual void deflectHit(GameWeapon* weapon);
    virtual void blockReaction(GameWeapon* weapon, Game3DModel* attacker, bool pushBack);
    virtual void playBodyFall() {}
    virtual void updateAIs() {}
    virtual bool useAbility(int32_t abilityId, float argument);
    // The right-hand item may go on the back: it has a weapon, is not both
    // ranged and two-handed nor a gun, and the left hand holds no weapon.
    virtual bool canSheathe() const;
    // isOwnWeapon is ICombatant's.
    virtual bool isGunpowderAttack(GameWeapon* weapon) const;
    // The primary and secondary weapon from the hand items; the paired
    // weapon of two one-handed weapons is built once.
    virtual void selectWeapons();
    // Ignored while an attack runs or the attack lock is held.
    virtual void attackWithPrimary();
    virtual void attackWithSecondary();
    virtual void toggleWeapon();
    // Toggles the sheathed flag and moves the right-hand part (after the
    // sheathing animation's hand-over delay unless instant).
    virtual void sheatheWeapon(bool instant);
    virtual void attachHandWeapon();
    // Clears the sheathed flag and cancels a pending hand-over.
    virtual void drawWeapon();
    // Both hands hold items and the left one is of weapon family 5.
    virtual bool hasTwoHandWeapons() const;
    virtual void startRun(bool fromInput) {}
    virtual void stopRun(bool fromInput) {}
    virtual void startStaminaRecoveryDelay() {}
    virtual void raiseShield(bool fromInput) {}
    virtual void lowerShield(bool fromInput) {}
    virtual void startBlockRecoveryDelay() {}
    virtual bool isGuarding() const { return false; }
    virtual float forcedDash(float dx, float dy, float dz, float distance, float recoveryTime) { return 0.0f; }
    // makeDashDust and consumeStamina are ICombatant's.
    virtual void addSkill(SkillData* skill) {}
    virtual SkillData* getSkill(int32_t skillId) const { return nullptr; }
    // applySkill, applySkillToWeapon and modifyValueBySkill are ICombatant's.
    virtual bool endSkill(int32_t skillId) { return false; }
    virtual bool removeSkillFromWeapon(int32_t skillId, GameWeapon* weapon, float value) { return false; }
    virtual void readySkillAfterDelay(Event* event) {}
    virtual void endCharges() {}
    virtual void clearManaMarker() {}
    virtual void clearNatureMark() {}
    virtual void resetBerzerkCounter() {}
    virtual bool applyWeaponSkills(GameWeapon* weapon, bool equip) { return false; }
    // applyItemPerk, removeItemPerk and getEquippedItem are ICombatant's.
    bool needsQuiver() const override { return quiverCount > 0; }
    virtual bool wieldsTwoHandedFreely() const { return twoHandedCount <= 0; }
    virtual bool isDisarmed() const { return disarmedTime > 0.0f; }
    virtual bool isSilenced() const { return silencedTime > 0.0f; }
    virtual bool isRunDisabled() const { return runDisabledTime > 0.0f; }
    // A worn item with the mounted flag (the melee weapon's own flag comes
    // with the weapons in hand).
    virtual bool hasMountedWeapon() const { return mountedCount > 0; }
    // Takes over the record's values and registers the stats it has that
    // the combatant lacks; null only unlinks.
    virtual void setUpFromData(SVData* record);
    // The ring aura, made on first use; null once released.
    virtual AuraEffect* getGlowAura();
    virtual void resetForNextBattle() {}
    virtual void endCounterAttack() {}
    // Removes the combatant's auras, effects and references (skills fill it).
    virtual void cleanUp() {}
    // The distance a knockback of this force pushes the combatant; the
    // rolls are synchronised.
    virtual float knockbackForce(float force);

    // --- Hit reactions and named buffs (SVModelHitReactions.cpp, ------------
    // SVModelBuffs.cpp). Reactions draw synchronised only through the skills
    // they use; flashes, shakes and sounds draw locally.
    // Protective shields ("holyShield", "fortify"); bound as the int
    // "shieldCount" from the first one on (readers take a missing one as 0).
    // Not IDestructable::invulnerableCount, which is setInvulnerable's.
    int32_t shieldCount = 0;
    // "elvenArrows" modifications held; the ranged attack reads it.
    int32_t elvenArrowCount = 0;
    // The weapon that took the elven-arrow cooldown, weakly: it gives it
    // back at the last removal even after a weapon change.
    TypedReference<GameWeapon> elvenArrowWeapon;
    // The ability that threw the combatant; its hit lands with it.
    TypedReference<GameWeapon> knockUpAbility;
    // Ability id to the combatant's ability (the skills fill it), weakly:
    // the weapon list owns them.
    std::map<int32_t, TypedReference<GameWeapon>> abilityTable;
    // "elvenArrows" needs a bow-like current weapon (classes 1, 2, 4, 19).
    bool acceptsStatModification(StatModification* modification, std::string_view name) override;
    void onStatModificationAdded(StatModification* modification, std::string_view name) override;
    void onStatModificationRemoved(StatModification* modification, std::string_view name) override;
    // Scaled by 1 - "ailmentResistance"; a hero in a versus match's weapon
    // hit takes half. A stun that is left lowers the shield.
    void stun(float seconds, bool shown) override;
    // The poison: the duration scaled by 1 - "ailmentResistance".
    HealthIncrement* addDamageOverTime(const std::string& name, int32_t damageKind, float duration, float minAmount,
                                       float maxAmount, float interval, Game3DModel* attacker) override;
    // Dust; a thrower's hit, the fall and the get-up.
    void onLanded() override;
    void setKnockUpSource(GameWeapon* weapon) override;
    GameWeapon* knockUpSource() const override;

    // --- Locomotion and animation states (SVModelLocomotion.cpp) ----------
    // The combatant runs: startRun and stopRun keep it.
    uint8_t running = 0;
    // The footstep the walk cycle reached; each new state animation starts
    // the count again.
    int32_t footstepIndex = 0;
    // The fighter's state machine with directional walking and strafing, the
    // idle, walk and run transitions (the clip after one queued behind it),
    // the bow stance and the stun sequence. Waits while a one-shot plays.
    bool updateAnimationState(bool restart) override;
    // Marks the one-shot the state machine waits for.
    bool playOneShot(const std::string& name, bool pickVariant, float speed) override;
    void onStartMoving() override {}
    // A running combatant plays "run_to_idle" once.
    void onStopMoving() override;

private:
    // A one-shot started through playOneShot and not yet given way.
    uint8_t oneShotPlaying_ = 0;
    // The clip queued behind the transition the state machine played last.
    std::string queuedStateClip_;

public:
    // --- ICombatant ---------------------------------------------------------
    using Game3DModel::aggro;
    using Game3DModel::hasAnimation;
    using Game3DModel::playAnimation;
    using Game3DModel::queueAnimation;
    using Game3DModel::stun;
    using Game3DModel::moveTo;
    float mana() const override { return mp; }
    void setMana(float value) override { mp = value; }
    float stamina() const override { return staminaPoints; }
    float canRecoverStamina() const override { return staminaRecovery; }
    void setCanRecoverStamina(float value) override { staminaRecovery = value; }
    int32_t raceType() const override { return raceTypeId; }
    int32_t modelSubType() const override { return modelSubTypeId; }
    int32_t targetType() const override { return targetTypeId; }
    int32_t attackingCount() const override { return attackingCounter; }
    void setAttackingCount(int32_t count) override { attackingCounter = count; }
    int32_t castingCount() const override { return castingCounter; }
    void setCastingCount(int32_t count) override { castingCounter = count; }
    int32_t comboStep() const override { return comboCounter; }
    void setComboStep(int32_t step) override { comboCounter = step; }
    const std::vector<std::string>& attackVoices() const override { return attackShouts; }
    float attackVoiceChance() const override { return attackShoutChance; }
    const std::vector<std::string>& heavyAttackVoices() const override { return heavyAttackShouts; }
    float heavyAttackVoiceChance() const override { return heavyAttackShoutChance; }
    std::string idleAnimation() const override { return idleAnimationName; }
    std::string currentAnimation() const override { return currentAnimationName(); }
    std::string bodyModelName() const override;
    float forcefulBlowsChance() const override { return ISVCharacterStats::forcefulBlowsChance; }
    float wideAngleAttackChance() const override { return ISVCharacterStats::wideAngleAttackChance; }
    float weaponTypeDamageBonus(int32_t weaponTypeId) const override { return 0.0f; }
    // The item at the location when it was last equipped on this unit id.
    Object* getEquippedItem(const std::string& slot) const override;
    bool offhandReadied() const override { return false; }
    bool applySkill(int32_t skillId) override { return false; }
    bool applySkillToWeapon(int32_t skillId, Object* other, GameWeapon* weapon) override { return false; }
    float modifyValueBySkill(int32_t skillId, float value, int32_t level) override { return value; }
    // A hand weapon; strict: also an ability with a cost and a name;
    // otherwise also a weapon of the primary's or the secondary's item.
    bool isOwnWeapon(GameWeapon* weapon, bool strict) const override;
    bool consumeStamina(float amount) override { return false; }
    void makeDashDust(bool firstBoneOnly, float size) override {}
    bool hasAnimation(const std::string& name) const override { return hasAnimationNamed(name); }
    float animationDuration(const std::string& name) const override;
    bool playAnimation(const std::string& name, float start, float speed) override;
    void queueAnimation(const std::string& name, float speed) override;
    void setAttackVoiceChance(float chance) override { attackShoutChance = chance; }
    void setHeavyAttackVoiceChance(float chance) override { heavyAttackShoutChance = chance; }
    bool applySkillWithValue(int32_t skillId, float value) override { return false; }
    bool applySkillToWeaponWithValues(int32_t skillId, GameWeapon* weapon, float value1, float value2) override {
        return false;
    }
    void setState(int32_t state) override { setActionState(state); }
    void addAI(int32_t kind, float range1, float range2, float range3) override {
        addAI(kind, range1, range2, range3, 0.0f, 0.0f);
    }
    void applyAIType(int32_t type) override {
        targetingMode = type;
        applyTargetType();
    }
    int32_t aiType() const override { return targetingMode; }
    void setAIType(int32_t type) override { targetingMode = type; }
    bool canMoveFreely() const override { return targetsAnything(); }
    void gainMana(float amount) override { addMana(amount); }
    Effect* glowAuraEffect() override;
    void setNamedEffect(const std::string& name, Effect* effect) override;

    // --- ITeamModel (walls and towers fill the building's side) ------------
    int32_t contentId() const override { return typeId; }
    int32_t buildingIndex() const override { return 0; }
    bool hasWideGate() const override { return false; }
    Vector3 position() const override { return {x, y, z}; }
    Vector3 forward() const override { return {0.0f, 0.0f, 1.0f}; }
    Vector3 right() const override { return {1.0f, 0.0f, 0.0f}; }
    float halfWidth() const override { return radius; }
    IDestructable* destructable() override { return this; }
    int32_t sideNumber() const override { return team; }
    bool canPassGates() const override { return false; }
    int32_t unitType() const override { return typeId; }
    float timeSinceDeath() const override { return -1.0f; }
    void stun(int32_t type, float seconds) override {}
    float getStat(std::string_view name) override { return Game3DModel::getStat(name); }
    using Game3DModel::getStat;
    bool hasTarget() const override { return target != nullptr; }
    bool followsPath() const override;
    void setZonePassable(int32_t zoneIndex, bool passable) override {}
    void addBoundarySegment(float ax, float az, float bx, float bz, int32_t kind) override {}
    void removeBoundarySegment(float ax, float az, float bx, float bz, int32_t kind) override {}
    void moveTo(float px, float pz, float seconds) override {}

protected:
    // Only the unit, hero and building kinds make combatants.
    SVModel(const std::string& bodyFileName = {}, int32_t variant = 0);

private:
    // Destruction's steps 3 to 8.
    void releaseCombatState();

    // Spawn set-up's steps: the bound kind, the castle zones and the overhead bar.
    void bindSpawnProperties();
    void settleCastleZones();
    void makeOverheadBar();

    // The damage resolution's steps (SVModelHits.cpp): bonus damage,
    // multipliers, landing skills, the on-hit ailments, the explosion, and
    // what the attacker gets back.
    void applyBonusDamage(SVModel& striker, GameWeapon& weapon);
    void applyDamageMultipliers(SVModel& striker, GameWeapon& weapon);
    void applyLandingSkills(SVModel& striker, GameWeapon& weapon);
    void applyOnHitEffects(SVWeapon& weapon, SVModel* striker);
    void explodeHit(SVWeapon& weapon, SVModel* striker);
    void afterHitOnAttacker(SVModel& striker, GameWeapon* weapon, bool melee);
};

}  // namespace keld
