// The fighter's side of moving: its height over the ground, the lock that
// halts or frees its movement, stun and slow, dash and jump, correction of a
// wanted point against the navigation data and the space occupiers, random
// points around it, and the approach spots other fighters reserve around it.
#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterDirections.h"
#include "framework/fighters/FighterTable.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

using fighters::randomGroundDirection;
using fighters::turnAboutVertical;

constexpr int32_t kKnockedDownState = 102;
constexpr int32_t kRootedAnimationState = 107;
constexpr float kSameOffset = 0.0001f;
constexpr float kGiveWaySeconds = 3.0f;

// The first t in [0, 1] at which start + t * a touches the circle of radius r
// about the blocker (b = start - blocker); -1 when the move never touches it,
// including a move of length 0 (no quadratic to solve).
float firstContact(float ax, float az, float bx, float bz, float r) {
    const double qa = double(ax) * ax + double(az) * az;
    if (qa <= 0.0) return -1.0f;
    const double qb = 2.0 * (double(ax) * bx + double(az) * bz);
    const double qc = double(bx) * bx + double(bz) * bz - double(r) * r;
    const double disc = qb * qb - 4.0 * qa * qc;
    if (disc < 0.0) return -1.0f;
    const double root = std::sqrt(disc);
    const double t1 = (-qb - root) / (2.0 * qa), t2 = (-qb + root) / (2.0 * qa);
    if (t1 >= 0.0 && t1 <= 1.0) return float(t1);
    if (t2 >= 0.0 && t2 <= 1.0) return float(t2);
    return -1.0f;
}

}  // namespace

// --- Height -------------------------------------------------------------------

void Game3DModel::updateHeight() {
    if (!isActiveInWorld() || digTime != -1.0f || globalAnimator().isAnimating(this, &y)) return;
    if (airborne) {
        IBattleWorld* world = currentBattleWorld();
        const float gravity = world ? world->gravity() : 2.0f;
        const float f = frameFactor() * timeScale;
        float height = y + verticalSpeed * f;
        verticalSpeed -= gravity * f;
        if (height < lastGroundHeight) {
            height = lastGroundHeight;
            airborne = 0;
            setPosition(x, height, z);
            onLanded();
            return;
        }
        setPosition(x, height, z);
        return;
    }
    IBattleWorld* world = currentBattleWorld();
    Model* ground = world ? world->groundModel() : nullptr;
    if (!ground) {
        if (!followGround && flyHeight > 0.0f && actionState != kKnockedDownState) setPosition(x, flyHeight, z);
        lastGroundHeight = y;
        return;
    }
    if (x == lastGroundQueryPosition[0] && z == lastGroundQueryPosition[2]) {
        if (followGround) groundHeight = y;
        return;
    }
    const float start[3] = {x, y + groundProbeHeight, z};
    const float down[3] = {0.0f, -1.0f, 0.0f};
    float hit[3] = {0.0f, 0.0f, 0.0f};
    float distance = -1.0f;
    if (cacheGroundQuery) {
        // The remembered mesh narrows the test; the engine's triangle
        // parameter would test that one triangle alone and keep a floor that
        // runs on under a raised block, so the nearest hit in the mesh counts.
        if (groundQueryZone >= 0) {
            distance = ground->raycast(start, down, hit, false, static_cast<KeldModel*>(groundQueryHint), -1, true);
        }
        if (distance < 0.0f) distance = ground->raycast(start, down, hit, false, nullptr, -1, true);
        if (distance >= 0.0f) {
            groundQueryZone = ground->lastHitTriangle;
            groundQueryHint = ground->lastHitMesh;
        }
    } else {
        distance = ground->raycast(start, down, hit, false, nullptr, -1, true);
    }
    const float h = distance >= 0.0f ? hit[1] + flyHeight : y;
    lastGroundQueryPosition[0] = x;
    lastGroundQueryPosition[2] = z;
    if (followGround) {
        setPosition(x, h, z);
        lastGroundHeight = h;
        groundHeight = h;
    } else {
        groundHeight = h;
        lastGroundHeight = y;
    }
}

void Game3DModel::jump(float speed) {
    verticalSpeed = speed;
    airborne = speed > 0.0f ? 1 : 0;
}

// --- Movement lock, stun and slow -----------------------------------------------

void Game3DModel::updateMovementLock() {
    if (!movement) return;
    const bool freeState = actionState == ACTION_NORMAL || (actionState == ACTION_HIT_REACTION && moveDuringHitReaction);
    const bool weaponAllows =
        !currentWeapon || !currentWeapon->isReloading() || currentWeapon->moveWhileReloading;
    const bool mayMove = freeState && !dashing && !dead && stunTime <= 0.0f && rootingAttackCount == 0 &&
                         holdCount <= 0 && animationState != kRootedAnimationState && weaponAllows;
    const bool free = movement->canMove();
    if (mayMove && !free) movement->resume(0.0f);
    else if (!mayMove && free) movement->halt(0.0f);
}

bool Game3DModel::refreshCanMove() {
    updateMovementLock();
    return movement && movement->canMove();
}

void Game3DModel::stun(float seconds, bool shown) {
    if (movement) {
        movement->halt(0.0f);
        if (!movementAggro) {
            if (stunKeepsPath) movement->replanIfPending();
            else movement->stop(false);
        }
    }
    interruptAttack(false);
    stunTime = seconds > 0.0f ? std::max(seconds, stunTime) : 0.0f;
    stunShown = shown ? 1 : 0;
    syncFighterRow();
}

void Game3DModel::endStun() {
    stunTime = 0.0f;
    updateMovementLock();
    syncFighterRow();
}

void Game3DModel::slow(float seconds, float factor) {
    slowTime = seconds;
    slowFactor = factor;
    if (movement) movement->updateGroupForSpeed(factor);
    if (slowAffectsAnimation && stateAnimationActive)
        playbackSpeed = animationSpeed * factor * (playbackSpeed < 0.0f ? -1.0f : 1.0f);
}

void Game3DModel::endSlow() {
    if (slowFactor == 1.0f) return;
    if (slowAffectsAnimation && stateAnimationActive)
        playbackSpeed = animationSpeed * (playbackSpeed < 0.0f ? -1.0f : 1.0f);
    slowFactor = 1.0f;
    slowTime = 0.0f;
    if (movement) movement->updateGroupForSpeed(1.0f);
}

// --- Dash -------------------------------------------------------------------------

bool Game3DModel::canDash() { return dashReady && refreshCanMove() && !isStunned(); }

float Game3DModel::dash(float dx, float dy, float dz, float distance, float duration) {
    // Directions come from players' input: refuse what is not a number.
    if (!fighters::allFinite(dx, dy, dz) || !std::isfinite(distance) || !std::isfinite(duration)) return 0.0f;
    if (!canDash()) return 0.0f;
    if (distance == 0.0f) distance = dashDistance;
    if (dx == 0.0f && dy == 0.0f && dz == 0.0f) {
        const Vector3 forward = getForwardVector();
        const float sign = playerNumber != 0 ? -1.0f : 1.0f;
        dx = forward.x * sign, dy = forward.y * sign, dz = forward.z * sign;
    } else {
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (length != 1.0f) dx /= length, dy /= length, dz /= length;
    }
    if (duration != 0.0f && hasAnimationNamed(dashAnimationName)) duration = getAnimationDuration(dashAnimationName);
    float point[3] = {x + dx * distance, 0.0f, z + dz * distance};
    const float wantedX = point[0] - x, wantedZ = point[2] - z;
    resolveMoveTarget(point, false, true);
    if ((point[0] - x) * wantedX + (point[2] - z) * wantedZ < 0.0f) return 0.0f;
    dashing = 1;
    dashReady = 0;
    if (movement) movement->stop(false);
    if (duration != 0.0f) playOneShot(dashAnimationName, false, 0.0f);
    if (!dashSounds.empty())
        SoundManager::playAt(dashSounds[size_t(localRandomInt(0, int32_t(dashSounds.size()) - 1))], x, y, z);
    animateProperty(this, &x, point[0], duration, 0, 0.0f, AnimatedProperty::Position);
    animateProperty(this, &z, point[2], duration, 0, 0.0f, AnimatedProperty::Position);
    delayCall(SpecificFunctor(this, &Game3DModel::endDash), nullptr, duration);
    delayCall(SpecificFunctor(this, &Game3DModel::enableDash), nullptr, dashCooldown);
    return duration;
}

void Game3DModel::endDash() { dashing = 0; }

void Game3DModel::enableDash() { dashReady = 1; }

float Game3DModel::dashCooldownLeft() const {
    return globalDelayObject().delayTimeLeft(SpecificFunctor(const_cast<Game3DModel*>(this), &Game3DModel::enableDash));
}

// --- Wanted points ------------------------------------------------------------------

float Game3DModel::resolveMoveTarget(float point[3], bool snapToMesh, bool avoidFighters) {
    if (!fighters::allFinite(point[0], point[1], point[2])) return 0.0f;
    const float sx = x, sy = y, sz = z;
    const float ox = point[0] - sx, oy = point[1] - sy, oz = point[2] - sz;
    float dist = std::sqrt(ox * ox + oy * oy + oz * oz);
    Game3DMovement* m = movement;
    if (m && m->boundary) {
        m->rebuildBoundarySegments();
        const Vector2 end = m->boundary->sweepCircle(false, sx, sz, point[0], point[2], 1.0f);
        point[0] = end.x, point[2] = end.y;
        dist = distanceToPoint(point[0], point[1], point[2]);
    } else if (m && m->navMesh) {
        NavMesh& mesh = *m->navMesh;
        m->applyZoneBlocking();
        const NavMeshZone* zone = mesh.findZone(Vector3{sx, sy, sz});
        auto snapNearest = [&](const Vector3& from) {
            Vector3 nearest;
            if (mesh.findNearestPoint(nearest, nullptr, -1, from)) point[0] = nearest.x, point[2] = nearest.z;
            dist = distanceToPoint(point[0], point[1], point[2]);
        };
        if (!zone || zone->blocked) {
            if (snapToMesh || dist == 0.0f) {
                snapNearest(Vector3{sx, sy, sz});
            } else {
                point[0] = sx, point[1] = sy, point[2] = sz;
            }
        } else if (!snapToMesh) {
            Vector3 reached;
            const Vector3 wanted{point[0], point[1], point[2]};
            const bool onMesh = mesh.traceLine(&reached, zone, Vector3{sx, sy, sz}, wanted);
            if (onMesh || reached.x != wanted.x || reached.z != wanted.z) point[0] = reached.x, point[2] = reached.z;
            else point[0] = sx, point[2] = sz;
            dist = distanceToPoint(point[0], point[1], point[2]);
        } else {
            if (dist == 0.0f) return 0.0f;
            const NavMeshZone* at = mesh.findZone(Vector3{point[0], point[1], point[2]});
            if (at && !at->blocked) dist = distanceToPoint(point[0], point[1], point[2]);
            else snapNearest(Vector3{point[0], point[1], point[2]});
        }
    } else if (m && m->navGrid) {
        float dx = ox, dz = oz;
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length < 0.001f) randomGroundDirection(dx, dz);
        else dx /= length, dz /= length;
        m->applyGridZoneCosts(false);
        Vector3 reached{point[0], point[1], point[2]};
        m->navGrid->traceLine(Vector3{sx, sy, sz}, Vector3{dx, 0.0f, dz}, nullptr, &reached, false, false, nullptr,
                              dist);
        point[0] = reached.x, point[2] = reached.z;
        dist = distanceToPoint(point[0], point[1], point[2]);
    }
    if (avoidFighters && !isSpaceFree(point[0], point[1], point[2], false) && pushedModel &&
        pushedModel->occupySpace != 2) {
        const float ax = point[0] - sx, az = point[2] - sz;
        const float t = firstContact(ax, az, sx - pushedModel->x, sz - pushedModel->z, pushedModel->radius + radius);
        if (t < 0.0f) {
            point[0] = sx, point[1] = sy, point[2] = sz;
            dist = 0.0f;
        } else {
            const float length = std::sqrt(ax * ax + az * az);
            point[0] = sx + ax / length * dist * t;
            point[2] = sz + az / length * dist * t;
            dist *= t;
        }
    }
    return dist;
}

Vector3 Game3DModel::randomPointAround(float inner, float outer) {
    if (outer == -1.0f) outer = inner > radius ? radius : 0.0f;
    const PointXZ offset = randomPointInRing(true, outer, inner);
    float point[3] = {x + offset.x, y, z + offset.z};
    resolveMoveTarget(point, true, true);
    return {point[0], point[1], point[2]};
}

bool Game3DModel::isSpaceFree(float px, float py, float pz, bool wallsOnly) {
    DataCollection* set = wallsOnly ? wallOccupiers : spaceOccupiers;
    Game3DModel* blocker = nullptr;
    // Every walking step asks, and there are seldom any walls: no walk then.
    // Nothing changes the set before the answer: its plain member list holds.
    if (set && !set->empty()) {
        for (Game3DModel* m : *FighterTable::current().membersOf(set)) {
            if (m->dead || m->currentGroup == 0 || !m->isActiveInWorld() || m->occupySpace == 1) continue;
            const float toPoint = m->distanceSquaredToPoint(px, py, pz);
            const float reach = m->radius + radius;
            if (!(toPoint < reach * reach) || !(toPoint < m->distanceSquaredToPoint(x, y, z))) continue;
            blocker = m;
            break;
        }
    }
    // The same blocker step after step keeps its watch: watching it anew
    // would allocate on every step of a blocked walk.
    if (pushedModel != blocker) watchPointer(&pushedModel, blocker);
    if (!blocker) return true;
    if (hasOrder() && blocker->occupySpace == 4) aggro(blocker, false, false);
    return false;
}

// --- Approach spots -----------------------------------------------------------------

Vector3 Game3DModel::findApproachDirection(Game3DModel* approacher, float px, float py, float pz, float distance) {
    if (distance == 0.0f || !fighters::allFinite(px, py, pz) || !std::isfinite(distance)) return {};
    const bool rotateAllowed = !approacher || !approacher->movement || !approacher->movement->strictSpots;
    if (maxApproachStep > 0.0f) distance = std::min(distance, maxApproachStep);
    float bx = 0.0f, by = 0.0f, bz = 1.0f;
    if (px == x && pz == z) {
        turnAboutVertical(bx, bz, randomFloat(0.0f, 360.0f));
    } else {
        const float dx = px - x, dz = pz - z;
        const float length = std::sqrt(dx * dx + dz * dz);
        bx = dx / length * distance, bz = dz / length * distance;
    }
    const float core = approacher ? approacher->radius : 0.6f * radius;
    float vx = bx, vy = by, vz = bz;
    float best = 0.0f;
    Game3DModel* blocker = nullptr;
    float a = 15.0f;
    auto turn = [&] {
        vx = bx, vy = by, vz = bz;
        turnAboutVertical(vx, vz, a);
        a = a < 0.0f ? 15.0f - a : -a;
    };
    bool searching = !approachReservations.empty();
    while (searching) {
        bool turnedInPass = false;
        bool again = false;
        for (const ApproachReservation& r : approachReservations) {
            if (std::fabs(a) > 180.0f) {
                if (!rotateAllowed) return {};
                vx = bx, vy = by, vz = bz;
                searching = false;
                break;
            }
            float reach = core + r.radius;
            if (approacher && approacher->team != team) reach *= 0.5f;
            const float gx = vx - r.x, gz = vz - r.z;
            if (!(gx * gx + gz * gz < reach * reach)) {
                // Free of this one after a turn: check the new spot against all.
                if (turnedInPass) {
                    again = true;
                    break;
                }
                continue;
            }
            auto* holder = r.claimant.as<Game3DModel>();
            if (!rotateAllowed && holder && holder != approacher && holder->canGiveWay && team != approacher->team) {
                const float dA = approacher->distanceToPoint(x + vx, y + vy, z + vz);
                const float dH = holder->distanceToPoint(x + r.x, y + r.y, z + r.z);
                const float gap = std::fabs(dA - dH);
                if (dA < dH && gap > 4.0f * (core + holder->radius) && gap > best) {
                    best = gap;
                    blocker = holder;
                    continue;
                }
            }
            turn();
            turnedInPass = true;
        }
        if (searching && !again && !turnedInPass) searching = false;
    }
    if (probingApproach) return {vx, vy, vz};
    if (blocker) {
        blocker->giveWay();
        releaseApproachPointsOf(blocker);
    }
    ApproachReservation spot;
    spot.radius = core;
    spot.x = vx, spot.y = vy, spot.z = vz;
    spot.claimant.reset(approacher);
    approachReservations.push_back(spot);
    return {vx, vy, vz};
}

bool Game3DModel::canApproach(Game3DModel* approacher, float px, float py, float pz, float distance) {
    probingApproach = 1;
    const Vector3 offset = findApproachDirection(approacher, px, py, pz, distance);
    probingApproach = 0;
    return offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f;
}

void Game3DModel::releaseApproachPoint(float px, float pz) {
    const auto it = std::find_if(approachReservations.begin(), approachReservations.end(),
                                 [&](const ApproachReservation& r) {
                                     return std::fabs(r.x - px) <= kSameOffset && std::fabs(r.z - pz) <= kSameOffset;
                                 });
    if (it != approachReservations.end()) approachReservations.erase(it);
}

void Game3DModel::releaseApproachPointsOf(Game3DModel* holder) {
    const auto it =
        std::find_if(approachReservations.begin(), approachReservations.end(),
                     [&](const ApproachReservation& r) { return r.claimant.get() == static_cast<ReferenceObject*>(holder); });
    if (it != approachReservations.end()) approachReservations.erase(it);
}

void Game3DModel::giveWay() {
    if (!movement || !movement->strictSpots) return;
    movement->releaseAggro();
    canGiveWay = 0;
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Game3DModel::allowGiveWay));
    delayCall(SpecificFunctor(this, &Game3DModel::allowGiveWay), nullptr, kGiveWaySeconds);
}

void Game3DModel::allowGiveWay() { canGiveWay = 1; }

}  // namespace keld
