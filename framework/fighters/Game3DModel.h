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

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/equipment/EquipStats.h"
#include "framework/health/Destructable.h"
#include "framework/stats/Levelable.h"

namespace keld {

class DataCollection;
class Game3DMovement;
class GameWeapon;

using Game3DModelBase = EquipStats<Destructable<Levelable<GameBehavior<Model>>>>;

class Game3DModel : public Game3DModelBase {
public:
    static constexpr int32_t NO_TEAM = -1000;
    static constexpr int32_t HIT = 39280;
    static constexpr int32_t ATTACK_EFFECT = 39281;
    static constexpr int32_t ATTACK_ENDED = 39282;
    static constexpr int32_t WEAPON_CHANGED = 39283;

    // Orders.
    static constexpr int32_t ORDER_NONE = 100;
    static constexpr int32_t ORDER_MOVE_TO = 101;
    static constexpr int32_t ORDER_ATTACK_MOVE = 102;
    static constexpr int32_t ORDER_HOLD_POSITION = 103;
    static constexpr int32_t ORDER_PROTECT = 104;
    static constexpr int32_t ORDER_MOVE_ALONG_PATH = 105;
    static constexpr int32_t ORDER_MOVE_TO_POINT = 106;
    // Action states.
    static constexpr int32_t ACTION_HIT_REACTION = 100;
    static constexpr int32_t ACTION_KNOCKED_BACK = 101;
    static constexpr int32_t ACTION_KNOCKED_DOWN = 102;
    static constexpr int32_t ACTION_GETTING_UP = 103;
    static constexpr int32_t ACTION_PROTECTING = 104;
    static constexpr int32_t ACTION_NORMAL = 105;

    static constexpr int32_t kFirstUnitNumber = 100;

    explicit Game3DModel(const std::string& bodyFileName = {}, int32_t variant = 0);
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

    struct ShadowOffset {
        float x = 0.0f;
        float z = 0.0f;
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
    std::vector<GameWeapon*> pendingAimedAttacks;
    float digTime = -1.0f;
    float digStartHeight = 0.0f;
    float previousPosition[3] = {0.0f, 0.0f, 0.0f};
    float protectOffset[3] = {0.0f, 0.0f, 0.0f};
    // Tracked: reads null once the fighter dies.
    Game3DModel* target = nullptr;
    DataCollection* orderCandidates = nullptr;
    GameWeapon* selectedWeapon = nullptr;
    std::vector<OneShot> oneShotQueue;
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
    float bleedColor[3] = {154.0f, 33.0f, 15.0f};
    float bleedSize = 18.0f;
    float bleedAmount = 1.0f;
    float bleedParticleCount = 12.0f;
    float bleedInterval = 0.1f;
    float stunTime = 0.0f;
    float slowTime = 0.0f;
    float slowFactor = 1.0f;
    std::map<std::string, int32_t> auraCounts;
    std::map<std::string, int32_t> auraStackLimits;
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
    // Tracked.
    Game3DModel* lastAttacker = nullptr;
    Game3DModel* pushedModel = nullptr;
    // Owned; deleted at once with the fighter.
    Game3DMovement* movement = nullptr;
    GameWeapon* currentWeapon = nullptr;
    GameWeapon* attackingWeapon = nullptr;
    GameWeapon* chargeWeapon = nullptr;
    std::vector<Model*> parts;
    std::map<std::string, Model*> namedAttachments;
    std::vector<Game3DModel*> hitModels;

    // --- Inherited operations -------------------------------------------
    // Interrupts a running attack, leaves the display tree, then releases.
    void destroy(bool deferred = false) override;

    // --- Own operations, in slot order ----------------------------------
    virtual void setMoving(int32_t value);
    virtual void setMovementAggro(int32_t value);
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
    virtual void loadBody(const std::string& fileName, int32_t variant);
    virtual Vector3 getCenterPosition() const;
    virtual void setMovement(Game3DMovement* newMovement);
    virtual void removeMovement();
    virtual void interruptAttack(bool keepOtherUses) {}
    virtual Game3DModel* getTarget() const { return target; }
    virtual void setTarget(Game3DModel* model);
    virtual void setLastAttacker(Game3DModel* model);
    virtual void selectWeapon(GameWeapon* weapon, bool fromUser);
    virtual DataCollection* getTargetCandidates() { return nullptr; }
    virtual void clearAttachedEffects() {}
    virtual void updateAuras() {}
    virtual void stun(float seconds, bool shown);
    virtual void endStun();
    virtual bool isStunned() const { return stunTime > 0.0f; }
    virtual bool isVisiblyStunned() const { return isStunned() && stunShown != 0; }
    virtual void holdFor(float seconds);
    virtual void releaseHold();
    virtual bool isMovingOrDashing() const { return moving != 0 || dashing != 0; }
    virtual bool isSlowed() const { return slowTime > 0.0f && slowFactor < 1.0f; }
    virtual bool isAttacking() const { return attackCount > 0; }
    virtual bool isActiveInWorld() const { return parent != nullptr && !isReleased(); }
    virtual bool isInvisible() const { return invisibilityCount > 0; }
    virtual void setActionState(int32_t state) { actionState = state; }
    virtual void onStartMoving() {}
    virtual void onStopMoving() {}
    // One case line of the preload switch for this kind: body, parts and
    // every sound the fighter or its weapons can play, each sound once.
    virtual std::string writePreloadCode(const std::string& extra);
    virtual void updateAnimationState(bool force) {}

    std::string currentAnimationName() const;
};

}  // namespace keld
