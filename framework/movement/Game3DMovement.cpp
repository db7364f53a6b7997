#include "framework/movement/Game3DMovement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <typeinfo>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/data/DataCollection.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/NavMesh.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Angles.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

namespace {
// The zone views every movement applies before it uses the mesh.
std::map<int32_t, bool>& sharedZoneStates() {
    static std::map<int32_t, bool> states;
    return states;
}
// What the last applied private view closed: zone indices and layer bits.
std::vector<int32_t>& zonesBlockedByLastMover() {
    static std::vector<int32_t> zones;
    return zones;
}
std::vector<int32_t>& masksBlockedByLastMover() {
    static std::vector<int32_t> masks;
    return masks;
}
std::vector<int32_t>& gridZonesChangedByLastMover() {
    static std::vector<int32_t> zones;
    return zones;
}

constexpr float kSweepRadius = 1.0f;
constexpr float kSameSpot = 0.0001f;

bool movementFinite3(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

float lengthXZ(float x, float z) { return std::sqrt(x * x + z * z); }

// Seconds times the frame rate as whole updates; NaN gives 0 and a huge
// product the largest count rather than an undefined conversion.
int32_t updatesFor(float seconds) {
    const double n = double(seconds) * double(frameRate());
    if (!(n == n)) return 0;
    if (n >= 2147483647.0) return 2147483647;
    if (n <= -2147483648.0) return -2147483647 - 1;
    return int32_t(n);
}

Game3DModel* asFighter(Object* object) { return dynamic_cast<Game3DModel*>(object); }

// A keep-away goal often lies at exactly the distance; walking there lands a
// rounding short of it, which must count as far enough or the order re-plans
// the same escape for ever.
constexpr float kFarEnoughSlack = 0.001f;

bool farEnough(const Object3D& from, const float* point, float distance) {
    const float dx = from.x - point[0], dy = from.y - point[1], dz = from.z - point[2];
    const float reach = std::max(distance - kFarEnoughSlack, 0.0f);
    return dx * dx + dy * dy + dz * dz >= reach * reach;
}
}  // namespace

PointXZ nearestOpenPoint(const NavGrid& grid, float x, float z, float radius) {
    const NavCell here = grid.cellAt(x, z);
    const NavCell cell = grid.nearestOpenCell(here, here);
    const PointXZ q = grid.cellCenter(cell.column, cell.row);
    const int32_t zone = grid.zoneAt(q.x, q.z);
    if (zone < 0 || !(grid.costOf(zone) > 0.0f)) return {};
    const float dx = q.x - x, dz = q.z - z;
    if (!(dx * dx + dz * dz <= radius * radius)) return {};
    return q;
}

Game3DMovement::Game3DMovement(Object3D* movedObject) {
    className_ = "Game3DMovement";
    target = movedObject;
    // The registry walks runs of movements in one call.
    batchUpdate = &Game3DMovement::updateEntries;
    batchSelf = this;
    Game3DMovement::initMovement();
}

Game3DMovement::~Game3DMovement() {
    aggro = 0;
    setFollowedModel(nullptr);
    setAggroTarget(nullptr);
    setCandidateCollection(nullptr);
    globalDelayObject().cancelDelayedCallsOf(this, -1, true);
    stopAnimationsOf(this, true);
    if (ownsNavigation) {
        delete navMesh;
        delete navGrid;
        delete boundary;
        delete sightGeometry;
    }
    navMesh = nullptr;
    navGrid = nullptr;
    boundary = nullptr;
    sightGeometry = nullptr;
}

void Game3DMovement::initMovement() {
    initMovable();
    moveState = -1;
    bindIntProperty("aggro", &aggro, 0);
    setUpdateGroup(2010);
}

void Game3DMovement::updateGroupForSpeed(float factor) {
    // A NaN or huge product lands in the top group instead of wrapping.
    const float wanted = 2000.0f + std::fabs(moveSpeed) * factor * 10.0f;
    const int32_t group = std::isnan(wanted) ? 2000 : wanted >= 2999.0f ? 2999 : static_cast<int32_t>(wanted);
    setUpdateGroup(std::max(group, 2000));
}

Game3DModel* Game3DMovement::ownFighter() {
    if (target != fighterCastFor_) {
        fighterCastFor_ = target;
        ownFighter_ = asFighter(target);
    }
    return ownFighter_;
}

void Game3DMovement::setFollowedModel(Object* model) {
    if (model == followedModel) return;
    if (followedModel && (followOffset[0] != 0.0f || followOffset[1] != 0.0f || followOffset[2] != 0.0f)) {
        if (Game3DModel* old = asFighter(followedModel)) old->releaseApproachPointsOf(ownFighter());
        followOffset[0] = followOffset[1] = followOffset[2] = 0.0f;
    }
    watchPointer(&followedModel, model);
}

bool Game3DMovement::isGridZoneOpen(int32_t zone) const {
    if (zone < 0) return false;
    const auto it = closedGridZones.find(zone);
    return it == closedGridZones.end() || !it->second;
}

void Game3DMovement::resetSharedZoneBlocking() {
    sharedZoneStates().clear();
    zonesBlockedByLastMover().clear();
    masksBlockedByLastMover().clear();
    gridZonesChangedByLastMover().clear();
}

void Game3DMovement::setSharedZonePassable(int32_t zone, bool passable) {
    if (zone < 0) return;
    sharedZoneStates()[zone] = !passable;
}

void Game3DMovement::reopenZonesOfLastMover(NavMesh* mesh) {
    if (mesh) {
        for (int32_t zone : zonesBlockedByLastMover())
            if (NavMeshZone* z = const_cast<NavMeshZone*>(mesh->getZone(zone))) mesh->unblockZone(z);
        for (int32_t layer : masksBlockedByLastMover()) mesh->unblockZones(layer, nullptr);
    }
    zonesBlockedByLastMover().clear();
    masksBlockedByLastMover().clear();
}

// --- Zones, boundary, grid costs, straight lines ---------------------------

void Game3DMovement::applyZoneBlocking() {
    if (!navMesh) return;
    reopenZonesOfLastMover(navMesh);
    // Zone indices outside this mesh are ignored.
    auto zoneAt = [this](int32_t index) { return const_cast<NavMeshZone*>(navMesh->getZone(index)); };
    for (const auto& [index, blocked] : sharedZoneStates()) {
        NavMeshZone* zone = zoneAt(index);
        if (!zone) continue;
        if (blocked) navMesh->blockZone(zone);
        else navMesh->unblockZone(zone);
    }
    for (const auto& [index, blocked] : zoneOverrides) {
        NavMeshZone* zone = zoneAt(index);
        if (!zone) continue;
        if (blocked) {
            navMesh->blockZone(zone);
            zonesBlockedByLastMover().push_back(index);
        } else {
            navMesh->unblockZone(zone);
        }
    }
    for (const auto& [layer, blocked] : zoneMaskOverrides) {
        if (blocked) {
            navMesh->blockZones(layer, nullptr);
            masksBlockedByLastMover().push_back(layer);
        } else {
            navMesh->unblockZones(layer, nullptr);
        }
    }
}

void Game3DMovement::clearZoneOverride(int32_t zone) { zoneOverrides.erase(zone); }

void Game3DMovement::setZonePassable(int32_t zone, bool passable) {
    if (zone < 0) return;
    zoneOverrides[zone] = !passable;
}

void Game3DMovement::setZoneMaskPassable(int32_t mask, bool passable) { zoneMaskOverrides[mask] = !passable; }

void Game3DMovement::rebuildBoundarySegments() {
    if (!boundary) return;
    boundary->removeGroup(120);
    for (const BoundarySegment& s : boundarySegments) boundary->addSegment(s.x1, s.z1, s.x2, s.z2, 120);
}

void Game3DMovement::addBoundarySegment(float x1, float z1, float x2, float z2) {
    if (!boundary) return;
    boundarySegments.push_back({120, x1, z1, x2, z2});
}

void Game3DMovement::removeBoundarySegment(float x1, float z1, float x2, float z2) {
    if (!boundary) return;
    boundarySegments.erase(std::remove_if(boundarySegments.begin(), boundarySegments.end(),
                                          [&](const BoundarySegment& s) {
                                              return s.x1 == x1 && s.z1 == z1 && s.x2 == x2 && s.z2 == z2;
                                          }),
                           boundarySegments.end());
}

void Game3DMovement::applyGridZoneCosts(bool useSightSet) {
    if (!navGrid) return;
    std::vector<int32_t>& changed = gridZonesChangedByLastMover();
    for (int32_t zone : changed) navGrid->setZoneCost(zone, 1.0f);
    changed.clear();
    for (const auto& [zone, cost] : gridZoneCosts) {
        navGrid->setZoneCost(zone, cost);
        changed.push_back(zone);
    }
    std::vector<int32_t> closed;
    for (const auto& [zone, isClosed] : useSightSet ? sightClosedGridZones : closedGridZones) {
        if (zone < 0 || !isClosed) continue;
        closed.push_back(zone);
        navGrid->setZoneCost(zone, -1.0f);
        changed.push_back(zone);
    }
    navGrid->setClosedZones(int32_t(closed.size()), closed.data());
}

bool Game3DMovement::isStraightPathClear(bool useBoundary, float fromX, float fromY, float fromZ, float toX,
                                         float toY, float toZ) {
    BoundingGeometry2D* geometry = useBoundary ? nullptr : sightGeometry;
    if (!geometry && boundary) {
        rebuildBoundarySegments();
        geometry = boundary;
    }
    if (geometry) {
        const Vector2 end = geometry->sweepCircle(false, fromX, fromZ, toX, toZ, kSweepRadius);
        return std::fabs(end.x - toX) <= kSameSpot && std::fabs(end.y - toZ) <= kSameSpot;
    }
    if (navMesh) {
        applyZoneBlocking();
        return navMesh->isLineWalkable(nullptr, {fromX, fromY, fromZ}, {toX, toY, toZ});
    }
    if (navGrid && !sightClosedGridZones.empty()) {
        applyGridZoneCosts(true);
        const float dx = toX - fromX, dz = toZ - fromZ;
        const float d = lengthXZ(dx, dz);
        if (d <= 0.0f) return true;
        const float walked = navGrid->traceLine({fromX, fromY, fromZ}, {dx / d, 0.0f, dz / d}, nullptr, nullptr,
                                                false, false, nullptr, d);
        return std::fabs(walked - d) < 0.001f;
    }
    return true;
}

bool Game3DMovement::meshPointOpen(float x, float z) const {
    const NavMeshZone* zone = navMesh->findZone(Vector3{x, 0.0f, z});
    return zone && !zone->blocked;
}

// --- Turning ----------------------------------------------------------------

bool Game3DMovement::turnToAngle(bool force, float yaw, float tolerance) {
    if (!target) return false;
    if (!turningEnabled && !force) return false;
    if (force) turnedThisUpdate = 0;
    const float current = target->rotationY;
    const float goal = wrapAngleRange(yaw, current - 180.0f, current + 180.0f);
    if (!turnedThisUpdate) {
        lastTurnDelta = goal - current;
        if (current != goal) {
            const float stepSize = getTurnSpeed() * timeScale;
            const float rest = goal - current;
            const float next = std::fabs(rest) <= stepSize ? goal : current + (rest > 0.0f ? stepSize : -stepSize);
            target->setRotation(target->rotationX, next, target->rotationZ);
        }
        turnedThisUpdate = 1;
    }
    return std::fabs(target->rotationY - goal) <= tolerance;
}

bool Game3DMovement::turnToFacePoint(bool force, float x, float y, float z, float tolerance) {
    if (!target) return false;
    if (!turningEnabled && !force) return false;
    const Vector3 look = target->getLookAtRotation(x, y, z);
    if (maxPitch > 0.0f) {
        float pitch = target->rotationX + (look.x - target->rotationX) * 0.25f;
        pitch = std::clamp(wrapAngleRange(pitch, -180.0f, 180.0f), -maxPitch, maxPitch);
        target->setRotation(pitch, target->rotationY, target->rotationZ);
    }
    if (look.y != target->rotationY) return turnToAngle(force, look.y, tolerance);
    turnedThisUpdate = 1;
    lastTurnDelta = 0.0f;
    return true;
}

// --- Orders -----------------------------------------------------------------

void Game3DMovement::recordPosition() {
    if (!target) return;
    lastTargetPosition[0] = target->x;
    lastTargetPosition[1] = target->y;
    lastTargetPosition[2] = target->z;
}

bool Game3DMovement::followedModelMoved() const {
    const auto* f = dynamic_cast<const Object3D*>(followedModel);
    return f && (f->x != followedPositionAtPlan[0] || f->z != followedPositionAtPlan[2]);
}

bool Game3DMovement::hasMovedSinceRecord() const {
    return target && (target->x != lastTargetPosition[0] || target->z != lastTargetPosition[2]);
}

void Game3DMovement::clearMovingFlag() {
    if (moving <= 1) setIntProperty("moving", 0);
}

void Game3DMovement::startApproachInSight(float x, float y, float z, float distance) {
    moveState = 0;
    arrivalDistance = distance;
    destination[0] = x, destination[1] = y, destination[2] = z;
    requestPath();
}

void Game3DMovement::startApproach(uint8_t sweep, float x, float y, float z, float distance) {
    moveState = 1;
    arrivalDistance = distance;
    sweepOption = sweep;
    destination[0] = x, destination[1] = y, destination[2] = z;
    requestPath();
}

void Game3DMovement::goToPointInSight(float x, float y, float z, float distance) {
    if (!movementFinite3(x, y, z) || !std::isfinite(distance)) return;
    setFollowedModel(nullptr);
    startApproachInSight(x, y, z, distance);
}

void Game3DMovement::goToPoint(uint8_t sweep, float x, float y, float z, float distance) {
    if (!movementFinite3(x, y, z) || !std::isfinite(distance)) return;
    setFollowedModel(nullptr);
    startApproach(sweep, x, y, z, distance);
}

void Game3DMovement::followModelInSight(Game3DModel* model, float distance) {
    setFollowedModel(model);
    const float current = lengthXZ(followOffset[0], followOffset[2]);
    if ((spreadAroundFollowed && current != distance) || strictSpots) claimSpotAroundFollowed(distance);
    if (!model || followedModel != model) return;
    startApproachInSight(model->x, model->y, model->z, distance);
}

void Game3DMovement::followModel(Game3DModel* model, uint8_t sweep, float distance) {
    setFollowedModel(model);
    const float current = lengthXZ(followOffset[0], followOffset[2]);
    if ((spreadAroundFollowed && current != distance) || strictSpots) claimSpotAroundFollowed(distance);
    if (!model || followedModel != model) return;
    startApproach(sweep, model->x, model->y, model->z, distance);
}

void Game3DMovement::claimSpotAroundFollowed(float distance) {
    Game3DModel* followed = asFighter(followedModel);
    if (!followed || !target) return;
    Game3DModel* self = ownFighter();
    float current = std::sqrt(followOffset[0] * followOffset[0] + followOffset[1] * followOffset[1] +
                              followOffset[2] * followOffset[2]);
    if (current > 0.0f && std::fabs(current - distance) > 1.0f) {
        followed->releaseApproachPointsOf(self);
        followOffset[0] = followOffset[1] = followOffset[2] = 0.0f;
        current = 0.0f;
    }
    const Vector3 fresh = followed->findApproachDirection(self, target->x, target->y, target->z, distance);
    const bool none = fresh.x == 0.0f && fresh.y == 0.0f && fresh.z == 0.0f;
    if (strictSpots && none) {
        if (current == 0.0f) {
            setFollowedModel(nullptr);
            releaseAggro();
        }
        return;
    }
    if (current > 0.0f) {
        auto distanceTo = [&](float ox, float oz) {
            const float dx = followed->x + ox - target->x, dz = followed->z + oz - target->z;
            return dx * dx + dz * dz;
        };
        if (distanceTo(fresh.x, fresh.z) > distanceTo(followOffset[0], followOffset[2])) {
            followed->releaseApproachPoint(fresh.x, fresh.z);
            return;
        }
        followed->releaseApproachPoint(followOffset[0], followOffset[2]);
    }
    followOffset[0] = fresh.x, followOffset[1] = fresh.y, followOffset[2] = fresh.z;
}

void Game3DMovement::keepAwayFromModel(Game3DModel* model, float distance) {
    if (!model || !std::isfinite(distance)) return;
    if (moveState == 2 && moving != 0 && followedModel == model &&
        model->distanceSquaredToPoint(destination[0], destination[1], destination[2]) >= distance * distance)
        return;
    setFollowedModel(model);
    startKeepAway(model->x, model->y, model->z, distance);
}

void Game3DMovement::keepAwayFromPoint(float x, float y, float z, float distance) {
    if (!movementFinite3(x, y, z) || !std::isfinite(distance)) return;
    if (moveState == 2 && moving != 0 && keepAwayPoint[0] == x && keepAwayPoint[1] == y && keepAwayPoint[2] == z) {
        const float dx = destination[0] - x, dy = destination[1] - y, dz = destination[2] - z;
        if (dx * dx + dy * dy + dz * dz >= distance * distance) return;
    }
    setFollowedModel(nullptr);
    startKeepAway(x, y, z, distance);
}

void Game3DMovement::keepAwayOnMesh(float px, float pz, float distance, float& ox, float& oz) {
    constexpr float kStep = 360.0f / 13.0f;
    float bestFar = 0.0f, farX = px, farZ = pz;
    float bestNear = 0.0f, nearX = px, nearZ = pz;
    float angle = kStep;
    auto finish = [&](float x, float z) {
        ox = x - px;
        oz = z - pz;
    };
    auto finishBest = [&] {
        if (bestNear != 0.0f) finish(nearX, nearZ);
        else finish(farX, farZ);
    };
    for (int32_t i = 0;; ++i) {
        Vector3 q;
        const Vector3 wanted{px + ox, 0.0f, pz + oz};
        const NavMeshZone* zone = navMesh->findNearestPoint(q, nullptr, -1, wanted);
        if (zone && !zone->blocked) {
            const float s = (q.x - wanted.x) * (q.x - wanted.x) + (q.z - wanted.z) * (q.z - wanted.z);
            if (s > bestFar) bestFar = s, farX = q.x, farZ = q.z;
            const float own = (q.x - target->x) * (q.x - target->x) + (q.z - target->z) * (q.z - target->z);
            if (s > 0.09f * distance * distance && (bestNear == 0.0f || own < bestNear))
                bestNear = s, nearX = q.x, nearZ = q.z;
            if (i > 11) return finishBest();
            if (s >= distance * distance) return finish(q.x, q.z);
        } else if (i >= 12) {
            return finishBest();
        }
        const float r = angle * 3.14159265f / 180.0f;
        const float c = std::cos(r), sn = std::sin(r);
        const float nx = ox * c - oz * sn, nz = ox * sn + oz * c;
        ox = nx, oz = nz;
        if (meshPointOpen(px + ox, pz + oz)) return;
        angle = (angle > 0.0f ? -1.0f : 1.0f) * float(i + 2) * kStep;
    }
}

void Game3DMovement::keepAwayOnGrid(float px, float pz, float current, float distance, float dx, float dz,
                                    float& ox, float& oz) {
    static constexpr float kTurns[] = {15.0f, -15.0f, 30.0f, -45.0f, 75.0f, -120.0f, 195.0f};
    auto open = [&](float x, float z) { return isGridZoneOpen(navGrid->zoneAt(px + x, pz + z)); };
    auto series = [&]() {
        if (open(ox, oz)) return true;
        for (float turn : kTurns) {
            const float r = turn * 3.14159265f / 180.0f;
            const float c = std::cos(r), s = std::sin(r);
            const float nx = ox * c - oz * s, nz = ox * s + oz * c;
            ox = nx, oz = nz;
            if (open(ox, oz)) return true;
        }
        return false;
    };
    if (series()) return;
    const float scale = std::max(1.05f * current, 0.5f * distance);
    ox = dx * scale, oz = dz * scale;
    const float keepX = ox, keepZ = oz;
    if (!series()) ox = keepX, oz = keepZ;
}

void Game3DMovement::startKeepAway(float px, float py, float pz, float distance) {
    if (!target) return;
    moveState = 2;
    arrivalDistance = distance;
    keepAwayPoint[0] = px, keepAwayPoint[1] = py, keepAwayPoint[2] = pz;
    float dx = target->x - px, dz = target->z - pz;
    const float current = lengthXZ(dx, dz);
    const auto* followed = dynamic_cast<const Object3D*>(followedModel);
    const float toDestination = lengthXZ(destination[0] - target->x, destination[2] - target->z);
    if (moving != 0 && followed && std::fabs(followed->x - px) <= kSameSpot &&
        std::fabs(followed->y - py) <= kSameSpot && std::fabs(followed->z - pz) <= kSameSpot &&
        toDestination < lengthXZ(destination[0] - followed->x, destination[2] - followed->z) &&
        keepAwayRetries <= 9) {
        dx = destination[0] - px;
        dz = destination[2] - pz;
        ++keepAwayRetries;
    } else {
        keepAwayRetries = 0;
    }
    const float length = lengthXZ(dx, dz);
    // Standing on the point itself: away along +x rather than a NaN direction.
    if (length > 0.0f) dx /= length, dz /= length;
    else dx = 1.0f, dz = 0.0f;
    const float reach = std::max(current, distance);
    float ox = dx * reach, oz = dz * reach;
    if (navMesh) {
        applyZoneBlocking();
        if (!meshPointOpen(px + ox, pz + oz)) keepAwayOnMesh(px, pz, distance, ox, oz);
    } else if (navGrid) {
        keepAwayOnGrid(px, pz, current, distance, dx, dz, ox, oz);
    } else if (boundary) {
        rebuildBoundarySegments();
        const Vector2 end = boundary->sweepCircle(true, target->x, target->z, px + ox, pz + oz, kSweepRadius);
        ox = end.x - px;
        oz = end.y - pz;
    }
    destination[0] = px + ox, destination[1] = target->y, destination[2] = pz + oz;
    requestPath();
}

bool Game3DMovement::isOrderSatisfied() {
    if (!target) return false;
    switch (moveState) {
        case 0:
            return isStraightPathClear(false, target->x, target->y, target->z, destination[0], destination[1],
                                       destination[2]);
        case 1:
            return true;
        case 2: {
            if (!farEnough(*target, keepAwayPoint, arrivalDistance)) return false;
            return !needsLineOfSight || isStraightPathClear(false, target->x, target->y, target->z,
                                                            keepAwayPoint[0], keepAwayPoint[1], keepAwayPoint[2]);
        }
        default:
            return false;
    }
}

bool Game3DMovement::isOnFinalLeg() {
    const int32_t from = path.getWaypointCount() - legsToFollowed;
    const int32_t index = path.getCurrentIndex();
    if (index >= from) return true;
    if (index < from - 1) return false;
    Game3DModel* followed = asFighter(followedModel);
    return followed && followed->isMovingOrDashing();
}

void Game3DMovement::addFollowedTail(bool offsetGoal) {
    const auto* followed = dynamic_cast<const Object3D*>(followedModel);
    if (offsetGoal && followed) path.addWaypoint(-1, followed->x, followed->z, 0.0f);
}

void Game3DMovement::requestPath() {
    if (!target) return;
    recordPosition();
    const auto* followed = dynamic_cast<const Object3D*>(followedModel);
    if (followed) {
        followedPositionAtPlan[0] = followed->x;
        followedPositionAtPlan[1] = followed->y;
        followedPositionAtPlan[2] = followed->z;
    }
    legsToFollowed = 2;
    const bool hasOffset = followOffset[0] != 0.0f || followOffset[1] != 0.0f || followOffset[2] != 0.0f;
    bool offsetGoal = followed && hasOffset && (moveState == 0 || moveState == 1);
    float gx = destination[0], gz = destination[2];
    if (offsetGoal) gx = followed->x + followOffset[0], gz = followed->z + followOffset[2];

    const bool satisfied = isOrderSatisfied();
    const bool away = target->x != gx || target->z != gz;
    bool plan = false;
    if (moveState == 2) {
        plan = away && !satisfied;
    } else if (moveState > 2 || !satisfied) {
        plan = away;
    } else if (strictSpots && !isOnFinalLeg()) {
        plan = away;
    } else {
        const float dx = target->x - destination[0], dy = target->y - destination[1], dz = target->z - destination[2];
        plan = away && dx * dx + dy * dy + dz * dz > arrivalDistance * arrivalDistance;
    }
    if (!plan) return;

    path.clear();
    const float ox = target->x, oz = target->z;
    if (!navMesh) {
        if (navGrid && boundary) {
            rebuildBoundarySegments();
            const Vector2 end = boundary->sweepCircle(false, ox, oz, gx, gz, kSweepRadius);
            bool straight = std::fabs(end.x - gx) <= kSameSpot && std::fabs(end.y - gz) <= kSameSpot;
            if (straight && offsetGoal) {
                const Vector2 tail = boundary->sweepCircle(false, ox, oz, followed->x, followed->z, kSweepRadius);
                straight = std::fabs(tail.x - followed->x) <= kSameSpot && std::fabs(tail.y - followed->z) <= kSameSpot;
            }
            if (straight) {
                path.addWaypoint(-1, ox, oz, 0.0f);
                path.addWaypoint(-1, gx, gz, 0.0f);
                addFollowedTail(offsetGoal);
                planned = 1;
                return;
            }
            applyGridZoneCosts(false);
        } else if (navGrid) {
            applyGridZoneCosts(false);
        } else if (boundary) {
            rebuildBoundarySegments();
            const Vector2 end = boundary->sweepCircle(sweepOption != 0, ox, oz, gx, gz, kSweepRadius);
            destination[0] = end.x, destination[1] = target->y, destination[2] = end.y;
            path.addWaypoint(-1, ox, oz, 0.0f);
            path.addWaypoint(-1, end.x, end.y, 0.0f);
            if (offsetGoal) {
                const Vector2 tail = boundary->sweepCircle(sweepOption != 0, end.x, end.y, followed->x, followed->z,
                                                           kSweepRadius);
                path.addWaypoint(-1, tail.x, tail.y, 0.0f);
            }
            planned = 1;
            return;
        } else {
            path.addWaypoint(-1, ox, oz, 0.0f);
            path.addWaypoint(-1, gx, gz, 0.0f);
            addFollowedTail(offsetGoal);
            planned = 1;
            return;
        }
    } else {
        applyZoneBlocking();
    }

    // Goal correction.
    bool appendTail = false;
    const float offsetLength = lengthXZ(followOffset[0], followOffset[2]);
    if (offsetGoal && lengthXZ(destination[0] - ox, destination[2] - oz) < offsetLength) {
        gx = destination[0], gz = destination[2];
        offsetGoal = false;
    }
    if (!offsetGoal) {
        if (navMesh && !keepGoalOffMesh && !meshPointOpen(gx, gz)) {
            Vector3 nearest;
            if (navMesh->findNearestPoint(nearest, nullptr, -1, {gx, 0.0f, gz})) gx = nearest.x, gz = nearest.z;
        }
    } else {
        if (navMesh) {
            if (!meshPointOpen(gx, gz)) {
                Vector3 p1, p2;
                const NavMeshZone* z1 = navMesh->findNearestPoint(p1, nullptr, -1, {followed->x, 0.0f, followed->z});
                const NavMeshZone* z2 = navMesh->findNearestPoint(p2, nullptr, -1, {gx, 0.0f, gz});
                if (z2 && z1 == z2) gx = p2.x, gz = p2.z;
                else if (z1) gx = p1.x, gz = p1.z;
            }
        } else if (navGrid && !isGridZoneOpen(navGrid->zoneAt(gx, gz))) {
            const PointXZ q = nearestOpenPoint(*navGrid, destination[0], destination[2], offsetLength);
            if (q.x != 0.0f || q.z != 0.0f) gx = q.x, gz = q.z;
        }
        appendTail = true;
        if (moveState == 0 &&
            !isStraightPathClear(false, gx, target->y, gz, destination[0], destination[1], destination[2])) {
            gx = destination[0], gz = destination[2];
            appendTail = false;
        }
    }

    if (navMesh) path.setNavMesh(navMesh);
    else path.setNavGrid(navGrid, 1.0f, 1.0f);
    path.find(ox, oz, 0.0f, gx, gz, 0.0f);
    if (path.isFailed() || path.getWaypointCount() == 0) {
        path.clear();
        path.addWaypoint(-1, ox, oz, 0.0f);
        path.addWaypoint(-1, gx, gz, 0.0f);
        if (appendTail) path.addWaypoint(-1, followed->x, followed->z, 0.0f);
        path.markFailed();
    } else if (appendTail) {
        const int32_t before = path.getWaypointCount();
        path.appendPath(gx, gz, 0.0f, followed->x, followed->z, 0.0f);
        legsToFollowed = path.getWaypointCount() - before + 1;
        if (path.isFailed()) {
            path.clear();
            path.addWaypoint(-1, ox, oz, 0.0f);
            path.addWaypoint(-1, followed->x, followed->z, 0.0f);
            path.addWaypoint(-1, followed->x, followed->z, 0.0f);
            path.markFailed();
        }
    }
    planned = 1;
}

void Game3DMovement::endPath(bool arriving) {
    path.clear();
    if (arriving && aggroTarget) {
        globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Game3DMovement::clearMovingFlag));
        delayCall(SpecificFunctor(this, &Game3DMovement::clearMovingFlag), nullptr, 0.2f);
    } else {
        clearMovingFlag();
    }
    turnedThisUpdate = 0;
    lastTurnDelta = 0.0f;
    if (moveState != 2 || !target) return;
    if (farEnough(*target, keepAwayPoint, arrivalDistance)) {
        if (aggro && followedModel) {
            Game3DModel* self = ownFighter();
            lockstepLog(">> %d: end path", self ? self->unitNumber : 0);
            reactivateAggro();
        }
    } else if (Game3DModel* followed = asFighter(followedModel)) {
        keepAwayFromModel(followed, arrivalDistance);
    } else {
        keepAwayFromPoint(keepAwayPoint[0], keepAwayPoint[1], keepAwayPoint[2], arrivalDistance);
    }
}

void Game3DMovement::stop(bool arriving) {
    endPath(arriving);
    if (target) destination[0] = target->x, destination[1] = target->y, destination[2] = target->z;
}

void Game3DMovement::stopMoving() {
    moveState = 4;
    path.clear();
    route.clear();
    pendingRoute.clear();
    clearMovingFlag();
}

void Game3DMovement::replanIfPending() {
    if (planned) requestPath();
}

bool Game3DMovement::translateIfClear(float dx, float dy, float dz) {
    if (!target || !movementFinite3(dx, dy, dz)) return false;
    const bool clear = isStraightPathClear(true, target->x, target->y, target->z, target->x + dx, target->y + dy,
                                           target->z + dz);
    if (clear) {
        target->translateVec({dx, dy, dz});
        if (hasPath()) refreshDestination();
    }
    return clear;
}

void Game3DMovement::refreshDestination() {
    Game3DModel* followed = asFighter(followedModel);
    if (followed) {
        if (moveState == 2) keepAwayFromModel(followed, arrivalDistance);
        else if (moveState == 1) followModel(followed, 1, arrivalDistance);
        else if (moveState == 0) followModelInSight(followed, arrivalDistance);
    } else {
        if (moveState == 2) keepAwayFromPoint(keepAwayPoint[0], keepAwayPoint[1], keepAwayPoint[2], arrivalDistance);
        else if (moveState == 1) goToPoint(1, destination[0], destination[1], destination[2], arrivalDistance);
        else if (moveState == 0) goToPointInSight(destination[0], destination[1], destination[2], arrivalDistance);
    }
    recordPosition();
}

// --- The update ---------------------------------------------------------------

void Game3DMovement::prefetchOwnLines() const {
    __builtin_prefetch(this);
    __builtin_prefetch(&target);
    __builtin_prefetch(&aggro);
    __builtin_prefetch(&chaseRange);
    __builtin_prefetch(&planned);
    __builtin_prefetch(&path);
    __builtin_prefetch(reinterpret_cast<const char*>(&path) + 64);
}

void Game3DMovement::prefetchPointedLines() const {
    if (target) {
        __builtin_prefetch(&target->x);
        __builtin_prefetch(&target->rotationY);
    }
    if (path.getWaypointCount() > 0) __builtin_prefetch(&path.getWaypoint(path.getCurrentIndex()));
    if (ownFighter_) __builtin_prefetch(ownFighter_);
}

namespace {

// Far enough ahead for lines that come from the shared cache: the entry
// record eight steps ahead, the movement's own lines (found from it) six,
// what they point at (read from those) four.
constexpr size_t kRecordAhead = 8, kOwnAhead = 6, kPointedAhead = 4;

}  // namespace

template <class At>
void Game3DMovement::walkMovements(size_t count, At&& at) {
    for (size_t i = 0; i < count && i < kOwnAhead; ++i) {
        if (const Game3DMovement* m = at(i)) m->prefetchOwnLines();
    }
    for (size_t i = 0; i < count && i < kPointedAhead; ++i) {
        if (const Game3DMovement* m = at(i)) m->prefetchPointedLines();
    }
    for (size_t i = 0; i < count; ++i) {
        if (i + kOwnAhead < count) {
            if (const Game3DMovement* ahead = at(i + kOwnAhead)) ahead->prefetchOwnLines();
        }
        if (i + kPointedAhead < count) {
            if (const Game3DMovement* next = at(i + kPointedAhead)) next->prefetchPointedLines();
        }
        // Read again at its turn: an earlier update may have removed it.
        Game3DMovement* m = at(i);
        if (!m) continue;
        // A class of its own keeps its own update.
        if (typeid(*m) == typeid(Game3DMovement)) m->Game3DMovement::update();
        else m->update();
    }
}

void Game3DMovement::updateAll(Game3DMovement* const* movements, size_t count) {
    walkMovements(count, [movements](size_t i) { return movements[i]; });
}

void Game3DMovement::updateEntries(IGameBehavior* const* entries, size_t count) {
    walkMovements(count, [entries, count](size_t i) -> Game3DMovement* {
        if (i + kRecordAhead < count) __builtin_prefetch(entries[i + kRecordAhead]);
        IGameBehavior* b = entries[i];
        return b ? static_cast<Game3DMovement*>(b->batchSelf) : nullptr;
    });
}

void Game3DMovement::update() {
    if (!target) return;
    if (replanCountdown > -2147483647) --replanCountdown;
    adoptPendingRoute();
    if (aggro == 0 && maxPitch > 0.0f) target->setRotation(target->rotationX * 0.75f, target->rotationY, target->rotationZ);
    if (chaseRange > 0.0f && chaseRange < aggroRange) chaseRange = aggroRange;
    const int32_t choice = chooseTargetAndWait();
    if (!canMove()) {
        clearMovingFlag();
        turnedThisUpdate = 0;
        lastTurnDelta = 0.0f;
        return;
    }
    Game3DModel* followed = asFighter(followedModel);
    if (followed && chase && choice != kChoseOther &&
        (routeChanged || (replanCountdown <= 0 && (followedModelMoved() || hasMovedSinceRecord() || path.isIncomplete())))) {
        const bool useRoutePoint = routePointIsGuardCentre && route.size() >= 3;
        const size_t at = size_t(std::max(routeIndex, 0)) * 3;
        const float d = useRoutePoint && at + 2 < route.size()
                            ? followed->distanceSquaredToPoint(route[at], route[at + 1], route[at + 2])
                            : followed->distanceSquaredToPoint(target->x, target->y, target->z);
        if (aggro) {
            const float gx = followed->x - target->x, gz = followed->z - target->z;
            if (d > chaseRange * chaseRange) {
                releaseAggro();
            } else if (gx * gx + gz * gz < minRange * minRange &&
                       (!needsLineOfSight || isStraightPathClear(false, target->x, target->y, target->z, followed->x,
                                                                 followed->y, followed->z))) {
                if (moveSpeed != 0.0f) keepAwayFromModel(followed, minRange);
                else releaseAggro();
            } else {
                refreshDestination();
            }
        } else {
            refreshDestination();
        }
        replanCountdown = updatesFor(replanInterval);
        recordPosition();
        routeChanged = 0;
    }
    if (hasPath()) {
        if (hasMovedSinceRecord()) refreshDestination();
        const bool satisfied = isOrderSatisfied();
        float stepLength = getSpeed() * timeScale;
        if (moveState == 0 || moveState == 1) {
            const float dx = target->x - destination[0], dy = target->y - destination[1], dz = target->z - destination[2];
            if (satisfied && chase && (!strictSpots || isOnFinalLeg()) &&
                dx * dx + dy * dy + dz * dz <= arrivalDistance * arrivalDistance) {
                endPath(true);
                return;
            }
            if (satisfied) stepLength = std::min(stepLength, path.getTotalLength() - path.getTravelled());
        } else if (moveState == 2 && satisfied && chase) {
            endPath(false);
            return;
        }
        if (path.isFinished()) {
            endPath(false);
            return;
        }
        // Also stops a NaN step.
        if (!(stepLength > 0.001f)) {
            if (path.getTravelled() >= path.getTotalLength() - 0.001f) {
                endPath(false);
                return;
            }
            turnedThisUpdate = 0;
            lastTurnDelta = 0.0f;
            clearMovingFlag();
            return;
        }
        if (moving <= 1 && moving != 1) setIntProperty("moving", 1);
        bool faced = true;
        if (faceAggroTarget && aggroTarget) {
            if (const auto* a = dynamic_cast<const Object3D*>(aggroTarget)) faced = turnToFacePoint(false, a->x, a->y, a->z, 1.0f);
        } else if (facePath) {
            faced = turnToAngle(false, path.getCurrentAngle(), 1.0f);
        }
        turnedThisUpdate = 0;
        lastTurnDelta = 0.0f;
        if (waitForFacing && !faced) return;
        path.advance(stepLength);
        const Vector3 p = path.getPosition();
        if (Game3DModel* self = ownFighter()) self->isSpaceFree(p.x, target->y, p.y, true);
        target->setPosition(p.x, target->y, p.y);
        recordPosition();
        return;
    }
    if (moving != 0 && !globalDelayObject().hasDelayedCall(SpecificFunctor(this, &Game3DMovement::clearMovingFlag)))
        clearMovingFlag();
    turnedThisUpdate = 0;
    lastTurnDelta = 0.0f;
    recordPosition();
}

}  // namespace keld
