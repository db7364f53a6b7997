// The fighter's side of orders, target and aggro: each order stores its code,
// picks the fighters it may fight and hands a guard task to the movement;
// the target is watched for death, team and targetability; aggro switches
// targets by the movement's choice rule; an input move sweeps, slides round
// obstacles and pushes fighters out of the way.
#include <algorithm>
#include <cmath>

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/os/FrameClock.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

bool ordersFinite3(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// The distance the current weapon likes to strike from; 0 without one.
float preferredRange(const GameWeapon* w) {
    if (!w) return 0.0f;
    return w->desiredRange >= 0.0f ? w->desiredRange : w->range;
}

}  // namespace

// --- Target ---------------------------------------------------------------------

void Game3DModel::setTarget(Game3DModel* model) {
    if (model == target) return;
    const SpecificFunctor changed(this, &Game3DModel::onTargetChanged);
    if (target) {
        for (const char* name : {"dead", "team", "targetable"}) target->removePropertyListener(name, changed);
    }
    watchPointer(&target, model);
    if (!model) return;
    for (const char* name : {"dead", "team", "targetable"}) model->addPropertyListener(name, changed);
    if (currentWeapon) refreshOrder();
}

void Game3DModel::onTargetChanged(int32_t value) {
    if (!target) return;
    if (value != -1 && target->dead == 0 && target->targetable == 1 && target->team != team) return;
    setTarget(nullptr);
    if (movement) movement->releaseAggro();
}

bool Game3DModel::aggro(Game3DModel* candidate, bool force, bool retaliateAfter) {
    if (candidate) {
        if (!movement || movement->guarding == 0 || dead != 0) return false;
        if (candidate->dead != 0 || candidate->targetable != 1 || candidate->team == team) return false;
        const float d = distanceSquaredToPoint(candidate->x, candidate->y, candidate->z);
        if (!force && (d < movement->minRange * movement->minRange || d > movement->chaseRange * movement->chaseRange)) {
            return false;
        }
        bool better = false;
        const int32_t rule = movement->targetChoice;
        if (target && rule >= Game3DMovement::CHOICE_NEAREST && rule <= Game3DMovement::CHOICE_RANDOM) {
            const float held = distanceSquaredToPoint(target->x, target->y, target->z);
            switch (rule) {
                case Game3DMovement::CHOICE_FARTHEST: better = d > held; break;
                case Game3DMovement::CHOICE_WEAKEST: better = candidate->hp < target->hp; break;
                case Game3DMovement::CHOICE_STRONGEST: better = candidate->hp > target->hp; break;
                default: better = d < held; break;
            }
        }
        if (target && !better && !force) return false;
        lockstepLog(">> %d: activate aggro", unitNumber);
        setTarget(candidate);
        movement->tryAggro(candidate);
    } else {
        setTarget(nullptr);
        if (movement) movement->releaseAggro();
    }
    refreshOrder();
    retaliate = retaliateAfter ? 1 : 0;
    return true;
}

// --- Orders ---------------------------------------------------------------------

void Game3DModel::clearOrder() {
    order = ORDER_NONE;
    if (Game3DModel* guarded = getProtected()) {
        if (hasProtectOffset()) {
            guarded->releaseApproachPointsOf(this);
            protectOffset[0] = protectOffset[1] = protectOffset[2] = 0.0f;
        }
        setObjectProperty("protecting", nullptr);
    }
    if (movement) {
        movement->stopGuard();
        movement->setIntProperty("moving", 0);
    }
    setTarget(nullptr);
}

Game3DModel* Game3DModel::getProtected() const {
    return dynamic_cast<Game3DModel*>(getObjectProperty("protecting"));
}

void Game3DModel::setDropAggro(bool on) {
    if (movement) movement->dropAggroWhenNoCandidate = on ? 1 : 0;
}

void Game3DModel::holdPosition(float holdRadius) {
    if (order != ORDER_HOLD_POSITION) clearOrder();
    order = ORDER_HOLD_POSITION;
    orderRadius = holdRadius;
}

void Game3DModel::moveAlongPath(const std::vector<Vector3>& route, float aggroRange, float chaseRange,
                                float waitSeconds) {
    const float r = preferredRange(currentWeapon);
    if (order != ORDER_MOVE_ALONG_PATH) clearOrder();
    order = ORDER_MOVE_ALONG_PATH;
    orderCandidates = getTargetCandidates();
    std::vector<Vector3> points = route;
    if (points.empty()) points.push_back({x, y, z});
    if (movement) {
        movement->routeArrivalDistance = 0.0f;
        movement->routePointIsGuardCentre = 1;
        movement->guardRouteAgainstCollection(points, orderCandidates, aggroRange, chaseRange, r, waitSeconds);
    }
    refreshOrder();
}

void Game3DModel::moveTo(const std::vector<Vector3>& route, float aggroRange, float chaseRange, float waitSeconds) {
    const float r = preferredRange(currentWeapon);
    if (order != ORDER_MOVE_TO) clearOrder();
    order = ORDER_MOVE_TO;
    orderCandidates = getTargetCandidates();
    if (movement) {
        movement->routeArrivalDistance = 0.0f;
        movement->routePointIsGuardCentre = 0;
        if (route.empty()) {
            movement->guardAgainstCollection(orderCandidates, aggroRange, chaseRange, r, 0.0f);
        } else {
            movement->guardRouteAgainstCollection(route, orderCandidates, aggroRange, chaseRange, r, waitSeconds);
        }
    }
    refreshOrder();
}

void Game3DModel::attackMove(float aggroRange, float chaseRange, float moveRadius) {
    moveTo({}, aggroRange, chaseRange, 0.0f);
    order = ORDER_ATTACK_MOVE;
    orderRadius = moveRadius;
}

void Game3DModel::moveToPoint(float px, float py, float pz, float aggroRange, float chaseRange) {
    // A player's point: refused whole when it is not a number.
    if (!ordersFinite3(px, py, pz) || !std::isfinite(aggroRange) || !std::isfinite(chaseRange)) return;
    const float r = preferredRange(currentWeapon);
    if (order != ORDER_MOVE_TO_POINT) clearOrder();
    order = ORDER_MOVE_TO_POINT;
    orderCandidates = getTargetCandidates();
    if (movement) {
        movement->routeArrivalDistance = 0.0f;
        movement->routePointIsGuardCentre = 0;
        movement->guardPointAgainstCollection(orderCandidates, px, py, pz, aggroRange, chaseRange, r, 0.0f);
    }
    refreshOrder();
}

void Game3DModel::protect(Game3DModel* protectedModel, float aggroRange, float chaseRange, float distance,
                          float maxDistance) {
    if (!protectedModel) return;
    if (!ordersFinite3(aggroRange, chaseRange, distance) || !std::isfinite(maxDistance)) return;
    const float r = preferredRange(currentWeapon);
    if (order != ORDER_PROTECT || protectedModel != getProtected()) clearOrder();
    order = ORDER_PROTECT;
    orderCandidates = getTargetCandidates();
    setObjectProperty("protecting", protectedModel);
    protectDistance = distance;
    protectMaxDistance = maxDistance;
    protectAggroRange = aggroRange;
    protectChaseRange = chaseRange;
    const float e = distance > 0.0f ? distance : protectedModel->radius + radius;
    const Vector3 offset = protectedModel->findApproachDirection(this, x, y, z, e);
    protectOffset[0] = offset.x, protectOffset[1] = offset.y, protectOffset[2] = offset.z;
    if (e > 0.0f && !hasProtectOffset()) {
        const int32_t tries = protectPlacementTries;
        protectPlacementTries = tries + 1;
        if (tries <= 3) {
            protect(protectedModel, aggroRange, chaseRange, distance + 2.0f * radius,
                    maxDistance > 0.0f ? maxDistance + 2.0f * radius : 0.0f);
            return;
        }
    }
    protectPlacementTries = 0;
    const float px = protectedModel->x + protectOffset[0];
    const float py = protectedModel->y + protectOffset[1];
    const float pz = protectedModel->z + protectOffset[2];
    setDropAggro(true);
    if (movement) {
        movement->routePointIsGuardCentre = 1;
        movement->guardPointAgainstCollection(orderCandidates, px, py, pz, aggroRange, chaseRange, r, 0.0f);
    }
    refreshOrder();
}

// --- Movement support -------------------------------------------------------------

void Game3DModel::updateMovementRanges(Game3DModel* forTarget) {
    if (!movement) return;
    GameWeapon* w = attackingWeapon ? attackingWeapon : currentWeapon;
    if (!w) {
        movement->needsLineOfSight = 0;
        movement->approachRadius = radius;
        movement->minRange = 0.0f;
        return;
    }
    const float targetRadius = forTarget ? forTarget->radius : 0.0f;
    movement->needsLineOfSight = w->requiresLineOfSight ? 1 : 0;
    // Stop 2 % inside the reach, back off 2 % outside the minimum.
    movement->approachRadius = (preferredRange(w) + targetRadius) * 0.98f;
    const float m = w->minRange;
    movement->minRange = m > 0.0f ? (m + radius + targetRadius) * 1.02f : 0.0f;
}

void Game3DModel::refreshOrder() {
    if (hasOrder()) updateTargetFromMovement();
    updateMovementRanges(target);
    if (movement) movement->reactivateAggro();
}

bool Game3DModel::moveByInput(bool sweep, float dx, float dy, float dz) {
    // A player's step: refused whole when it is not a number.
    if (!ordersFinite3(dx, dy, dz)) return false;
    if (!movement || !movement->canMove()) return false;
    float p[3] = {x + dx, y + dy, z + dz};
    BoundingGeometry2D* walls = movement->boundary;
    const auto sweepWalls = [&] {
        if (!walls) return;
        movement->rebuildBoundarySegments();
        const Vector2 end = walls->sweepCircle(true, x, z, p[0], p[2], std::max(1.0f, radius * 0.25f));
        p[0] = end.x;
        p[2] = end.y;
    };
    if (sweep) {
        sweepWalls();
        if (!isSpaceFree(p[0], p[1], p[2], false)) {
            Game3DModel* blocker = pushedModel;
            if (!blocker) return false;
            if (blocker->occupySpace == 3) {
                // Slide round the obstacle's rim toward the wanted side.
                const float reach = radius + blocker->radius;
                const float vx = p[0] - blocker->x, vz = p[2] - blocker->z;
                const float length = std::sqrt(vx * vx + vz * vz);
                if (!(length > 0.0f)) return false;
                p[0] = blocker->x + vx / length * reach;
                p[1] = 0.0f;
                p[2] = blocker->z + vz / length * reach;
                sweepWalls();
            } else if (blocker->occupySpace == 2) {
                p[0] -= dx * 0.5f, p[1] -= dy * 0.5f, p[2] -= dz * 0.5f;
                Vector3 u = {blocker->x - x, 0.0f, blocker->z - z};
                const float length = std::sqrt(u.x * u.x + u.z * u.z);
                if (length > 0.0f) {
                    u.x /= length, u.z /= length;
                } else {
                    u = {0.0f, 0.0f, -1.0f};
                    rotateAboutY(u, float(randomInt(0, 360)));
                }
                const float sx = p[0] - x, sy = p[1] - y, sz = p[2] - z;
                const float rate = frameRate();
                const float push = std::sqrt(sx * sx + sy * sy + sz * sz) * (rate > 0.0f ? 30.0f / rate : 1.0f);
                if (blocker->movement) blocker->movement->translateIfClear(u.x * push, 0.0f, u.z * push);
                onPushModel(blocker);
                lockstepLog(">> %d: pushed from input move to %f, %f", blocker->unitNumber, double(blocker->x),
                            double(blocker->z));
            } else {
                return false;
            }
        }
    }
    if (p[0] == x && p[2] == z) return false;
    movement->goToPoint(1, p[0], p[1], p[2], 0.0f);
    return true;
}

}  // namespace keld
