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

#include <array>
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
#include "game/units/UnitData.h"

namespace keld {

class AuraEffect;
class Effect;
class Light;
class SkillData;
class Sound;
class SVData;
class SVWeapon;
class UnitAI;
class WorldLabel;

extern template class SVCharacterStats<Game3DModel>;

class SVModel : public SVCharacterStats<Game3DModel>, public ICombatant, public ITeamModel, public IUnitDiscounts {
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
    // The horde kinds' flags: may pick targets standing behind their own
    // team's castle wall; a melee hit on it marks the attacker.
    uint8_t targetsBehindWalls = 0;
    uint8_t marksMeleeAttacker = 0;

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

    // --- Stamina, blocking, running and the dash (SVModelStamina.cpp) -------
    // The per-frame update keeps the requests alive through the block and
    // run steps; the operations themselves refuse silently, and a refused
    // request stays set, so the steps retry it every frame. No synchronised
    // draws: the dash's voice and shake draw locally.
    // A requested raise keeps the shield up at least this long.
    static constexpr float kMinimumBlockHold = 0.25f;
    uint8_t blockRequested = 0;
    uint8_t runRequested = 0;
    // Set while the combatant runs (startRun and stopRun keep it): the walk's
    // gait and "runSpeedStat" follow it.
    uint8_t running = 0;
    // Seconds left of the minimum hold; of the block recovery delay (the
    // block time stays 0 meanwhile); of the stamina recovery delay.
    float minimumBlockHold = 0.0f;
    float blockRecoveryDelay = 0.0f;
    float staminaRecoveryDelay = 0.0f;
    // Seconds since the run started; since the combatant last moved.
    float runningTime = 0.0f;
    float standingStillTime = 0.0f;
    // The idle, move and strafe names in force before blocking or running
    // first changed them; kept once saved (empty: none saved yet).
    std::string savedIdleAnimationName;
    std::string savedMoveAnimationName;
    std::string savedStrafeAnimationName;
    // The dash's shouts (heroes fill them), one chosen locally per dash.
    std::vector<std::string> dashVoices;
    // A silent dash skips the dash sound and, at its end, skill 639; it
    // holds from a forced dash until the next ordinary one.
    uint8_t silentDash = 0;
    uint8_t forcedDashing = 0;
    // fromInput: the player's or AI's request, which also sets (raise,
    // start) or clears (lower, stop) the request flag; the steps pass false.
    virtual void raiseShield(bool fromInput);
    virtual void lowerShield(bool fromInput);
    // The block recovery delay from "blockRecoveryDelayStat"; the stamina
    // one from "staminaRecoveryDelayStat".
    virtual void startBlockRecoveryDelay();
    virtual void startStaminaRecoveryDelay();
    // An incoming hit meets the shield: raised, or running and moving with
    // the run guard (always, or with skill 611 once the run is long enough).
    virtual bool isGuarding() const;
    virtual void startRun(bool fromInput);
    // The running skills end: 611 at once, 612, 718 and 668 a second later.
    virtual void stopRun(bool fromInput);
    // Outside a battle, for the tireless and for nothing (also NaN): true,
    // nothing paid. Short: stamina 0 and false.
    bool consumeStamina(float amount) override;
    bool canDash() override;
    // The dodge: skills 697 and 639, a voice, the distance by "mobilityStat"
    // and cut by short stamina (never below a quarter), the stamina, dust,
    // "dash1.wav" and the controlled hero's camera shake. A dash refused
    // (not ready, a direction that is not finite, no room) costs nothing.
    float dash(float dx, float dy, float dz, float distance, float recoveryTime) override;
    void endDash() override;
    // A scripted move: no animation, stamina or sound (nothing for values
    // that are not finite).
    virtual float forcedDash(float dx, float dy, float dz, float distance, float recoveryTime);
    // Ground dust of strength x radius at the body's foot "dirt1" (or its
    // position without one); allDummies: at every foot "dirt1", "dirt2" ...
    void makeDashDust(bool allDummies, float strength) override;
    // The per-frame update's steps, in this order within its frame.
    void updateBlock(float dt);
    void updateRun(float dt);

    // --- The per-frame update (SVModelUpdate.cpp) ----------------------------
    // Timers, regeneration, wall repair, the behind-wall state and intruder
    // counts, castle healing, the AI, the skill hooks, block, mana and run,
    // then (in the scene) footsteps, breath and the glows, then the
    // fighter's update. What steers the battle draws from no stream; breath,
    // shakes and footstep sounds draw locally. Periods are at least one
    // frame; at time scale 0 nothing periodic runs.
    void update() override;
    // The team whose castle wall the combatant was last found behind (0
    // none): drives the intruder counts.
    int32_t behindWallTeam = 0;
    uint8_t tracksBehindWall = 1;
    // The two skill area attacks' repeat-hit guards and the spawn effect's timer.
    float repeatHitGuards[2] = {0.0f, 0.0f};
    float spawnEffectTime = 0.0f;
    // Time left before the death animation's end, at the previous frame.
    float deathDelaySeen = 0.0f;
    // Footsteps in one walk or run cycle (0 none); armoured ones are heard.
    int32_t stepsPerCycle = 0;
    uint8_t armoredFootsteps = 0;
    // The heroImmune value the aura was last shown for.
    int32_t heroImmuneShown = 0;
    // What slows the combatant once a second while listed (skills fill it):
    // the first source takes the slow factor down by its step, never below
    // 1 - its maximum, for 5 s.
    struct SlowingSource {
        float maxSlow = 0.0f;
        float slowStep = 0.0f;
    };
    std::vector<SlowingSource> slowingSources;
    // Set by the skills while a runic curse shows; the update clears it once
    // "runicCurse" is gone.
    uint8_t runicCurseGlow = 0;
    // Rage's glow points of "l_hand" and "r_hand" from the frame before;
    // bit i set: hand i has one.
    Vector3 rageHandPoints[2] = {};
    uint8_t rageHandsKept = 0;
    // The frames of one period of `seconds` at this time scale, at least 1;
    // 0 at time scale 0 (nothing periodic runs).
    int32_t framePeriod(double seconds) const;
    // The footstep step (walk or run cycle progress, dust, sounds).
    void updateFootsteps();
    // The feet "dirt1" ... "dirt8" the footsteps and the dust look up, made
    // once so the look-ups allocate nothing.
    static constexpr int32_t kMostFeet = 8;
    static const std::array<std::string, kMostFeet>& footNames();
    // The War Rhino (type 1103) hands each footstep's foot point to the
    // trail of its first weapon. No weapon keeps such a trail yet: nothing
    // here.
    virtual void trailFootstep(GameWeapon* firstWeapon, float x, float y, float z) {}

private:
    void repairNearestWall();
    void updateBehindWall(int32_t tick);
    void updateBehindWallProperty(int32_t w);
    bool cycleComplete();
    float cycleProgress(bool forward, bool complete);
    void breathe();
    void glowRage();
    void glowMagic();
    void showBurning(int32_t tick);

public:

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
    // Unit AI: the behaviours' view of the kinds above the combatant.
    // Placed at its team's spawn position when its team has a castle (units say).
    virtual bool spawnsAtTeamPosition() const { return false; }

    // --- Displacement immunity (SVModelDisplacement.cpp) ---------------------
    // Seconds left in which what would pull the combatant away (the black
    // hole) leaves it alone: from its construction, and after reappear.
    static constexpr float kDisplacementImmunityAtStart = 3.0f;
    static constexpr float kDisplacementImmunityAfterReappear = 10.0f;
    float displacementImmunity = kDisplacementImmunityAtStart;
    bool isDisplacementImmune() const { return displacementImmunity > 0.0f; }
    // The update's countdown by the frame's step (not below 0).
    void countDownDisplacementImmunity(float dt);
    // At least `seconds` from now (a shorter one left is raised).
    void grantDisplacementImmunity(float seconds);

    // --- The target filter (SVModelTargetFilter.cpp) -------------------------
    // The attackable enemies less those behind the opposing team's wall
    // (unless ignoresWalls), less target types 0 to 7 outside the extra
    // types, and, with none, less walls and gates for a melee fighter: live
    // not-equal filters, so the result follows its members.
    DataCollection* getTargetCandidates() override;
    // The battle team that is not the local one for a combatant of the local
    // team, else the local team; 0 when there is none. Alike on every device
    // of a two-team match.
    int32_t opposingTeam() const;

    virtual Vector3 getProjectileStartPoint(GameWeapon* weapon);
    virtual bool rollRangedMiss(GameWeapon* weapon);
    virtual void addDisarmedTime(float seconds);
    virtual void addSilencedTime(float seconds);
    virtual void addRunDisabledTime(float seconds);
    virtual void dodgeHit(GameWeapon* weapon, Game3DModel* attacker);
    virtual bool breaksGuard(GameWeapon* weapon);
    virtual void deflectHit(GameWeapon* weapon);
    virtual void blockReaction(GameWeapon* weapon, Game3DModel* attacker, bool pushBack);
    // SVModelBody.cpp.
    virtual void playBodyFall();
    // Each behaviour of the AI list, in list order (UnitAI.cpp).
    virtual void updateAIs();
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
    // Stamina, blocking, running and the dash: their own block below.
    // --- Skills (SVModelSkills.cpp, SVModelSkillTable.cpp, ----------------
    // SVModelSkillCleanUp.cpp). The table is keyed by id, so skills that
    // fire at one moment run in ascending id. Outcome rolls draw from the
    // synchronised stream in the table's order; orbs, sounds and glows draw
    // locally. A hook whose skill is not learned allocates nothing.
    // Stores the record under its id (replacing the entry), owns it while
    // ownsSkills, readies it, zeroes the counting skills' counters, adds its
    // stat buffs, makes its ability once and applies the learned-at-once skills.
    virtual void addSkill(SkillData* skill);
    // Null for an id not learned; adds no entry.
    virtual SkillData* getSkill(int32_t skillId) const;
    // applySkill, applySkillToWeapon and modifyValueBySkill are ICombatant's.
    virtual bool endSkill(int32_t skillId);
    // The bonus the skill bound to the weapon; true only for 650 and 656.
    virtual bool removeSkillFromWeapon(int32_t skillId, GameWeapon* weapon, float value);
    // Delayed-call target: readies the skill whose id is the event's type.
    virtual void readySkillAfterDelay(Event* event);
    // endSkill of 612, 718 and 668.
    virtual void endCharges();
    virtual void clearManaMarker();
    virtual void clearNatureMark();
    // Skill 676's counter back to 0.
    virtual void resetBerzerkCounter();
    // Binds (equip) or takes off the bonuses the learned skills give the
    // weapon by its item's type, its gunpowder and its heavy attack.
    virtual bool applyWeaponSkills(GameWeapon* weapon, bool equip);
    // The learned skill's ability (ability table by its ability id); null when none.
    GameWeapon* skillAbility(const SkillData& skill) const;
    // Set by a long enough run (612, 668, 718) and a block (602, 715); the
    // next hit uses them. Weak.
    TypedReference<SkillData> chargeReadySkill;
    TypedReference<SkillData> counterReadySkill;
    // What a skill holds on another combatant: the wisp of 734, the ally
    // 736 shields. By skill id, weakly.
    std::map<int32_t, TypedReference<Game3DModel>> skillTargets;
    // Set by the unit kinds and buildings; cleanUp fades the label and
    // stops the effect. Weak.
    TypedReference<WorldLabel> screenLabel;
    TypedReference<Effect> attachedEffect;
    // Build-cost discount by unit type (skill 657).
    std::map<int32_t, float> unitDiscounts;
    float unitDiscountFor(int32_t unitType) override;
    // Entering a battle (SVModelSpawn.cpp). Every hero hears of this fighter:
    // its own side's 629 and, unless it holds a wall, 733; the others' 635.
    void tellHeroesOfArrival();
    void faceOnSpawn();
    void placeNearPlayersHero();

private:
    // The ids addSkill stored (600 to 779), one bit each: the hooks of
    // skills not learned, most of them every frame, stop here without
    // walking the table. Ids outside the range go to the table.
    static constexpr int32_t kSkillBitsFirst = 600;
    static constexpr int32_t kSkillBitsCount = 192;
    uint64_t learnedSkillBits_[kSkillBitsCount / 64] = {};
    bool mayHaveSkill(int32_t skillId) const {
        const uint32_t i = uint32_t(skillId - kSkillBitsFirst);
        return i >= uint32_t(kSkillBitsCount) || (learnedSkillBits_[i / 64] >> (i % 64) & 1u) != 0;
    }
    // The entry of applySkill's table, for a learned and ready skill.
    bool runSkill(SkillData& skill, int32_t skillId, float value1, float value2);
    bool runChargingSkill(SkillData& skill, int32_t skillId, float value1);
    // The shared steps of the table.
    void addSkillAura(const std::string& name, const char* property, int32_t value, int32_t comparison, float range);
    void fireSkillAbility(SkillData& skill);
    void blastSkillAbility(SkillData& skill, float px, float py, float pz);
    void shout();
    void slowTheWorld(float scale, float seconds);
    bool rushEnemies(SkillData& skill, int32_t guard, bool stampede);
    void shieldWeakestAlly(SkillData& skill);
    void spawnWisp(SkillData& skill);
    // 681's strike, also one of 740's four.
    void strikeLightningAround(SkillData& skill);
    // applySkillToWeapon's table (SVModelSkillWeapons.cpp).
    bool runWeaponSkill(SkillData& skill, int32_t skillId, Object* other, GameWeapon* weapon, float c, float d,
                        float e);
    bool growFromBody(SkillData& skill, int32_t skillId, SVModel& dead);

public:
    // applyItemPerk, removeItemPerk and getEquippedItem are ICombatant's.
    bool needsQuiver() const override { return quiverCount > 0; }
    // The hero's body piece and head piece (set by the hero) at alpha 0.
    void setPiecesHidden(bool body, bool head) override;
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
    // Mana full; every ability's running effect ended, its pending calls
    // cancelled and its cooldown restarted.
    virtual void resetForNextBattle();
    // Clears the counter-ready skill and cancels its pending call.
    virtual void endCounterAttack();
    // Glow, looping sound, label, markers, attached effect, shields, named
    // effects and the skills' orbs, in that order.
    virtual void cleanUp();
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

    // --- Damage intake, healing and death (SVModelIntake.cpp) ---------------
    // Nothing here draws from the synchronised stream but the bleed point's
    // draws (the fighter's bleed, with or without a blood system). An
    // amount that is not finite is refused before the trace and checksum.
    // The intake's skill sources, each naming its skill (the record's type)
    // and its owner: the mana marker (635), the nature shield (736) and the
    // nature mark (705). Weak: a gone record or owner is skipped.
    TypedReference<SkillData> manaMarker;
    TypedReference<SkillData> natureShieldSource;
    TypedReference<SkillData> natureMark;
    // The strangling vines (727) that caught the combatant.
    TypedReference<SkillData> vinesSkill;
    // Set by the first heal (the one that fills a new combatant): later heals
    // above 10 flash.
    uint8_t healShown = 0;
    // Refusals, difficulty and New Game+ (for heroes of the New Game+ team
    // only), Rage, defence, the fighter's reductions and caps (read, never
    // created), skills, the minimum, then the trace line and the checksum
    // term trunc(amount x 100000) in 64 bits, death, bleeding, the number and
    // the skills on the health lost. armorPiercing is in percent.
    bool takeDamage(int32_t damageType, float amount, float armorPiercing) override;
    // Halved in the arena (mode 5) for teams players control; above 1 it
    // cures the stacking poisons ("slowPoison..."), above 10 it flashes.
    void heal(float amount) override;
    // Mana Save (never for a player of a network battle), the fighter's
    // death, the skills and the team contribution; then, on this device
    // only, the dead-enemy count, the "kills" counter and tutorial hints.
    void die() override;
    // The attacker's side of a landed hit, after the victim took it.
    void onWeaponHit(Game3DModel* victim, GameWeapon* weapon, float damage) override;
    void onKill(Game3DModel* victim) override;
    // applySkill with the two values the trigger passes (health before and
    // after, a damage type and amount); false while the skill is not learned.
    virtual bool applySkillWithValues(int32_t skillId, float value1, float value2);

    // --- The body, bleeding, the visual hit reaction and aggro ---------------
    // (SVModelBody.cpp). Only the hit point's three draws touch the
    // synchronised stream, and they are made whether or not this device
    // draws blood; reactions, dust and blood draw locally.
    // The light a wisp (type 1096) bleeds; 0xRRGGBB.
    int32_t glowColor = 0;
    // The lightning block that caught the combatant while it was thrown,
    // weakly: it strikes when the throw ends (resolveThrowHit).
    TypedReference<SkillData> pendingLightning;
    // Heroes' sapling and regrowth first; then a building sinks by its
    // bounds' height behind its collapse dust, the exploding kinds blow up
    // and go at the frame's end, and the others sink as fighters do.
    void sinkIntoGround() override;
    // The fighter's bleeding with the game's blood: a wisp bleeds light,
    // full effects add the extra blood.
    void bleed(int32_t damageType) override;
    // The visual reaction: flashes along the swing, glow, streaks and
    // sparks toward the viewer, and dust blown along the blow.
    void showHitSpark(GameWeapon* weapon) override;
    // The fighter's aggro, refused first by the combatant's target types
    // and its AI of type 16's reach.
    bool aggro(Game3DModel* attacker, bool force, bool retaliate) override;
    // recoveryTime -1 is 0.83 s.
    float knockdown(float px, float py, float pz, float distance, float minSlideTime, float recoveryTime) override;
    // The end of a knockback, and of a knockdown or fall: the pending
    // lightning strikes.
    void onKnockbackEnd() override;
    void onFallen() override;
    virtual void resolveThrowHit();
    // Switching off also removes the "madDoc" shield.
    void setInvulnerable(bool on, bool hideFromTargeting, float seconds) override;
    // The walk keeps its locomotion speed factors under the new scale.
    void setTimeScale(float scale) override;
    // An empty name during the knockdown or death animation: 0.17 s short
    // of its end, when the body reaches the ground.
    float getAnimationDuration(const std::string& name) const override;
    void aggro(Game3DModel* target, int32_t force, int32_t retarget) override {
        aggro(target, force != 0, retarget != 0);
    }

    // --- The stat block on the fighter, and the overhead bars ---------------
    // (SVModelStats.cpp). Every frame; each write waits for a change, so a
    // steady frame writes nothing. Neither draws from a random stream.
    // The scale last applied; -1 until spawn set-up applies unitScale, the
    // target. A change of the target grows or shrinks the body to it.
    float appliedScale = -1.0f;
    // The bar in team colour, weakly (none until a kind makes one); a bar
    // colour below 0 is no tint of its own yet.
    TypedReference<ProgressBar> teamBar;
    // The local team's bars are marked friendly (the bars' int "friendly").
    uint8_t showsTeamColours = 0;
    // Weight, rotation, speed (0 for buildings), the four pools with their
    // trace lines, the once-a-second priorities, the scale and the damage
    // reductions by kind (8 melee, 9 ranged, 10 explosive).
    void syncStatProperties() override;
    // The bar, the bar in team colour, and the overhead display shown near
    // the controlled hero while damaged (buildings always), fading 0.25 s.
    void updateHealthBar() override;

    // --- Locomotion and animation states (SVModelLocomotion.cpp) ----------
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
    // The looping bone track's time at the last footstep check, to see it wrap.
    float cycleElapsed_ = 0.0f;

public:
    // --- Race bodies and equipping (SVModelRaceBody.cpp, SVModelEquipping.cpp)
    // Worn items hang their parts on the body (the parts table is the
    // fighter's namedAttachments, by location), count their flags, switch
    // the race body to its ranged form, and bring their weapons, skills and
    // perks. Nothing here draws from either random stream.
    // Wear counters besides quiverCount, twoHandedCount and mountedCount.
    int32_t helmetCount = 0;
    int32_t bodyCoverCount = 0;
    // Set once a weapon or left-hand item has been put on (hasShield is the
    // left-hand flag).
    uint8_t equippedFlag = 0;
    // On the "back" bone while an item needs it; weakly.
    TypedReference<Model> quiver;
    // Set by the hero: hidden while a helmet or a body cover is worn.
    TypedReference<DisplayObject> headPiece;
    TypedReference<DisplayObject> bodyPiece;
    // The first weapon of the hand item put on last; weakly.
    TypedReference<GameWeapon> equipmentWeapon;
    // Perks' effects by weapon type id (perk 22 adds to unitDiscounts); an
    // entry that falls to 0 or below is erased.
    std::map<int32_t, float> weaponProficiency;
    // Then counts the body's "dirt" feet and dresses the worn armour part in
    // the new body, its cape matching a ranged or plain body.
    void loadBody(const std::string& fileName, int32_t variant) override;
    // The wearer's own: the parts come from the items (onEquip), not the
    // fighter's look.
    bool equip(IEquippable* item) override;
    bool unequip(IEquippable* item) override;
    void onEquip(Object* item) override;
    void onUnequip(Object* item) override;
    // Stat changes named by the perk's id text; perks 8, 22 and 25 also
    // keep their value in the lists above.
    void applyItemPerk(Object* perk) override;
    void removeItemPerk(Object* perk) override;
    float weaponTypeDamageBonus(int32_t weaponTypeId) const override;

private:
    // The body's "dirt" feet: "dirt1", "dirt2" ... as long as they follow on.
    int32_t countFeet();
    // The ranged (or, with ranged false, the plain) race body of a body
    // file; null for a body that has no other form.
    static const char* rangedBodyFor(const std::string& bodyFile, bool ranged);
    // The quiver's file for the race, and the "quiverHide" parts of the
    // worn items shown or hidden.
    const char* quiverFileName() const;
    void showQuiverHiddenParts(bool shown);
    void keepQuiverSize();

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
    // The item at the location when it was last equipped on this unit id.
    Object* getEquippedItem(const std::string& slot) const override;
    bool offhandReadied() const override { return false; }
    const std::map<int32_t, TypedReference<GameWeapon>>& abilities() const override { return abilityTable; }
    // applySkillWithValues (id, 0, 0).
    bool applySkill(int32_t skillId) override;
    bool applySkillToWeapon(int32_t skillId, Object* other, GameWeapon* weapon) override {
        return applySkillToWeapon(skillId, other, weapon, 0.0f, 0.0f, 0.0f);
    }
    // The skill on another combatant or a weapon (either may be null), with
    // the trigger's three values; false while the skill is not learned.
    // Readiness is not asked.
    virtual bool applySkillToWeapon(int32_t skillId, Object* other, GameWeapon* weapon, float c, float d, float e);
    // The context is the caller's whole number (an ability class, a weapon
    // type, a weapon's "minDamage").
    float modifyValueBySkill(int32_t skillId, float value, int32_t context) override;
    // A hand weapon; strict: also an ability with a cost and a name;
    // otherwise also a weapon of the primary's or the secondary's item.
    bool isOwnWeapon(GameWeapon* weapon, bool strict) const override;
    // consumeStamina and makeDashDust: the stamina block below.
    bool hasAnimation(const std::string& name) const override { return hasAnimationNamed(name); }
    float animationDuration(const std::string& name) const override;
    bool playAnimation(const std::string& name, float start, float speed) override;
    void queueAnimation(const std::string& name, float speed) override;
    void setAttackVoiceChance(float chance) override { attackShoutChance = chance; }
    void setHeavyAttackVoiceChance(float chance) override { heavyAttackShoutChance = chance; }
    // applySkillWithValues (id, value, 0).
    bool applySkillWithValue(int32_t skillId, float value) override;
    bool applySkillToWeaponWithValues(int32_t skillId, GameWeapon* weapon, float value1, float value2) override {
        return applySkillToWeapon(skillId, nullptr, weapon, value1, value2, 0.0f);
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

    // --- What the team's techs read and change (SVModelTechs.cpp) ------------
    // While above 0 the combatant's hits deal magic damage.
    int32_t magicDamageGrants = 0;
    void addMagicDamageGrant() { ++magicDamageGrants; }
    // The veteran roll a joining dwarf takes once: -1 not taken, 0 lost, 1 won.
    int8_t veteranRoll = -1;
    // Held in the weapon list (which owns it) and by its id in abilityTable;
    // an id already there keeps its first ability and the new one is destroyed.
    void addAbility(GameWeapon* ability);
    // The unit kind: the record's id.
    int32_t unitKind() const { return typeId; }
    // The primary weapon shoots nothing / shoots.
    bool hasMeleeWeapon() const;
    bool hasRangedWeapon() const;
    // The primary weapon's shot time factor (its "projectileSpeed", which
    // the lobbed shot's flight time is multiplied by); 0 without a weapon.
    float projectileFlightTime() const;
    void addProjectileFlightTime(float seconds);

protected:
    // Only the unit, hero and building kinds make combatants.
    // A preview combatant is a preview fighter (no unit number, in no
    // battle collection).
    SVModel(const std::string& bodyFileName = {}, int32_t variant = 0, bool preview = false);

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

    // The stat copy's steps (SVModelStats.cpp), and what the overhead bars
    // were last written from: bars whose inputs stayed (floats bit for bit)
    // are not written again.
    void syncPriorities();
    void syncScale();
    void syncDamageReductions();
    struct OverheadShown {
        float hp, maxHp, x, y, z;
        const void* bar = nullptr;
        const void* teamBar = nullptr;
        const void* placed = nullptr;
        int8_t friendly = -1;
        // The display held, and it as a display object.
        const ReferenceObject* held = nullptr;
        DisplayObject* holder = nullptr;
    };
    OverheadShown overheadShown_{};
    // The reductions by kind last written (amount and percent of 8, 9, 10).
    float reductionsWritten_[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace keld
