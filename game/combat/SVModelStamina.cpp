// The combatant's stamina pool, shield, running and dodge dash: the
// requests the player's actions and the unit AI make, and the block and run
// steps of the per-frame update that keep them alive, drain and refill the
// pools and end what ran out. Nothing here draws from the synchronised
// stream; the dash's voice and camera shake draw locally.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/scene/Camera.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "game/combat/SVModel.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/services/IGameState.h"
#include "game/skills/SkillData.h"

namespace keld {

namespace stamina {

constexpr int32_t kIntoTheFraySkill = 611;
constexpr int32_t kResoluteSkill = 624;
constexpr int32_t kConditioningSkill = 703;
constexpr int32_t kQuicknessSkill = 697;
constexpr int32_t kShimmerSkill = 639;
// Applied every frame of a run that moves.
constexpr int32_t kRunningSkills[] = {628, 612, 718, 668, 677, 611};
constexpr float kChargesEndDelay = 1.0f;
constexpr float kDashRecoveryOutsideBattle = 2.0f;
// Short stamina cuts a dash to no less than this share of its distance.
constexpr float kShortDashFloor = 0.25f;
constexpr float kRunDust = 0.45f;
constexpr float kDashDust = 0.6f;
constexpr float kForcedDashDust = 0.3f;
// The controlled hero's dash shake.
constexpr int32_t kShakePoints = 6;
constexpr float kShakeMin = 4.5f, kShakeMax = 6.0f;
constexpr float kShakeSeconds = 0.36f;
constexpr const char* kBlockClip = "block";
constexpr const char* kBlockImpactClip = "block_impact";
constexpr const char* kBlockPrefix = "block_";
// Feet a body may have ("dirt1" ...): more are not looked for.

bool isControlledHero(const SVModel& m) {
    IBattleWorld* world = currentBattleWorld();
    return world && world->controlledCharacter() == &m;
}

}  // namespace stamina

const std::array<std::string, SVModel::kMostFeet>& SVModel::footNames() {
    static const std::array<std::string, kMostFeet> names = [] {
        std::array<std::string, kMostFeet> out;
        for (int32_t i = 0; i < kMostFeet; ++i) out[size_t(i)] = "dirt" + std::to_string(i + 1);
        return out;
    }();
    return names;
}

// --- The shield ------------------------------------------------------------------

void SVModel::raiseShield(bool fromInput) {
    if (fromInput) blockRequested = 1;
    if (isStunned() || hasMountedWeapon() || dashing || running || blocking || attackingCounter > 0) return;
    if (!freeBlock && blockTime <= blockUseTimeStat) return;
    if (savedIdleAnimationName.empty()) savedIdleAnimationName = idleAnimationName;
    if (savedMoveAnimationName.empty()) savedMoveAnimationName = walkAnimationName;
    if (savedStrafeAnimationName.empty()) savedStrafeAnimationName = strafeAnimationName;
    blocking = 1;
    idleAnimationName.assign(stamina::kBlockPrefix).append(savedIdleAnimationName);
    walkAnimationName.assign(stamina::kBlockPrefix).append(savedMoveAnimationName);
    strafeAnimationName.assign(stamina::kBlockPrefix).append(savedStrafeAnimationName);
    turnAnimationName = strafeAnimationName;
    interruptAttack(false);
    playOneShot(stamina::kBlockClip, false, 0.0f);
    if (!freeBlock) blockTime -= blockUseTimeStat;
    if (blockRequested) minimumBlockHold = kMinimumBlockHold;
    if (stamina::isControlledHero(*this)) SoundManager::playAt("raise_shield.wav", x, y, z);
}

void SVModel::lowerShield(bool fromInput) {
    if (fromInput) blockRequested = 0;
    if (!blocking || minimumBlockHold > 0.0f) return;
    blocking = 0;
    idleAnimationName = savedIdleAnimationName;
    walkAnimationName = savedMoveAnimationName;
    strafeAnimationName = savedStrafeAnimationName;
    turnAnimationName = strafeAnimationName;
    if (actionState == ACTION_NORMAL) {
        if (currentAnimationName() == stamina::kBlockImpactClip) {
            oneShotQueue.clear();
            clearAnimationQueue();
        } else {
            playOneShot(stamina::kBlockClip, false, -1.0f);
        }
    }
    if (stamina::isControlledHero(*this)) SoundManager::playAt("lower_shield.wav", x, y, z);
}

void SVModel::startBlockRecoveryDelay() { blockRecoveryDelay = blockRecoveryDelayStat; }

void SVModel::startStaminaRecoveryDelay() { staminaRecoveryDelay = staminaRecoveryDelayStat; }

bool SVModel::isGuarding() const {
    if (blocking) return true;
    if (!running || !isMovingOrDashing() || !hasShield) return false;
    if (blocksWhileRunning) return true;
    SkillData* intoTheFray = getSkill(stamina::kIntoTheFraySkill);
    return intoTheFray && runningTime > intoTheFray->getStat("param1");
}

void SVModel::updateBlock(float dt) {
    if (blockRequested && !blocking && (freeBlock || blockTime > blockUseTimeStat) && !dashing && !running) {
        raiseShield(false);
    }
    if (!blocking) {
        // Held with nothing left, the block time stays empty until released.
        if (blockTime > 0.0f || !blockRequested) {
            if (blockRecoveryDelay > 0.0f) {
                blockRecoveryDelay -= dt;
                blockTime = 0.0f;
            } else {
                blockTime += dt;
            }
        }
        if (blockRequested && !isStunned()) raiseShield(false);
    }
    if (minimumBlockHold > 0.0f) {
        minimumBlockHold -= dt;
        if (!blockRequested && minimumBlockHold <= 0.0f) lowerShield(false);
    }
    if (blocking && !freeBlock) {
        blockTime -= dt;
        if (blockTime < 0.0f) {
            lowerShield(false);
            startBlockRecoveryDelay();
        }
    }
}

// --- Running -------------------------------------------------------------------------

void SVModel::startRun(bool fromInput) {
    if (fromInput) runRequested = 1;
    if (isStunned() || isRunDisabled() || dashing || running) return;
    if (!unlimitedStamina && !(staminaPoints > 0.0f)) return;
    if (savedMoveAnimationName.empty()) savedMoveAnimationName = walkAnimationName;
    if (savedStrafeAnimationName.empty()) savedStrafeAnimationName = strafeAnimationName;
    running = 1;
    runningTime = 0.0f;
    walkAnimationName = runAnimationName;
    strafeAnimationName = "run_left";
    strafeOtherAnimationName = "run_right";
    idleExitAnimationName = "idle_to_run";
    idleEnterAnimationName = "run_to_idle";
    turnAnimationName = strafeAnimationName;
    const bool movingNow = isMovingOrDashing();
    if (movingNow) {
        // A human walking sideways runs on through its own side's transition.
        const char* transition = nullptr;
        if (raceTypeId == 0 && currentAnimationName() == savedStrafeAnimationName) {
            if (playbackSpeed > 0.0f && hasAnimationNamed("walk_left_to_run_left")) {
                transition = "walk_left_to_run_left";
            } else if (playbackSpeed < 0.0f && hasAnimationNamed("walk_right_to_run_right")) {
                transition = "walk_right_to_run_right";
            }
        }
        if (transition) {
            playOneShot(transition, false, 0.0f);
        } else {
            playOneShot(idleExitAnimationName, false, 0.0f);
        }
    } else if (stateAnimationActive) {
        updateAnimationState(true);
    }
    if (movingNow) makeDashDust(false, stamina::kRunDust);
}

void SVModel::stopRun(bool fromInput) {
    if (fromInput) runRequested = 0;
    if (!running) return;
    running = 0;
    walkAnimationName = savedMoveAnimationName;
    strafeAnimationName = savedStrafeAnimationName;
    strafeOtherAnimationName.clear();
    turnAnimationName = strafeAnimationName;
    const bool movingNow = isMovingOrDashing();
    if (actionState == ACTION_NORMAL) {
        if (movingNow) {
            std::string transition = idleEnterAnimationName;
            if (raceTypeId == 0) {
                const std::string current = currentAnimationName();
                if (current == "run_left" && hasAnimationNamed("run_left_to_walk_left")) {
                    transition = "run_left_to_walk_left";
                } else if (current == "run_right" && hasAnimationNamed("run_right_to_walk_right")) {
                    transition = "run_right_to_walk_right";
                } else if (hasAnimationNamed("run_to_walk")) {
                    transition = "run_to_walk";
                }
            }
            playOneShot(transition, false, 0.0f);
        } else if (stateAnimationActive) {
            updateAnimationState(true);
        }
    }
    idleExitAnimationName.clear();
    idleEnterAnimationName.clear();
    if (movingNow) makeDashDust(false, stamina::kRunDust);
    endSkill(stamina::kIntoTheFraySkill);
    delayCall(SpecificFunctor(this, &SVModel::endCharges), nullptr, stamina::kChargesEndDelay);
}

void SVModel::updateRun(float dt) {
    const bool movingNow = isMovingOrDashing();
    if (runRequested && !running && (unlimitedStamina || staminaPoints > 0.0f) && runDisabledTime <= 0.0f &&
        !dashing && movingNow && !isStunned()) {
        startRun(false);
    }
    const bool resting = !(movingNow && (runRequested || running)) && !isAttacking() && !dashing;
    if (resting && staminaRecovery > 0.0f) {
        if (staminaRecoveryDelay > 0.0f) {
            staminaRecoveryDelay -= dt;
        } else {
            float rate = staminaRecoveryPerSecStat * mobilityStat;
            rate = modifyValueBySkill(stamina::kResoluteSkill, rate, 0);
            rate = modifyValueBySkill(stamina::kConditioningSkill, rate, 0);
            staminaPoints += rate * dt;
        }
    }
    if (running && movingNow && !unlimitedStamina) {
        if (gameState().isInBattle()) staminaPoints -= runStaminaCostPerSecStat * dt;
        if (staminaPoints < 0.0f) stopRun(false);
    }
    if (running && movingNow) {
        for (int32_t skill : stamina::kRunningSkills) applySkill(skill);
        runningTime += dt;
    }
    // The upper bound first: a pool larger than its size is cut, then
    // nothing below 0 (nor a NaN) is kept.
    staminaPoints = std::max(0.0f, std::min(staminaPoints, maxStamina));
    blockTime = std::max(0.0f, std::min(blockTime, maxBlockTime));
    standingStillTime = movingNow ? 0.0f : standingStillTime + dt;
}

bool SVModel::consumeStamina(float amount) {
    if (!gameState().isInBattle() || unlimitedStamina || !(amount > 0.0f)) return true;
    if (amount > staminaPoints) {
        staminaPoints = 0.0f;
        return false;
    }
    staminaPoints -= amount;
    return true;
}

// --- The dash ----------------------------------------------------------------------------

bool SVModel::canDash() {
    return Game3DModel::canDash() && (unlimitedStamina || staminaPoints > 0.0f) && runDisabledTime <= 0.0f;
}

namespace stamina {

bool finiteDash(float dx, float dy, float dz, float distance, float recoveryTime) {
    return std::isfinite(dx) && std::isfinite(dy) && std::isfinite(dz) && std::isfinite(distance) &&
           std::isfinite(recoveryTime);
}

}  // namespace stamina

float SVModel::dash(float dx, float dy, float dz, float distance, float recoveryTime) {
    // Directions come from players' actions: what is not a number is no dash.
    if (!stamina::finiteDash(dx, dy, dz, distance, recoveryTime)) return 0.0f;
    const uint8_t wasTireless = unlimitedStamina;
    applySkill(stamina::kQuicknessSkill);
    if (!canDash()) {
        unlimitedStamina = wasTireless;
        return 0.0f;
    }
    if (!forcedDashing) {
        silentDash = 0;
        recoveryTime = modifyValueBySkill(stamina::kShimmerSkill, recoveryTime, 0);
        if (!dashVoices.empty()) {
            const int32_t pick = localRandomInt(0, int32_t(dashVoices.size()) - 1);
            SoundManager::playAt(dashVoices[size_t(pick)], x, y, z);
        }
    }
    dashCooldown = gameState().isInBattle() ? recoveryTime : stamina::kDashRecoveryOutsideBattle;
    // 0 is the fighter's own distance, which mobility and short stamina scale too.
    if (distance == 0.0f) distance = dashDistance;
    distance *= mobilityStat;
    if (!unlimitedStamina && staminaPoints < rollStaminaCostStat) {
        distance *= std::max(stamina::kShortDashFloor, staminaPoints / rollStaminaCostStat);
    }
    interruptAttack(false);
    const float result = Game3DModel::dash(dx, dy, dz, distance, recoveryTime);
    // No room to dash (the end lay behind): nothing paid, heard or shaken.
    if (dashing) {
        consumeStamina(rollStaminaCostStat);
        makeDashDust(false, stamina::kDashDust);
        if (!silentDash) SoundManager::playAt("dash1.wav", x, y, z);
        if (stamina::isControlledHero(*this)) {
            IBattleWorld* world = currentBattleWorld();
            if (Camera* camera = world->camera()) {
                camera->shake(stamina::kShakePoints, localRandomFloat(stamina::kShakeMin, stamina::kShakeMax),
                              stamina::kShakeSeconds);
            }
        }
    }
    unlimitedStamina = wasTireless;
    return result;
}

float SVModel::forcedDash(float dx, float dy, float dz, float distance, float recoveryTime) {
    // Refused before the recovery time is taken over.
    if (!stamina::finiteDash(dx, dy, dz, distance, recoveryTime)) return 0.0f;
    const std::string dashClip = dashAnimationName;
    dashAnimationName.clear();
    dashCooldown = recoveryTime;
    const uint8_t wasTireless = unlimitedStamina;
    unlimitedStamina = 1;
    forcedDashing = 1;
    silentDash = 1;
    const float result = Game3DModel::dash(dx, dy, dz, distance * mobilityStat, recoveryTime);
    dashAnimationName = dashClip;
    unlimitedStamina = wasTireless;
    forcedDashing = 0;
    makeDashDust(true, stamina::kForcedDashDust);
    return result;
}

void SVModel::endDash() {
    Game3DModel::endDash();
    makeDashDust(false, stamina::kDashDust);
    if (!silentDash) applySkill(stamina::kShimmerSkill);
}

void SVModel::makeDashDust(bool allDummies, float strength) {
    const float size = strength * radius;
    const auto& feet = footNames();
    if (!hasAttachPoint(feet[0])) {
        spawnGroundDust(x, y, z, size, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f);
        return;
    }
    for (int32_t i = 0; i < kMostFeet; ++i) {
        if (i > 0 && (!allDummies || !hasAttachPoint(feet[size_t(i)]))) break;
        const std::array<float, 3> at = getAttachPointPosition(feet[size_t(i)], true);
        spawnGroundDust(at[0], at[1], at[2], size, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f);
    }
}

}  // namespace keld
