#pragma once
// The generic 3D fighter: a skinned, animated model that takes part in a
// battle, on the behaviour, level, health, stat and equipment mix-ins. It
// adds identity and ownership (unit number, player, owner, team),
// targetability and invulnerability, the movement component, and the
// fields and operations every combatant's behaviour groups build on.
//
// Unit numbers come from a process-wide counter (100 first), reset by the
// battle world; look-ups by number skip fighters already released, so a
// dying fighter never shadows a new one with the same number.
//
// Names kept apart from the bases: ownInvulnerableCount (the invulnerable
// flag is IDestructable's), the one-shot queue (playOneShot ...) beside
// Model's own frame playback.

#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/FrameClock.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/equipment/EquipStats.h"
#include "framework/fighters/StateSnapshot.h"
#include "framework/health/Destructable.h"
#include "framework/stats/Levelable.h"
#include "framework/weapons/WeaponHolder.h"

namespace keld {

class DataCollection;
class DisplayObject;
class Effect;
class Game3DMovement;
class IFighterProjectile;
class GameWeapon;
class Game3DAura;
class FighterTable;
class HealthIncrement;
class Layout;
class ProgressBar;
class SingleParticleEffects;
class TextField;
class Sound;
struct Particle;
class ParticleSystem;

using Game3DModelBase = EquipStats<Destructable<Levelable<GameBehavior<Model>>>>;

class Game3DModel : public Game3DModelBase, public IWeaponHolder {
public:
    static constexpr int32_t NO_TEAM = -1000;
    static constexpr int32_t HIT = 39280;
    static constexpr int32_t ATTACK_EFFECT = 39281;
    static constexpr int32_t ATTACK_ENDED = 39282;
    static constexpr int32_t WEAPON_CHANGED = 39283;

    // Orders.
    static constexpr int32_t ORDER_NONE = 100;
    static constexpr int32_t ORDER_MOVE_TO = 101;
    static constexpr int32_t ORDER_MOVE_ALONG_PATH = 102;
    static constexpr int32_t ORDER_PROTECT = 103;
    static constexpr int32_t ORDER_ATTACK_MOVE = 104;
    static constexpr int32_t ORDER_MOVE_TO_POINT = 105;
    static constexpr int32_t ORDER_HOLD_POSITION = 106;
    // Action states.
    static constexpr int32_t ACTION_HIT_REACTION = 100;
    static constexpr int32_t ACTION_KNOCKED_BACK = 101;
    static constexpr int32_t ACTION_KNOCKED_DOWN = 102;
    static constexpr int32_t ACTION_GETTING_UP = 103;
    static constexpr int32_t ACTION_PROTECTING = 104;
    static constexpr int32_t ACTION_NORMAL = 105;

    static constexpr int32_t kFirstUnitNumber = 100;

    // A preview fighter (a dress model, a window's viewer) takes no unit
    // number and never joins the battle's collections, so making one during a
    // match shifts nothing that peers number or walk.
    explicit Game3DModel(const std::string& bodyFileName = {}, int32_t variant = 0, bool preview = false);
    ~Game3DModel() override;

    // Every live fighter in join order; the sub-collections follow
    // "occupySpace" (not 0; 4 = walls). Made by the first fighter.
    static DataCollection* models;
    static DataCollection* spaceOccupiers;
    static DataCollection* wallOccupiers;
    // The battle world's reset: the next fighter is number 100 again.
    static void resetUnitNumbers();
    static int32_t nextUnitNumber();
    // The live fighter with that number; released ones are skipped.
    static Game3DModel* findByUnitNumber(int32_t number);

    // --- Presentation: the battle world's shared systems (null without
    // one) and the floating numbers' text style (empty at start) ---
    static ParticleSystem* sharedShadowSystem;
    static Effect* sharedBloodEffects;
    static SingleParticleEffects* sharedSparkEffects;
    static std::string floatingTextStyle;

    struct ShadowOffset {
        float x = 0.0f;
        float z = 0.0f;
    };
    // A spot around this fighter held by a fighter that approaches it.
    struct ApproachReservation {
        float radius = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        Reference claimant;
    };
    struct OneShot {
        std::string name;
        bool pickVariant = false;
        float speed = 1.0f;
    };

    // --- Own fields, in order -------------------------------------------
    int32_t protectPlacementTries = 0;
    int32_t groundQueryZone = -1;
    void* groundQueryHint = nullptr;
    float shadowLift = 0.0f;
    float protectAggroRange = 0.0f;
    float protectChaseRange = 0.0f;
    // Period of the stars over a stunned fighter.
    Timeout stunEffectTimer;
    uint8_t airborne = 0;
    uint8_t stunShown = 1;
    uint8_t probingApproach = 0;
    uint8_t playingQueuedAnimation = 0;
    int32_t updateCount = 0;
    int32_t bleedCooldownFrames = 0;
    int32_t moving = 0;
    int32_t movementAggro = 0;
    int32_t rootingAttackCount = 0;
    int32_t pendingTeam = NO_TEAM;
    float lifeTime = 0.0f;
    float verticalSpeed = 0.0f;
    float hitRecoveryTime = 0.0f;
    float lastGroundHeight = 0.0f;
    uint8_t replayingAimedAttack = 0;
    // Oldest first; an entry reads null once its weapon is gone.
    std::vector<TypedReference<GameWeapon>> pendingAimedAttacks;
    float digTime = -1.0f;
    float digStartHeight = 0.0f;
    float previousPosition[3] = {0.0f, 0.0f, 0.0f};
    float protectOffset[3] = {0.0f, 0.0f, 0.0f};
    // Tracked: reads null once the fighter dies.
    Game3DModel* target = nullptr;
    DataCollection* orderCandidates = nullptr;
    GameWeapon* selectedWeapon = nullptr;
    // The shared blob-shadow system the shadow particles come from.
    ParticleSystem* shadowSystem = nullptr;
    std::vector<ApproachReservation> approachReservations;
    std::vector<OneShot> oneShotQueue;
    std::vector<Particle*> shadowBlobs;
    std::vector<ShadowOffset> shadowOffsets;
    std::vector<ShadowOffset> walkShadowOffsets;
    int32_t animationState = 0;
    float health = 0.0f;
    float healthRegen = 0.0f;
    float mana = 0.0f;
    float weight = 0.0f;
    float weaponRange = 0.0f;
    float weaponForce = 0.0f;
    float weaponDamage = 0.0f;
    float weaponArmorPiercing = 0.0f;
    float chargeChance = 0.0f;
    float chargeSpeedMultiplier = 1.0f;
    float speed = 1.0f;
    // Flags block.
    uint8_t syncStatsEachUpdate = 1;
    uint8_t followGround = 1;
    uint8_t dashing = 0;
    uint8_t armed = 0;
    uint8_t hiddenFromRadar = 0;
    uint8_t animateDeath = 1;
    uint8_t lastAttackHit = 1;
    uint8_t removeAfterDeath = 1;
    uint8_t showDamageNumbers = 1;
    uint8_t stateAnimationActive = 0;
    uint8_t showShadow = 1;
    uint8_t keepBlobShadows = 0;
    uint8_t retaliate = 1;
    uint8_t faceTargetWhileStunned = 0;
    uint8_t moveDuringHitReaction = 0;
    uint8_t hitAnimationWhileMoving = 1;
    uint8_t interruptOutOfRange = 0;
    uint8_t keepWalkAnimationRunning = 0;
    uint8_t stunKeepsPath = 1;
    uint8_t cacheGroundQuery = 1;
    uint8_t canBeKnockedBack = 1;
    uint8_t slowAffectsAnimation = 1;
    uint8_t pushableByAllies = 0;
    uint8_t pushesCrowd = 0;
    uint8_t playerControlled = 0;
    uint8_t dashReady = 1;
    uint8_t showHealthBar = 0;
    uint8_t immuneToDamageOverTime = 0;
    uint8_t canGiveWay = 1;
    uint8_t strikeTargetOnly = 0;
    uint8_t retryHitWithWiderReach = 1;
    // The spawn's pause and pop-in; a fighter that makes its own entrance
    // (or none) clears it before its spawn.
    uint8_t spawnEntrance = 1;
    int32_t invisibilityCount = 0;
    int32_t unitNumber = 0;
    int32_t playerNumber = 0;
    int32_t playerOwner = 0;
    int32_t attackCount = 0;
    int32_t actionState = ACTION_NORMAL;
    int32_t team = NO_TEAM;
    int32_t targetable = 1;
    int32_t order = ORDER_NONE;
    int32_t weaponChoiceMode = 3;
    int32_t occupySpace = 0;
    int32_t radarColor = -1;
    uint32_t healNumberColor = 0x88FF88;
    uint32_t damageNumberColor = 0xFFFFFF;
    int32_t ownInvulnerableCount = 0;
    int32_t hittable = 1;
    int32_t skillPoints = 0;
    int32_t skillPointsPerLevel = 1;
    int32_t holdCount = 0;
    float mp = 0.0f;
    float maxMp = 0.0f;
    float manaRegen = 0.0f;
    float hitAnimationChance = 1.0f;
    float attackSoundChance = 1.0f;
    float hitSoundChance = 1.0f;
    float deathSoundChance = 1.0f;
    float ambientSoundInterval = 0.0f;
    float knockdownForce = 110.0f;
    float radius = 0.0f;
    float flyHeight = 0.0f;
    float shadowSize = -1.0f;
    float groundHeight = 0.0f;
    float shadowHeight = 1.0f;
    float sinkDepth = 60.0f;
    float knockbackTimePerForce = 0.0025f;
    float knockbackLaunchFactor = 0.0f;
    float maxApproachStep = 0.0f;
    float groundProbeHeight = 1000.0f;
    float orderRadius = 0.0f;
    float dashDistance = 130.0f;
    float dashCooldown = 2.0f;
    float animationSpeed = 1.0f;
    float protectDistance = 0.0f;
    float protectMaxDistance = 0.0f;
    float pushRange = -1.0f;
    float hitRecoveryExtra = 0.0f;
    float stunStarsHeight = 2.5f;
    float stunStarsScale = 1.0f;
    float damageNumberOffset[3] = {0.0f, 0.0f, 0.0f};
    float lastMoveInput[2] = {0.0f, 0.0f};
    float centerOffset[3] = {0.0f, 0.0f, 0.0f};
    float hitEffectPoint[3] = {0.0f, 0.0f, 0.0f};
    float currentPosition[3] = {0.0f, 0.0f, 0.0f};
    float lastGroundQueryPosition[3] = {0.0f, 0.0f, 0.0f};
    std::vector<GameWeapon*> weapons;
    std::vector<GameWeapon*> extraWeapons;
    float experienceValue = 0.0f;
    // Paid to the killer's team on death.
    GameCurrencyAmount loot;
    float bleedColor[3] = {154.0f, 33.0f, 15.0f};
    float bleedSize = 18.0f;
    float bleedAmount = 1.0f;
    float bleedParticleCount = 12.0f;
    float bleedInterval = 0.1f;
    float stunTime = 0.0f;
    float slowTime = 0.0f;
    float slowFactor = 1.0f;
    Reference healthBarHolder;
    ProgressBar* healthBar = nullptr;
    Reference floatingLabel;
    std::map<std::string, int32_t> auraCounts;
    std::map<std::string, int32_t> auraStackLimits;
    // Owned.
    std::map<std::string, Game3DAura*> auras;
    std::string muzzleDummyName = "shoot";
    std::string idleAnimationName = "idle";
    std::string idleExitAnimationName;
    std::string walkAnimationName = "walk";
    std::string idleEnterAnimationName;
    std::string knockbackAnimationName = "knockback";
    std::string knockdownAnimationName = "knockdown";
    std::string getupAnimationName = "getup";
    std::string hitAnimationName = "hit";
    std::string deathAnimationName = "death";
    std::string dashAnimationName = "dash";
    std::string digAnimationName = "dig";
    std::string stunAnimationName = "stun";
    std::string idleToStunAnimationName = "idle_to_stun";
    std::string stunToIdleAnimationName = "stun_to_idle";
    std::string turnAnimationName = "strafe";
    std::string strafeAnimationName = "strafe";
    std::string strafeOtherAnimationName;
    std::string legsWalkAnimationName = "walk";
    std::string legsWalkRightAnimationName = "walk_right";
    std::vector<std::string> hitSounds;
    std::vector<std::string> deathSounds;
    std::vector<std::string> randomSounds;
    std::vector<std::string> ambientSounds;
    std::vector<std::string> attackSounds;
    std::vector<std::string> dashSounds;
    Model* lowerBody = nullptr;
    // The ring effect under the fighter.
    Reference auraEffect;
    // Null once the attacker is gone; a weak handle, so a fight's changing
    // attackers cost no allocation.
    TypedReference<Game3DModel> lastAttacker;
    // Tracked.
    Game3DModel* pushedModel = nullptr;
    // Owned; deleted at once with the fighter.
    Game3DMovement* movement = nullptr;
    GameWeapon* currentWeapon = nullptr;
    GameWeapon* attackingWeapon = nullptr;
    GameWeapon* chargeWeapon = nullptr;
    std::vector<Model*> parts;
    // Kept by the weapons; the fighter only makes and frees the map.
    std::map<int32_t, GameWeapon*> activeSkillsById;
    std::map<std::string, Model*> namedAttachments;
    std::vector<Game3DModel*> hitModels;
    // State records waiting for their turn, by turn.
    std::map<int32_t, StateSnapshot> queuedSnapshots;

    // --- Inherited operations -------------------------------------------
    // Interrupts a running attack, leaves the display tree, then releases.
    void destroy(bool deferred = false) override;

    // --- The per-frame update, time scale and pause ---------------------
    // One frame in a fixed order; the step is the frame step times the time
    // scale. Kept records of executed turns go whatever path it takes.
    void update() override;
    // Also the movement, the weapons and the heal- and damage-over-time records.
    void setTimeScale(float scale) override;
    // Also the lower body's playback and the animations named after the id.
    void pause() override;
    void resume() override;

    // --- Own operations, in slot order ----------------------------------
    // Later groups (attack, orders, body, weapons, auras, shadows, height,
    // hits, death, animation) fill the empty ones; each answers false, 0 or
    // null until then.
    // False without a shared shadow system.
    virtual bool addShadowBlob();
    virtual void updateShadowBlobs();
    virtual void setMoving(int32_t value);
    virtual void setMovementAggro(int32_t value);
    // The order candidates in collection order (empty without them).
    virtual std::vector<Game3DModel*> getTargetCandidateList();
    virtual void updateTargetFromMovement();
    // Picks currentWeapon for the target by weaponChoiceMode; true when a
    // weapon fits now (and is the running attack's, while one runs).
    virtual bool selectWeaponForTarget();
    virtual void onAttackStarted(GameWeapon* weapon);
    virtual void clearShadowBlobs();
    virtual void onSpawn();
    virtual void setTeam(int32_t newTeam);
    virtual void setTeamDelayed(int32_t newTeam, float seconds);
    virtual void applyPendingTeam();
    virtual void setPlayerNumber(int32_t number);
    virtual void setPlayerOwner(int32_t owner);
    virtual void setTargetable(int32_t value);
    virtual void setOccupySpace(int32_t value);
    virtual void setInvulnerable(bool on, bool hideFromTargeting, float seconds);
    virtual void toggleInvulnerable();
    // A body with a "legs" mesh group gets a lower body showing only them
    // (the first time); the playing animation is kept when the new body has it.
    virtual void loadBody(const std::string& fileName, int32_t variant);
    virtual Vector3 getCenterPosition() const;
    // The ring under the fighter, made on first use through fighterEffects().
    virtual Effect* getAuraEffect();
    virtual bool hasAuraEffectLayer(const std::string& name);
    // Removed parts (and a replaced lower body) are released.
    virtual Model* setLowerBody(const std::string& fileName);
    virtual Model* addPart(const std::string& fileName, bool listed);
    virtual Model* addPartObject(Model* part, bool listed);
    virtual Model* attachToBone(const std::string& fileName, const std::string& boneName, bool listed);
    virtual Model* attachObjectToBone(Model* part, const std::string& boneName, bool listed);
    virtual Model* getNamedAttachment(const std::string& slotName) const;
    virtual void removePartsByName(const std::string& fileName);
    virtual void syncPartsAnimation();
    virtual void removeAllParts();
    // Sounds draw on the local stream only.
    virtual void playRandomSound(bool positional);
    virtual void startAmbientSounds(float interval);
    virtual void playAmbientSound();
    virtual void stopAmbientSounds();
    virtual Sound* playHitSound();
    virtual void setMovement(Game3DMovement* newMovement);
    virtual void removeMovement();
    // Links the fighter's weapon stats into the weapon ("ownerStat").
    virtual void applyWeaponStats(GameWeapon* weapon);
    virtual void addWeapon(GameWeapon* weapon, bool applyStats);
    virtual void addExtraWeapon(GameWeapon* weapon, bool applyStats);
    virtual void addChargeWeapon(GameWeapon* weapon, bool applyStats, float range, float desiredRange,
                                 float maxRange);
    // The caller owns the weapon again; removing the charge weapon clears
    // chargeWeapon.
    virtual void removeWeapon(GameWeapon* weapon);
    // A held weapon is being freed: it leaves every list, an attack with it
    // ends and another weapon is selected (removeWeapon).
    void onHeldWeaponFreed(GameWeapon* weapon) override;
    // An unknown id (a peer's action) changes nothing.
    virtual bool selectWeaponById(int32_t id);
    virtual void selectWeapon(GameWeapon* weapon, bool notify);
    virtual GameWeapon* findWeaponById(int32_t id, bool includeExtra) const;
    // The charge weapon is used on one synchronised chance draw.
    virtual bool useWeapon();
    // --- The attack's stages (called by the weapon) ----------------------
    virtual void interruptAttack(bool keepOtherWeapons);
    virtual void startAttackDelay(GameWeapon* weapon);
    virtual void startAttack(GameWeapon* weapon);
    virtual void attackEffect(GameWeapon* weapon);
    virtual void finishAttack(GameWeapon* weapon);
    // The oldest pending aimed attack with this camera pose; a pose that is
    // not finite, or an entry whose weapon is gone, hits nothing.
    virtual void replayAimedAttack(float x, float y, float z, float pitch, float yaw);
    // True when anything was hit (false also when queued as aimed).
    virtual bool hitTest(GameWeapon* weapon);
    // The last projectile made, or null (none made, queued as aimed, or no
    // projectile factory).
    virtual IFighterProjectile* fireProjectile(GameWeapon* weapon);
    virtual Game3DModel* getTarget() const { return target; }
    virtual float getTargetPriority(Game3DModel* candidate) { return 0.0f; }
    virtual int32_t getAttackBonusAgainst(Game3DModel* candidate, int32_t count) { return 0; }
    // Listener on the target's "dead", "team" and "targetable".
    virtual void onTargetChanged(int32_t value);
    virtual void setTarget(Game3DModel* model);
    virtual void setLastAttacker(Game3DModel* model);
    // Switches to the candidate inside the movement's window when its choice
    // rule prefers it (or forced); none drops the target. False when it ended
    // early (nothing changed).
    virtual bool aggro(Game3DModel* attacker, bool force, bool retaliate);
    virtual void clearOrder();
    virtual void holdPosition(float radius);
    virtual void moveAlongPath(const std::vector<Vector3>& route, float aggroRange, float chaseRange,
                               float waitSeconds);
    virtual void moveTo(const std::vector<Vector3>& route, float aggroRange, float chaseRange, float waitSeconds);
    virtual void attackMove(float aggroRange, float chaseRange, float radius);
    // Numbers that are not finite are refused (nothing changes).
    virtual void protect(Game3DModel* protectedModel, float aggroRange, float chaseRange, float distance,
                         float maxDistance);
    virtual void moveToPoint(float px, float py, float pz, float aggroRange, float chaseRange);
    virtual void setDropAggro(bool on);
    virtual bool hasOrder() const { return order >= ORDER_MOVE_TO && order <= ORDER_MOVE_TO_POINT; }
    // The "protecting" fighter, or null.
    virtual Game3DModel* getProtected() const;
    // Live filtered views of models (shared, owned by it); allies include
    // the fighter itself; a fighter of NO_TEAM has neither allies nor enemies.
    virtual DataCollection* getAllies();
    virtual DataCollection* getEnemies();
    virtual DataCollection* getAttackableEnemies();
    virtual DataCollection* getTargetCandidates();
    // The movement's approach and minimum distances for the weapon in use.
    virtual void updateMovementRanges(Game3DModel* forTarget);
    virtual void refreshOrder();
    // A stick step: swept against walls, sliding round obstacles (3) and
    // pushing pushable fighters (2); false when not taken or not finite.
    virtual bool moveByInput(bool sweep, float dx, float dy, float dz);
    virtual void onPushModel(Game3DModel* pushed) {}
    // Members strictly nearer than range, measured on the ground.
    virtual int32_t countEnemiesInRange(float range);
    virtual int32_t countConeStrikeEnemiesInRange(float range);
    virtual int32_t countProjectileEnemiesInRange(float range);
    virtual int32_t countAlliesInRange(float range);
    virtual int32_t countModelsInRange(DataCollection* collection, float range);
    // --- Auras (the emitter's side) ---
    virtual bool hasAura(const std::string& name) const;
    // Replaces an aura of the same name (its models leave it first);
    // duration 0 or less never runs out.
    virtual void addAura(const std::string& name, bool friendly, DataCollection* candidates, bool affectsEmitter,
                         float auraRadius, float duration);
    // Every model inside leaves it, then it is deleted.
    virtual void removeAura(const std::string& name);
    // Kind 1 multiplies, else adds. Models already inside do not get it.
    virtual void addAuraModification(const std::string& name, int32_t kind, const std::string& statName,
                                     float value);
    // Hostile auras only; the aura owns the weapon. An interval whose frame
    // count is 0 (below one frame, but not 0) makes no periodic hits.
    virtual void setAuraWeapon(const std::string& name, GameWeapon* weapon, float interval);
    virtual void hideShadowBlobs();
    // Halts the movement (the lock frees it again), keeps or ends the path,
    // interrupts the attack; a longer stun extends, 0 clears the time.
    virtual void stun(float seconds, bool shown);
    virtual void endStun();
    virtual bool isStunned() const { return stunTime > 0.0f; }
    virtual bool isVisiblyStunned() const { return isStunned() && stunShown != 0; }
    // The weapon's poison (amounts times strength, ticks of 1 s) and its
    // poison slow; the record added, or null.
    virtual HealthIncrement* applyWeaponPoisonAndSlow(GameWeapon* weapon, float strength);
    // Amounts are made negative (damage); the record ticks in the fighter's
    // time and hurts with the damage kind. Null when immune.
    virtual HealthIncrement* addDamageOverTime(const std::string& name, int32_t damageKind, float duration,
                                               float minAmount, float maxAmount, float interval,
                                               Game3DModel* attacker);
    // An empty name matches any record.
    virtual bool hasDamageOverTime(const std::string& name) const;
    virtual float damageOverTimeLeft(const std::string& name) const;
    // Speed group and, for a state animation, its playback speed follow the
    // factor.
    virtual void slow(float seconds, float factor);
    virtual void endSlow();
    virtual void holdFor(float seconds);
    virtual void releaseHold();
    virtual bool isMovingOrDashing() const { return moving != 0 || dashing != 0; }
    virtual bool isSlowed() const { return slowTime > 0.0f && slowFactor < 1.0f; }
    virtual bool isAttacking() const { return attackCount > 0; }
    virtual bool isActiveInWorld() const { return parent != nullptr && !isReleased(); }
    // Unit step since previousPosition; zero when the fighter stood still.
    virtual Vector3 getMoveDirection() const;
    // A ring offset (synchronised stream) corrected onto walkable ground; outer
    // -1 is the radius when inner exceeds it, else 0.
    virtual Vector3 randomPointAround(float inner, float outer);
    // Ground distance less both radii, never below 0.
    virtual float gapTo(Game3DModel* other) const;
    // On the ground: x and z only.
    virtual float distanceToPoint(float px, float py, float pz) const {
        return std::sqrt(distanceSquaredToPoint(px, py, pz));
    }
    virtual float gapSquaredTo(Game3DModel* other) const;
    virtual float distanceSquaredToPoint(float px, float py, float pz) const {
        return (x - px) * (x - px) + (z - pz) * (z - pz);
    }
    // findApproachDirection without reserving; true when a spot is free.
    virtual bool canApproach(Game3DModel* approacher, float px, float py, float pz, float distance);
    // Called on the fighter approached: the offset from it where the
    // approacher should stand, reserved unless probingApproach; zero when
    // no spot is free (only for strict approachers) or the distance is 0.
    virtual Vector3 findApproachDirection(Game3DModel* approacher, float px, float py, float pz, float distance);
    // The first reservation at that offset (within 0.0001).
    virtual void releaseApproachPoint(float px, float pz);
    // The first reservation the holder has.
    virtual void releaseApproachPointsOf(Game3DModel* holder);
    // A strict approacher steps aside for a nearer enemy; not again for 3 s.
    virtual void giveWay();
    virtual void allowGiveWay();
    // --- Lockstep state: records and the state line ---
    virtual StateSnapshot getStateSnapshot();
    // Applies the record now, or keeps it for its turn when that is still to
    // execute; refused beyond twice maxTurnsAhead past the open turn, or
    // with a float that is not finite.
    virtual void applyStateSnapshot(const StateSnapshot& record, int32_t turn);
    // Forgets kept records whose turn has executed: they are never applied late.
    virtual void dropStaleSnapshots();
    // The state line and its checksum values; nothing before turn 31.
    virtual void logState();
    // Movement speed, "maxHp" and "maxMp" follow their stats.
    virtual void syncStatProperties();
    virtual void updateLowerBody();
    // --- Auras: one pass over this fighter's auras in name order (enter,
    // stay with weapon hits, leave), then those run out are deleted ---
    virtual void updateAuras();
    virtual void showStunEffect();
    virtual void updateHealthBar();
    // --- Auras (the affected model's side, and look-ups) ---
    virtual Game3DAura* getAura(const std::string& name);
    virtual int32_t getAuraCount(const std::string& name) const;
    virtual bool canReceiveAura(Game3DModel* emitter, const std::string& name) { return true; }
    virtual void onAuraEnter(Game3DModel* emitter, const std::string& name) {}
    virtual void onAuraLeave(Game3DModel* emitter, const std::string& name) {}
    // Called on the attacker after its hit landed; damage = the hp taken.
    virtual void onWeaponHit(Game3DModel* victim, GameWeapon* weapon, float damage) {}
    // The killer gains the victim's experienceValue.
    virtual void onKill(Game3DModel* victim);
    // hitModels = what the weapon's strike in front of the fighter takes;
    // candidates default to orderCandidates, else the attackable enemies.
    virtual void findTargetsInCone(GameWeapon* weapon, DataCollection* candidates);
    // A candidate near enough that the cone search passes over before its
    // reach and cone tests and its hit-chance roll (none by default).
    virtual bool skipsConeCandidate(const Game3DModel& candidate) const { return false; }
    // Hits every model of hitModels (searching first when asked); true when
    // anything was hit.
    virtual bool hitTargetsInCone(GameWeapon* weapon, DataCollection* candidates, bool search);
    // Gravity while airborne, else the ground under the fighter (a cached ray
    // test of the battle's ground model, none while it stands still).
    virtual void updateHeight();
    // Halts or frees the movement by the fighter's state (stun, holds,
    // rooting attacks, reloading, dash, action state).
    virtual void updateMovementLock();
    virtual void onStartMoving() {}
    virtual void onStopMoving() {}
    virtual bool canDash();
    virtual bool refreshCanMove();
    // No live space occupier nearer the point than both its reach and its
    // distance to this fighter; the blocker goes to pushedModel.
    virtual bool isSpaceFree(float px, float py, float pz, bool wallsOnly);
    // "mp" held to 0 .. "maxMp"; nothing when dead or 0.
    virtual void addMana(float amount);
    // The duration used, 0 when no dash started (not ready, bad input, or
    // the corrected end lies behind the fighter). Distance 0 = dashDistance;
    // a zero direction = forward.
    virtual float dash(float dx, float dy, float dz, float distance, float duration);
    virtual void endDash();
    virtual void enableDash();
    virtual float dashCooldownLeft() const;
    // --- Special moves ---------------------------------------------------
    // Coordinates that are not finite change nothing; sinkTime and
    // travelTime of exactly -1 take 0.25 and 0.35 s.
    virtual void digTo(float px, float py, float pz, float sinkTime, float travelTime);
    virtual void onDigStart() {}
    virtual void emergeFromDig();
    // The burst of earth where a dig goes down and comes up.
    virtual void digBurst(float px, float py, float pz);
    virtual void placeAt(float px, float py, float pz);
    virtual void beginInvisibility();
    // Counted; seconds above 0 end this level by themselves.
    virtual void beginTimedInvisibility(float seconds);
    virtual void endInvisibility();
    virtual bool isInvisible() const { return invisibilityCount > 0; }
    virtual void setActionState(int32_t state) { actionState = state; }
    // --- Hits, knocks, health and death ---------------------------------
    // The hit with the projectile's weapon, shooter and position; nothing
    // without a weapon.
    virtual void onHitByProjectile(IFighterProjectile* projectile);
    // One hit: damage, knock or flinch, statuses, retaliation, HIT and the
    // trace. (999, 999, 999), or a position that is not finite, stands for
    // the attacker's position. Nothing without a weapon.
    virtual void onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float px, float py, float pz);
    // The short hit reaction.
    virtual void flinch();
    virtual void jump(float speed);
    // The distance slid (after correction); 0 when refused or not finite.
    // recoveryTime -1 = 0.25 (knockdown 0.5).
    virtual float knockback(float px, float py, float pz, float distance, float minSlideTime, float recoveryTime);
    virtual float knockdown(float px, float py, float pz, float distance, float minSlideTime, float recoveryTime);
    // 0 when weight < 0, else max(0, force - weight).
    virtual float reduceForce(float force) const;
    virtual float knockbackLaunchSpeed(float distance, bool knockdown) const;
    virtual void onKnockbackEnd() {}
    virtual void onFallen() {}
    virtual void onLanded() {}
    virtual void getUp();
    virtual void snapToWalkable();
    // Corrects the wanted point in place against the movement's navigation
    // and (avoidFighters) the space occupiers; the distance from the fighter
    // to the corrected point. A point that is not finite changes nothing (0).
    virtual float resolveMoveTarget(float point[3], bool snapToMesh, bool avoidFighters);
    virtual void bleed(int32_t damageType);
    // Three synchronised draws; nothing else here touches that stream.
    virtual void pickHitEffectPoint();
    virtual void showHitSpark(GameWeapon* weapon);
    // The hit effect point moved out to the body's surface toward the camera
    // (the point itself without a camera's direction).
    Vector3 hitPointTowardViewer() const;
    // Empty style = floatingTextStyle. The text is the parent's child and
    // removes itself: the caller may recolour it but must not keep it.
    virtual TextField* showDamageNumber(const std::string& style, float amount, float delay);
    virtual TextField* spawnFloatingText(const std::string& text, const std::string& style, float delay);
    virtual void sinkIntoGround();
    // The ring stops at once; the floating label is hidden.
    virtual void clearAttachedEffects();
    // Update steps: health regeneration by updateCount, mana by the step.
    virtual void regenerateHealth();
    virtual void regenerateMana();
    // One case line of the preload switch for this kind: body, parts and
    // every sound the fighter or its weapons can play, each sound once.
    virtual std::string writePreloadCode(const std::string& extra);
    // Once per turn: the state machine, or the end of the running one-shot
    // (action state 105, then the next queued one or the state machine).
    virtual void updateAnimation();
    virtual void playNextOneShot();
    // True when it started a new state animation.
    virtual bool updateAnimationState(bool reset);
    // False for an empty name, a dead fighter or a clip the body lacks;
    // speed 0 = animationSpeed. Variants draw one randomInt among two or more.
    virtual bool playOneShot(const std::string& name, bool pickVariant, float speed);
    // Plays at once while only a state animation runs.
    virtual void queueOneShot(const std::string& name, bool pickVariant, float speed);

    // --- Health and levels ----------------------------------------------------
    // Bleeding, number, trace and checksum on applied damage.
    bool takeDamage(int32_t damageType, float amount, float armorPiercing) override;
    void heal(float amount) override;
    // Stops, falls, pays experience and loot to the killer, then sinks.
    void die() override;
    void addExperience(float amount) override;
    void levelUp() override;

    // --- Equipment looks --------------------------------------------------------
    bool equip(IEquippable* item) override;
    bool unequip(IEquippable* item) override;

    std::string currentAnimationName() const;

    // --- The packed table ---------------------------------------------------
    // The table holding this fighter's row and the row (null and -1 outside one).
    FighterTable* fighterTable() const { return fighterTable_; }
    int32_t fighterRow() const { return fighterRow_; }
    // Writes this fighter's row again (setters and the damage road call it).
    void syncFighterRow();
    // The presentation of every fighter of the table in its row order, as
    // their updates would run it (blob shadows in a 3D layer, the health
    // bar; nothing for a fighter without a parent). The battle world runs it
    // once a step after the behaviours, for a table that presents its
    // fighters (FighterTable::setPresentsFighters): their updates then leave
    // it out.
    static void presentFighters(FighterTable& table);
    // Progress 0..1 of the running clip: its bone track's share of its
    // length, or its frame's share of its frame span.
    float runningClipProgress() const;

private:
    friend class FighterTable;
    FighterTable* fighterTable_ = nullptr;
    int32_t fighterRow_ = -1;
    // HIT is refilled and dispatched from here: a warm hit allocates nothing.
    DataEvent hitEvent_{HIT};
    // The candidates of an attack: every targetable teamed fighter for a
    // player's fighter in a world of friendly targets, else the enemies.
    DataCollection* attackCandidates();
    // Queues the aimed attack (and, for this device's player, action 115
    // with the camera pose); false when it is not aimed or is the replay.
    bool queueAimedAttack(GameWeapon* weapon);
    // The invisible look for the viewer (on) or the normal one.
    void applyInvisibleLook(bool on);
    // A copy of hitModels kept for a strike's walk, one per nesting level
    // (a hit's reaction may strike again); a warm strike allocates nothing.
    const std::vector<Game3DModel*>& beginStrikeList();
    void endStrikeList();
    std::deque<std::vector<Game3DModel*>> strikeLists_;
    size_t strikeDepth_ = 0;
    // Weapons whose start delay counted their attack and whose start has
    // not come yet: that start must not count it again (compared only).
    std::vector<const GameWeapon*> delayedStarts_;
    // The team views for viewsTeam_, made once per team: building a filter's
    // key costs allocations on every look-up (models and its filters live on).
    void refreshTeamViews();
    DataCollection* alliesView_ = nullptr;
    DataCollection* enemiesView_ = nullptr;
    DataCollection* attackableView_ = nullptr;
    int32_t viewsTeam_ = 0;
    bool hasProtectOffset() const;
    // State animation choice (see updateAnimationState).
    bool applyStateAnimation(int32_t state, std::string name, float speed);
    bool currentClipComplete();
    // Steps 2 and 3 of the aura pass for one aura (no time step), then the
    // models it affected that were not walked leave it too.
    void runAuraPass(const std::string& name, Game3DAura& aura);
    void leaveAura(Game3DModel* model, const std::string& name, const Game3DAura& aura);
    // Update steps: the crowd push, and the order step (false when the
    // order ended the update).
    void pushAwayFromCrowd();
    // The update's steps (update writes the packed row after them).
    void runUpdate();
    bool runOrderStep();
    // Presentation: the legs copied the body's frame last (they change clip
    // only when their own ends or after that).
    uint8_t legsSynced_ = 0;
    // What the blobs and the bar were last written from: a fighter whose
    // inputs stayed the same (floats bit for bit) writes neither again.
    struct BlobsShown {
        float x, y, z, scaleX, scaleZ, groundHeight, shadowHeight, shadowLift, shadowSize, radius, digTime;
        float offsetX, offsetZ;
        const Particle* blob = nullptr;
        int32_t shadowsMode = -2;
        uint8_t castsShadows, keepBlobShadows;
    };
    struct BarShown {
        float hp, maxHp, x, y, z, lift;
        const void* holder;
        const ProgressBar* bar = nullptr;
        int32_t dead;
        uint8_t showHealthBar;
    };
    // Asks for the cache lines the presentation reads.
    void prefetchPresentation() const;
    BlobsShown blobsShown_{};
    BarShown barShown_{};
    // The holder as the layout it was made as, while healthBarHolder holds it.
    Layout* barLayout_ = nullptr;
};

}  // namespace keld
