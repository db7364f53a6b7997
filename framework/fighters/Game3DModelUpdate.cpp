// The fighter's per-frame update in its fixed order (counters, derived state,
// auras, regeneration, slow and stun, the crowd push, facing, the order and
// attack steps, queued state records, the state line), and its time scale
// and pause. Every peer runs it in lockstep: it reads no wall clock and its
// only draw is the crowd push direction on the synchronised stream.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Object3D.h"
#include "framework/fighters/FighterTable.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/health/HealthIncrement.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

// The movement's keep-away mode.
constexpr int32_t kKeepingAway = 2;

float rangeOfWeapon(const GameWeapon* w) { return w ? w->range : 0.0f; }

}  // namespace

void Game3DModel::update() {
    const Reference alive(this);
    runUpdate();
    // What the step moved reaches the packed row at its end.
    if (alive.get()) syncFighterRow();
}

void Game3DModel::runUpdate() {
    const float step = frameStep() * timeScale;
    ++updateCount;
    --bleedCooldownFrames;
    lifeTime += step;
    hitEffectPoint[0] = hitEffectPoint[1] = hitEffectPoint[2] = 0.0f;
    // Records whose turn passed go on every path, so none stays for good.
    dropStaleSnapshots();
    if (!parent) return;

    // Hooks below may release the fighter at once.
    const Reference alive(this);
    updateHeight();
    if (syncStatsEachUpdate) syncStatProperties();
    // A table that presents its fighters does it after the step.
    const bool presentsSelf = !fighterTable_ || !fighterTable_->presentsFighters();
    if (presentsSelf && showShadow && (flags & kFlagIn3DLayer)) updateShadowBlobs();
    previousPosition[0] = currentPosition[0];
    previousPosition[1] = currentPosition[1];
    previousPosition[2] = currentPosition[2];
    updateLowerBody();
    currentPosition[0] = x;
    currentPosition[1] = y;
    currentPosition[2] = z;
    updateMovementLock();
    if (presentsSelf) updateHealthBar();
    updateAuras();
    if (!alive || dead) return;

    regenerateHealth();
    if (!alive) return;
    regenerateMana();

    if (slowTime > 0.0f) {
        slowTime -= step;
        if (slowTime > 0.0f) {
            if (movement) {
                movement->setSpeedOverride(movement->moveSpeed * slowFactor);
                lockstepLog(">> %d: slowed to %f%% (%f) speed for %f sec", unitNumber, double(slowFactor),
                            double(movement->getSpeed()), double(slowTime));
            }
        } else {
            endSlow();
        }
    } else if (movement) {
        movement->setSpeedOverride(movement->moveSpeed);
    }

    if (hitRecoveryTime > 0.0f) hitRecoveryTime -= step;

    if (stunTime > 0.0f) {
        stunTime -= step;
        if (stunTime > 0.0f) {
            updateAnimation();
            if (!alive) return;
            if (target && faceTargetWhileStunned && movement)
                movement->turnToFacePoint(false, target->x, target->y, target->z, 1.0f);
            showStunEffect();
        } else {
            endStun();
        }
        if (!alive) return;
        lockstepLog(">> %d: stunned for %f", unitNumber, double(stunTime));
        logState();
        return;
    }

    if (pushesCrowd) pushAwayFromCrowd();

    if (!isMovingOrDashing() || isAttacking()) {
        if (target && actionState == ACTION_NORMAL && movement) {
            const float tolerance = attackingWeapon ? attackingWeapon->effectArc * 0.5f : 0.0f;
            const bool facing = movement->turnToFacePoint(false, target->x, target->y, target->z, tolerance);
            if (!facing && interruptOutOfRange) interruptAttack(false);
        }
    }
    updateAnimation();
    if (!alive) return;

    if (!runOrderStep() || !alive) return;

    if (actionState == ACTION_NORMAL && hasOrder()) {
        updateTargetFromMovement();
        if (selectWeaponForTarget() &&
            (!movement || !movement->strictSpots || movement->isOnFinalLeg() || currentWeapon == chargeWeapon)) {
            useWeapon();
        }
        if (!alive) return;
    }

    const int32_t turn = lockstep().pendingTurn();
    const auto queued = queuedSnapshots.find(turn);
    if (queued != queuedSnapshots.end()) {
        // Taken out before it is applied: a death it brings may release the fighter.
        const StateSnapshot record = queued->second;
        queuedSnapshots.erase(queued);
        applyStateSnapshot(record, turn);
        if (!alive) return;
    }

    logState();
}

void Game3DModel::pushAwayFromCrowd() {
    if (!spaceOccupiers || !movement) return;
    const float g = target ? gapSquaredTo(target) : 0.0f;
    const float w = pushRange >= 0.0f ? pushRange : (currentWeapon ? radius + 2.0f * rangeOfWeapon(currentWeapon) : 0.0f);
    if (target && !(w * w < g)) return;
    bool pushed = false;
    DataCollection* const set = spaceOccupiers;
    FighterTable& table = FighterTable::current();
    uint32_t revision = set->revision();
    const FighterTable::HeldMembers held(table, set);
    // After a push whose reactions changed the set: its members then, to
    // skip those that left (by address: one may be gone already).
    std::optional<FighterTable::HeldMembers> now;
    for (Game3DModel* other : held.members()) {
        // Of two overlapping fighters only the later one steps away.
        if (other == this) break;
        if (set->revision() != revision) {
            revision = set->revision();
            now.reset();
            now.emplace(table, set);
        }
        if (now && std::find(now->members().begin(), now->members().end(), other) == now->members().end()) continue;
        if (other->occupySpace == 0 || !other->pushableByAllies || other->team != team || other->dead ||
            other->actionState != ACTION_NORMAL)
            continue;
        const float reach = other->radius + radius;
        if (distanceSquaredToPoint(other->x, other->y, other->z) > reach * reach) continue;
        if (target && g < (w + other->radius) * (w + other->radius)) continue;
        Vector3 d{x - other->x, 0.0f, z - other->z};
        const float length = std::sqrt(d.x * d.x + d.z * d.z);
        if (length == 0.0f) {
            d = {0.0f, 0.0f, -1.0f};
            rotateAboutY(d, float(randomInt(0, 360)));
        } else {
            d.x /= length;
            d.z /= length;
        }
        const float distance = other->radius * frameStep() * timeScale;
        movement->translateIfClear(d.x * distance, 0.0f, d.z * distance);
        pushed = true;
        if (movementAggro || other->isMovingOrDashing()) continue;
        const Vector3 goal = movement->getDestination();
        const float stopReach = reach * 1.1f;
        // The fighter's destination lies inside the other one.
        if (other->distanceSquaredToPoint(goal.x, goal.y, goal.z) <= stopReach * stopReach) movement->stop(false);
    }
    if (pushed) lockstepLog(">> %d: pushed to %f, %f", unitNumber, double(x), double(z));
}

bool Game3DModel::runOrderStep() {
    Game3DMovement* m = movement;
    if (!m) return true;
    switch (order) {
    case ORDER_PROTECT: {
        Game3DModel* guarded = getProtected();
        if (!guarded) return true;
        const float d = protectMaxDistance;
        if (d > 0.0f) {
            refreshOrder();
            m->aggroRange = std::min(protectAggroRange, d + m->approachRadius);
            m->chaseRange = std::min(protectChaseRange, d + m->approachRadius);
        }
        const float qx = guarded->x + protectOffset[0], qy = guarded->y + protectOffset[1],
                    qz = guarded->z + protectOffset[2];
        const float r = m->guarding ? d : 0.75f * d;
        if (d > 0.0f && distanceSquaredToPoint(qx, qy, qz) > r * r) {
            if (m->chase) m->stopGuard();
            m->goToPoint(1, qx, qy, qz, 0.0f);
        } else if (m->guarding) {
            m->pendingRoute.push_back(qx);
            m->pendingRoute.push_back(qy);
            m->pendingRoute.push_back(qz);
        } else {
            m->guardPointAgainstCollection(getTargetCandidates(), qx, qy, qz, m->aggroRange, m->chaseRange,
                                           rangeOfWeapon(currentWeapon), 0.0f);
        }
        return true;
    }
    case ORDER_ATTACK_MOVE: {
        setTarget(dynamic_cast<Game3DModel*>(m->getAggroTarget()));
        bool usable = false;
        if (actionState == ACTION_NORMAL) {
            const bool blocked = isAttacking() || !selectWeaponForTarget();
            if (currentWeapon && currentWeapon->canUse()) {
                usable = true;
                if (!m->guarding)
                    m->guardAgainstCollection(getTargetCandidates(), m->aggroRange, m->chaseRange,
                                              rangeOfWeapon(currentWeapon), 0.0f);
                if (target && !blocked &&
                    (!m->strictSpots || m->isOnFinalLeg() || currentWeapon == chargeWeapon))
                    useWeapon();
            }
        }
        if (!usable && target && m->moveState != kKeepingAway) {
            m->stopGuard();
            m->keepAwayFromModel(target, orderRadius);
        }
        // The order ends the update here, also before queued records.
        logState();
        return false;
    }
    case ORDER_HOLD_POSITION: {
        DataCollection* enemies = getEnemies();
        if (!enemies) return true;
        const float reach = orderRadius * orderRadius;
        for (Game3DModel* enemy : *FighterTable::current().membersOf(enemies)) {
            if (distanceSquaredToPoint(enemy->x, enemy->y, enemy->z) < reach) {
                m->keepAwayFromModel(enemy, orderRadius);
                break;
            }
        }
        return true;
    }
    default:
        return true;
    }
}

void Game3DModel::setTimeScale(float scale) {
    timeScale = scale;
    globalDelayObject().setDelaySpeedOf(this, -1, scale);
    globalAnimator().setAnimationSpeedOf(this, scale);
    playbackSpeed = playbackSpeed < 0.0f ? -scale : scale;
    animationSpeed = scale;
    for (const auto& [name, record] : healthIncrements) {
        if (record) globalDelayObject().setDelaySpeedOf(record, -1, scale);
    }
    if (movement) movement->setTimeScale(scale);
    for (GameWeapon* w : weapons) w->setTimeScale(scale);
    for (GameWeapon* w : extraWeapons) w->setTimeScale(scale);
}

void Game3DModel::pause() {
    paused = 1;
    globalDelayObject().pauseDelayedCallsOf(this, -1);
    globalAnimator().pauseAnimationsOf(this);
    stop();
    if (lowerBody) lowerBody->stop();
    globalAnimator().pauseNamedAnimations(getIdString());
}

void Game3DModel::resume() {
    paused = 0;
    globalDelayObject().resumeDelayedCallsOf(this, -1);
    globalAnimator().resumeAnimationsOf(this);
    play();
    if (lowerBody) lowerBody->play();
    globalAnimator().resumeNamedAnimations(getIdString());
}

}  // namespace keld
