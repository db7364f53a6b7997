// The building's frame: gates that open for units near them and close after,
// side gates that lock for good, towers that follow a changed range and
// keep their base level; where attackers and wall guards stand.
#include <cmath>
#include <iterator>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataCollection.h"
#include "engine/display/DisplayObject.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshRecords.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterDirections.h"
#include "framework/fighters/FighterTable.h"
#include "framework/levels/GameLevel.h"
#include "framework/teams/GameTeam.h"
#include "game/buildings/Building.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/services/IGameState.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace bframe {

constexpr int32_t kUnitModelType = 1;
// Wall guards stand on the wall: no gate opens for them.
constexpr int32_t kWallGuardTargetType = 3;
constexpr int32_t kLockedGateNotice = 102;
constexpr float kLockedGateNoticeSeconds = 0.5f;
// The closing gate's dust falls at this share of the animation.
constexpr float kGateDustShare = 0.85f;
// The turns tried around a taken spot in front of the face.
constexpr float kApproachTurns[] = {15.0f, -15.0f, 30.0f, -30.0f, 45.0f, -45.0f, 60.0f, -60.0f};
constexpr float kApproachSpread = 60.0f;
constexpr float kStandOffsets[] = {-90.0f, -60.0f, -30.0f, 0.0f, 30.0f, 60.0f, 90.0f};
static_assert(std::size(kStandOffsets) == size_t(Building::kStandPointCount));
constexpr float kDustForward = 24.0f;
constexpr float kDustHalfWidth = 44.0f;
constexpr float kDustStep = 22.0f;
constexpr int kDustPuffs = 5;
constexpr float kDustSize = 12.0f;

float distanceSquared3(const Game3DModel& a, const Game3DModel& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace bframe

Vector3 Building::forward() const {
    using namespace bframe;
    // The facing lies in the rotation; reading it refreshes the matrix only.
    const Vector3 f = const_cast<Building*>(this)->getForwardVector();
    const float h = std::sqrt(f.x * f.x + f.z * f.z);
    if (!(h > 0.0f)) return {0.0f, 0.0f, 1.0f};
    return {f.x / h, 0.0f, f.z / h};
}

Vector3 Building::right() const {
    using namespace bframe;
    const Vector3 f = forward();
    return {-f.z, 0.0f, f.x};
}

void Building::update() {
    using namespace bframe;
    if (gate) {
        updateSideGateLock();
        if (locked) {
            IBattleWorld* world = currentBattleWorld();
            Game3DModel* hero = world ? world->controlledCharacter() : nullptr;
            if (hero && distanceSquared3(*hero, *this) <= kLockedGateWarningRange * kLockedGateWarningRange) {
                showNotification("The enemy isn't approaching from this direction! Look for the skull icon over "
                                 "another gate to see where they will come from.",
                                 kLockedGateNotice, kLockedGateNoticeSeconds);
            }
        }
        openOrCloseGate();
    }
    if (GameWeapon* w = towerWeapon.get(); w && w->range != orderedRange) {
        orderedRange = w->range;
        attackMove(w->range, w->range, 0.0f);
    }
    if (DisplayObject* base = turretBase.get()) base->setRotation(-rotationX, base->rotationY, base->rotationZ);
    SVModel::update();
}

void Building::updateSideGateLock() {
    using namespace bframe;
    if (!sideGate) {
        locked = false;
        return;
    }
    if (locked) return;
    if (!gameState().sideGatesLocked() && !sideGateZoneHasPlayerHero()) return;
    locked = true;
    // Blocked again, now with the passage (a locked gate is wide), and kept
    // in the team's list once.
    if (GameTeam* side = gameState().getTeam(team)) {
        side->addModel(this, true);
        side->removeModel(this, false);
    }
}

// Any player's hero, not only this device's: the zones it re-blocks are
// every peer's navigation.
bool Building::sideGateZoneHasPlayerHero() {
    using namespace bframe;
    NavMesh* mesh = GameLevel::navMesh();
    DataCollection* all = Game3DModel::models;
    if (!mesh || !all) return false;
    FighterTable::HeldMembers held(FighterTable::current(), all);
    for (Game3DModel* m : held.members()) {
        if (!m || !m->playerControlled || m->dead) continue;
        const NavMeshZone* zone = mesh->findZone(Vector3{m->x, 0.0f, m->z});
        if (zone && (zone->layerMask & kSideGateZoneBit) != 0) return true;
    }
    return false;
}

// The battle's fighters in join order (the model collection's order), read
// from the packed table: only those near enough are looked at further.
Game3DModel* Building::findUnitAtGate() {
    using namespace bframe;
    FighterTable& table = FighterTable::current();
    table.refreshForStep();
    const size_t n = table.size();
    const float* px = table.x.data();
    const float* py = table.y.data();
    const float* pz = table.z.data();
    const int32_t* teams = table.team.data();
    constexpr float reach = kGateOpenRange * kGateOpenRange;
    const float gx = x, gy = y, gz = z;
    for (size_t i = 0; i < n; ++i) {
        if (teams[i] == NO_TEAM) continue;
        const float dx = px[i] - gx, dy = py[i] - gy, dz = pz[i] - gz;
        if (dx * dx + dy * dy + dz * dz > reach) continue;
        if ((table.flags[i] & FighterTable::kAlive) == 0) continue;
        Game3DModel* m = table.fighter[i];
        auto* unit = dynamic_cast<SVModel*>(m);
        const int32_t modelType = unit ? unit->modelTypeId : m->getIntProperty("modelType");
        if (modelType != kUnitModelType) continue;
        if (unit && unit->targetTypeId == kWallGuardTargetType) continue;
        if (!sideGate && m->team != team && !(unit && unit->behindWall == team)) continue;
        return m;
    }
    return nullptr;
}

void Building::openOrCloseGate() {
    using namespace bframe;
    if (!locked && findUnitAtGate()) {
        if (hasAnimation() && idleAnimationName == "closed") {
            idleAnimationName = "opened";
            playOneShot("open", false, 0.0f);
            SoundManager::playAt("gate_open.wav", x, y, z);
        }
        return;
    }
    if (hasAnimation() && idleAnimationName == "opened") {
        idleAnimationName = "closed";
        playOneShot("close", false, 0.0f);
        delayCall(SpecificFunctor(this, &Building::spawnGateDust), nullptr,
                  kGateDustShare * Model::getAnimationDuration("close"));
        SoundManager::playAt("gate_close.wav", x, y, z);
    }
}

Vector3 Building::findApproachDirection(Game3DModel* approacher, float px, float py, float pz, float distance) {
    using namespace bframe;
    if (distance == 0.0f || !std::isfinite(distance) || !std::isfinite(px) || !std::isfinite(pz)) return {};
    if (maxApproachStep > 0.0f) distance = std::min(distance, maxApproachStep);
    const Vector3 f = forward();
    float bx = f.x * distance, bz = f.z * distance;
    if (px == x && pz == z) {
        bx = f.x, bz = f.z;
        fighters::turnAboutVertical(bx, bz, randomFloat(-kApproachSpread, kApproachSpread));
    }
    const float r = approacher ? approacher->radius : 0.5f * radius;
    float cx = bx, cz = bz;
    size_t turn = 0;
    for (size_t i = 0; i < approachReservations.size();) {
        const ApproachReservation& taken = approachReservations[i];
        const float reach = (r + taken.radius) * 0.5f;
        const float dx = cx - taken.x, dz = cz - taken.z;
        if (!(dx * dx + dz * dz < reach * reach)) {
            ++i;
            continue;
        }
        if (turn == std::size(kApproachTurns)) {
            cx = f.x * distance, cz = f.z * distance;
            fighters::turnAboutVertical(cx, cz, randomFloat(-kApproachSpread, kApproachSpread));
            break;
        }
        cx = bx, cz = bz;
        fighters::turnAboutVertical(cx, cz, kApproachTurns[turn++]);
        i = 0;
    }
    if (!probingApproach) {
        ApproachReservation spot;
        spot.radius = r;
        spot.x = cx, spot.y = 0.0f, spot.z = cz;
        spot.claimant.reset(approacher);
        approachReservations.push_back(spot);
    }
    return {cx, 0.0f, cz};
}

Vector3 Building::getWallStandPoint() {
    using namespace bframe;
    const float back = randomFloat(kStandBackMin, kStandBackMax);
    if (standPointBag.empty()) standPointBag.assign(std::begin(kStandOffsets), std::end(kStandOffsets));
    const int32_t count = int32_t(standPointBag.size());
    const int32_t i = count > 1 ? randomInt(0, count - 1) : 0;
    const float side = standPointBag[size_t(i)];
    standPointBag.erase(standPointBag.begin() + i);
    const Vector3 f = forward(), r = right();
    return {x - f.x * back + r.x * side, y + kWallWalkHeight, z - f.z * back + r.z * side};
}

void Building::spawnGateDust() {
    using namespace bframe;
    const Vector3 f = forward(), r = right();
    const float sx = x + f.x * kDustForward - r.x * kDustHalfWidth;
    const float sz = z + f.z * kDustForward - r.z * kDustHalfWidth;
    for (int k = 0; k < kDustPuffs; ++k) {
        const float along = kDustStep * float(k);
        spawnGroundDust(sx + r.x * along, y, sz + r.z * along, kDustSize, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f);
    }
}

}  // namespace keld
