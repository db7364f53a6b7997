// The 22 unit AI behaviours, one step per logic frame each, and the owner's
// walk over its list. Synchronised draws, per type and frame, in order:
//   2   on check frames only: the wait when unset; a new wait after a block,
//       or the block's length when one is raised.
//   5/6 r every frame; type 6 the chance to let go while its attack flag
//       holds; the wait when unset; a dig's angle then distance factor; the
//       next wait when it comes up.
//   7/8 the chance p2 (none when 0).
//   9   the gate's side offset once (teamGame's gate position).
//   17  the ring point of its post.  18 the side angle then the distance
//       factor of a repair spot, or the ring point of a wander.
//   20  one duration per switch.  21 the ability event (none for p1 <= 0),
//       then one pick among the candidates.

#include "game/combat/UnitAI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamServices.h"
#include "framework/weapons/GameWeapon.h"
#include "framework/weapons/Usable.h"
#include "game/combat/SVModel.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"

namespace keld {

namespace unitai {

// Orders of the fighter by their movement modes; the units hunt with
// attackMove (moveTo's order 101 turned 104).
constexpr int32_t kHunting = Game3DModel::ORDER_MOVE_TO;              // 101
constexpr int32_t kGuarding = Game3DModel::ORDER_MOVE_ALONG_PATH;     // 102
constexpr int32_t kEscorting = Game3DModel::ORDER_PROTECT;            // 103
constexpr int32_t kHoldingAtDistance = Game3DModel::ORDER_HOLD_POSITION;  // 106

constexpr float kAnywhere = 999999.0f;
constexpr float kEnemySide = 9999.0f;
constexpr float kNoTimer = -1.0f;
constexpr int32_t kLowestTeam = 1;
constexpr int32_t kHighestTeam = 4;

// Type 0, 1 and 19: the runner that gives up its run after p2 seconds.
constexpr int32_t kTimedRunner = 19;
const std::string& tempRunnerAura() {
    static const std::string name = "tempRunner";
    return name;
}

// Types 5 and 6.
constexpr float kDigSink = 0.25f;
constexpr float kDigDistanceMargin = 1.2f;
// Type 9: the margin of the owner's own wall, and the hold after a strike.
constexpr float kWallMarginCap = 120.0f;
constexpr float kWallMarginShare = 0.9f;
constexpr float kHoldSecondsMin = 2.0f;
constexpr float kHoldDistance = 5.0f;
// Type 14.
constexpr float kCirclingRange = 120.0f;
constexpr float kCirclingNearShare = 0.85f;
constexpr float kCirclingFarShare = 0.65f;
constexpr float kCirclingArc = 360.0f;
constexpr float kCirclingRangeShare = 0.25f;
constexpr float kZoneRadiusShare = 0.25f;
// Types 17 and 18: the ring round the start position.
constexpr float kRingOuter = 300.0f;
constexpr float kRingInner = 100.0f;
constexpr float kRepairSideAngle = 30.0f;
constexpr float kRepairNear = 0.7f;
constexpr float kRepairFar = 0.9f;
constexpr int32_t kRepairing = 104;
constexpr int32_t kAfterWork = 105;
// Type 20.
constexpr float kFadedAlpha = 0.05f;
constexpr float kFadeSeconds = 0.25f;
// Type 21: ability ids and the reaches of their situations.
constexpr int32_t kFirstAbility = 100;
constexpr int32_t kLastAbility = 140;
constexpr float kNearbyEnemy = 500.0f;
constexpr float kAoeShare = 0.8f;
constexpr int32_t kWallGuardTargetType = 3;
// Never picked freely.
constexpr int32_t kToggledAbility = 131;
constexpr int32_t kUnpickedAbility = 140;

bool isAbility(const GameWeapon* w) { return w && w->typeId >= kFirstAbility && w->typeId <= kLastAbility; }

float distanceSquared(const Game3DModel& a, const Game3DModel& b) {
    return a.distanceSquaredToPoint(b.x, b.y, b.z);
}

bool within(const Game3DModel& a, const Game3DModel* b, float range) {
    return b && distanceSquared(a, *b) <= range * range;
}

// The team whose wall the ground point lies at or behind, by the point form:
// the same for every device and for live models alike.
bool insideWallOf(const Game3DModel& m, int32_t team, float margin) {
    return battleState().getBehindWallTeamAt(m.x, m.y, m.z, margin) == team;
}

bool hasOwnCastle(const SVModel& owner) { return battleState().hasTeamCastle(owner.team); }

bool anotherTeamHasCastle(const SVModel& owner) {
    IBattleState& battle = battleState();
    for (int32_t t = kLowestTeam; t <= kHighestTeam; ++t) {
        if (t != owner.team && battle.hasTeamCastle(t)) return true;
    }
    return false;
}

void dropTarget(SVModel& owner) {
    if (owner.target) owner.onTargetChanged(-1);
}

void huntAnywhere(SVModel& owner) { owner.attackMove(kAnywhere, kAnywhere, 0.0f); }

bool isHunting(const SVModel& owner) {
    return owner.order == kHunting || owner.order == Game3DModel::ORDER_ATTACK_MOVE;
}

// The point corrected onto walkable ground, as the fighter corrects its own
// wanted points (the navigation mesh or grid; fighters are not avoided).
Vector3 walkable(SVModel& owner, Vector3 p) {
    float point[3] = {p.x, p.y, p.z};
    owner.resolveMoveTarget(point, true, false);
    return {point[0], point[1], point[2]};
}

Vector3 ringPointAround(SVModel& owner, const Vector3& centre) {
    const PointXZ offset = randomPointInRing(true, kRingOuter, kRingInner);
    return walkable(owner, {centre.x + offset.x, centre.y, centre.z + offset.z});
}

void walkTo(SVModel& owner, const Vector3& p) {
    if (owner.movement) owner.movement->goToPoint(1, p.x, p.y, p.z, 0.0f);
}

void stopMovement(SVModel& owner) {
    if (owner.movement) owner.movement->stop(false);
}

// The owner's forward on the ground.
Vector3 facing(SVModel& owner) {
    const Vector3 f = owner.getForwardVector();
    const float length = std::sqrt(f.x * f.x + f.z * f.z);
    return length > 0.0f ? Vector3{f.x / length, 0.0f, f.z / length} : Vector3{0.0f, 0.0f, 1.0f};
}

float movementSpeed(const SVModel& owner) {
    const Game3DMovement* m = owner.movement;
    if (!m) return 0.0f;
    return m->speedOverride >= 0.0f ? m->speedOverride : m->moveSpeed;
}

}  // namespace unitai

template <class Visit>
void UnitAI::walkFighters(FighterList& list, DataCollection* c, Visit&& visit) {
    bool kept = list.collection.get() == c && list.revision == c->revision();
    // A member that died without leaving is dropped by the collection's own walk.
    for (size_t i = 0; kept && i < list.members.size(); ++i) kept = bool(list.members[i].alive);
    if (!kept) {
        list.members.clear();
        for (Object* member : *c) list.members.push_back({Reference(member), dynamic_cast<Game3DModel*>(member)});
        list.collection = c;
        list.revision = c->revision();
    }
    for (const FighterList::Member& m : list.members) {
        if (visit(m.fighter)) return;
    }
}

UnitAI::UnitAI(int32_t type, float p1, float p2, float p3, float p4, float p5)
    : type(type), params{p1, p2, p3, p4, p5} {
    className_ = "UnitAI";
    setState(0);
}

UnitAI::~UnitAI() = default;

int32_t UnitAI::quarterSecondFrames() { return std::max(1, countToInt(double(frameRate()) / 4.0)); }

void UnitAI::update(SVModel* owner) {
    using namespace unitai;
    if (!owner) return;
    SVModel& o = *owner;
    const float dt = frameStep() * o.timeScale;
    switch (type) {
        case 0:
        case 1:
        case 19: updateRun(o, dt); break;
        case 2: updateGuardBlock(o, dt); break;
        case 3:
        case 4: updateMoveBlock(o, dt); break;
        case 5:
        case 6: updateAmbush(o, dt); break;
        case 7:
        case 8: updateBackOff(o); break;
        case 9: updateHoldGate(o); break;
        case 10: updateDefendAllies(o); break;
        case 11: updateCallForHelp(o); break;
        case 12: updateHoldAtDistance(o); break;
        case 13: updateEscort(o); break;
        case 14: updateCircling(o); break;
        case 15: updateWallPost(o); break;
        case 16: updateLimitedChase(o, dt); break;
        case 17: updateFallBack(o); break;
        case 18: updateRepair(o); break;
        case 20: updateFade(o, dt); break;
        case 21: updateAbilities(o, dt); break;
        default: break;
    }
}

void UnitAI::onRemove(SVModel* owner) {
    using namespace unitai;
    if (type == 1 && owner && owner->running) owner->stopRun(true);
}

// --- 0, 1, 19: running ---------------------------------------------------------

void UnitAI::updateRun(SVModel& o, float dt) {
    using namespace unitai;
    const float p1 = params[0];
    // Type 19 has given up its run for good.
    if (type == kTimedRunner && timer >= params[1] && timer != kNoTimer) return;
    Game3DModel* t = o.target;
    const bool near = within(o, t, p1);
    if (!o.running) {
        const int32_t s = state();
        if (s == 1 || s == 2) {
            o.startRun(true);
            if (!near) setState(0);
        } else if (s == 0 && (type != 1 || near)) {
            o.startRun(true);
        }
        return;
    }
    if (type == 1 && !near) {
        o.stopRun(true);
        setState(0);
    }
    if (type == 0 || type == 1) {
        if (o.isAttacking()) {
            setState(1);
        } else if (state() == 1) {
            o.stopRun(true);
            setState(2);
        }
        return;
    }
    // 19: the seconds run so far, from 0.
    if (timer == kNoTimer) timer = 0.0f;
    timer += dt;
    if (timer >= params[1]) {
        o.stopRun(true);
        removeModelAura(tempRunnerAura(), &o);
        setState(0);
    }
}

// --- 2: block when threatened; 3, 4: block while moving or standing -----------

void UnitAI::updateGuardBlock(SVModel& o, float dt) {
    using namespace unitai;
    const int32_t period = quarterSecondFrames();
    if (GameBehaviorRegistry::updateCount() % period != 0) return;
    if (timer == kNoTimer) timer = randomFloat(params[1], params[2]);
    const float step = dt * float(period);
    if (o.isBlocking()) {
        timer2 -= step;
        if (timer2 <= 0.0f) {
            o.lowerShield(true);
            timer = randomFloat(params[1], params[2]);
        }
        return;
    }
    if (o.isStunned() || o.isAttacking()) return;
    if (o.countEnemiesInRange(params[0]) <= 0) return;
    timer -= step;
    if (timer <= 0.0f) {
        o.raiseShield(true);
        timer2 = randomFloat(params[3], params[4]);
    }
}

void UnitAI::updateMoveBlock(SVModel& o, float dt) {
    using namespace unitai;
    if (state() == 1) {
        timer -= dt;
        if (timer <= 0.0f) setState(0);
        return;
    }
    const bool moving = o.moving != 0;
    if (type == 3) {
        const bool free = moving && !o.isStunned() && !o.running && !o.isAttacking();
        if (free && !o.isBlocking() && o.stateAnimationActive) {
            o.raiseShield(true);
        } else if (o.isBlocking() && !o.hasAI(4)) {
            o.lowerShield(true);
        }
        return;
    }
    const bool standing = !moving && !o.isStunned() && !o.isAttacking();
    if (standing) {
        if (!o.isBlocking()) o.raiseShield(true);
    } else if (moving && o.isBlocking() && !o.hasAI(3)) {
        o.lowerShield(true);
    }
}

// --- 5, 6: the burrowing ambush ------------------------------------------------

void UnitAI::updateAmbush(SVModel& o, float dt) {
    using namespace unitai;
    const float r = randomFloat(0.25f, 0.5f);
    if (type == 6) {
        if (o.isAttacking()) {
            attackFlag = 1.0f;
        } else if (attackFlag > 0.0f && randomChance(params[2])) {
            dropTarget(o);
            attackFlag = -1.0f;
        }
    }
    if (timer == kNoTimer) timer = randomFloat(params[0], params[1]);
    switch (state()) {
        case 0:
            timer -= dt;
            if (timer <= 0.0f) setState(1);
            break;
        case 1: {
            Game3DModel* t = o.target;
            GameWeapon* w = o.currentWeapon;
            if (o.isAttacking() || o.isStunned() || !t || !w) break;
            const float reach = w->range + t->radius + o.radius;
            const float gap = std::sqrt(distanceSquared(o, *t)) - t->radius - o.radius;
            if (type != 6 && !(gap > kDigDistanceMargin * reach)) break;
            if (globalAnimator().isAnimating(&o, &o.y)) break;
            Vector3 d{0.0f, 0.0f, -1.0f};
            rotateAboutY(d, randomFloat(0.0f, 360.0f));
            const float along = reach * randomFloat(0.9f, 1.0f);
            const Vector3 p{t->x + d.x * along, t->y, t->z + d.z * along};
            o.digTo(p.x, p.y, p.z, kDigSink, r);
            // It comes up on its own count, not the dig's.
            globalDelayObject().cancelDelayedCall(
                SpecificFunctor(static_cast<Game3DModel*>(&o), &Game3DModel::emergeFromDig));
            setState(2);
            timer2 = r + kDigSink + frameStep();
            break;
        }
        case 2:
            timer2 -= dt;
            if (timer2 <= 0.0f) {
                o.emergeFromDig();
                setState(0);
                timer = randomFloat(params[0], params[1]);
            }
            break;
        default: break;
    }
}

// --- 7, 8: rolling or digging back ---------------------------------------------

void UnitAI::updateBackOff(SVModel& o) {
    using namespace unitai;
    if (state() == 0) {
        if (o.isAttacking()) {
            setState(1);
            if (type == 7) timer = params[0];
        }
        return;
    }
    if (state() != 1) return;
    const auto* t = dynamic_cast<const SVModel*>(o.target);
    if (t && t->modelTypeId != 1) {
        setState(0);
        return;
    }
    if (o.isAttacking() || o.isStunned()) return;
    if (type == 7 && o.dashing) return;
    if (params[1] != 0.0f && !randomChance(params[1])) {
        setState(0);
        return;
    }
    const Vector3 f = facing(o);
    if (type == 8) {
        const Vector3 p{o.x - f.x * params[0], o.y, o.z - f.z * params[0]};
        o.digTo(p.x, p.y, p.z, -1.0f, -1.0f);
        setState(0);
        return;
    }
    o.dash(-f.x, 0.0f, -f.z, 0.0f, 0.1f);
    timer -= 1.0f;
    if (timer <= 0.0f) setState(0);
}

// --- Facing the enemy side (9, 15, 17) -------------------------------------------------

void UnitAI::faceEnemySide(SVModel& o) {
    using namespace unitai;
    GameTeam* side = gameState().getTeam(o.team);
    Game3DMovement* m = o.movement;
    if (!side || !m) return;
    const float fx = side->facing.x, fz = side->facing.z;
    // Already facing from where it stands: the turn would find the same
    // answer and change nothing, so only its marks are set.
    if (faced_ && facedFrom_[0] == o.x && facedFrom_[1] == o.z && facedFrom_[2] == o.rotationY &&
        facedFrom_[3] == fx && facedFrom_[4] == fz && m->turningEnabled && !(m->maxPitch > 0.0f)) {
        m->turnedThisUpdate = 1;
        m->lastTurnDelta = 0.0f;
        return;
    }
    faced_ = m->turnToFacePoint(false, o.x + fx * kEnemySide, o.y, o.z + fz * kEnemySide, 1.0f) &&
             m->lastTurnDelta == 0.0f;
    facedFrom_[0] = o.x;
    facedFrom_[1] = o.z;
    facedFrom_[2] = o.rotationY;
    facedFrom_[3] = fx;
    facedFrom_[4] = fz;
}

// --- 9: holding the gate; 17: falling back to the castle ------------------------

bool UnitAI::turnOnIntruder(SVModel& o, float margin) {
    using namespace unitai;
    if (!o.armed) return false;
    DataCollection* enemies = o.getAttackableEnemies();
    if (!enemies) return false;
    Game3DModel* intruder = nullptr;
    walkFighters(enemies_, enemies, [&](Game3DModel* enemy) {
        if (!enemy || enemy->dead || enemy->targetable != 1) return false;
        if (!insideWallOf(*enemy, o.team, margin)) return false;
        intruder = enemy;
        return true;
    });
    if (!intruder) return false;
    huntAnywhere(o);
    o.aggro(intruder, false, true);
    timer = 0.0f;
    return true;
}

Vector3 UnitAI::holdPoint(const SVModel& o) const {
    using namespace unitai;
    if (o.spawnsAtTeamPosition()) return o.spawnPosition;
    const auto it = waypoints.find(0);
    return it == waypoints.end() ? Vector3{o.x, o.y, o.z} : it->second;
}

void UnitAI::updateHoldGate(SVModel& o) {
    using namespace unitai;
    if (!hasOwnCastle(o)) {
        if (o.armed && !isHunting(o)) huntAnywhere(o);
        timer = kNoTimer;
        return;
    }
    const float p1 = params[0];
    if (!waypoints.count(0)) waypoints[0] = teamGame().getTeamGatePosition(o.team, p1, -1);
    if (timer2 > 0.0f) {
        timer2 -= 1.0f;
        return;
    }
    const float ownMargin = std::min(kWallMarginCap, kWallMarginShare * p1);
    Game3DModel* t = o.target;
    if (timer == kNoTimer || !t) {
        if (turnOnIntruder(o, p1)) return;
        if (!o.armed && insideWallOf(o, o.team, ownMargin) && !o.followsPath()) {
            stopMovement(o);
        } else if (o.moving == 0) {
            faceEnemySide(o);
        }
        if (o.order != kGuarding) {
            o.moveAlongPath({holdPoint(o)}, params[1], params[2], 0.0f);
        }
        timer = 0.0f;
        return;
    }
    GameWeapon* w = o.currentWeapon;
    if (!w || !w->isCoolingDown() || o.isAttacking()) return;
    if (insideWallOf(o, o.team, ownMargin) && !insideWallOf(*t, o.team, ownMargin)) {
        stopMovement(o);
        walkTo(o, holdPoint(o));
        // A kind that cannot move (or is slowed to a stop) holds 2 s.
        const float speed = movementSpeed(o);
        const float seconds = speed > 0.0f ? std::max(kHoldSecondsMin, kHoldDistance / speed) : kHoldSecondsMin;
        timer2 = seconds * frameRate();
    } else if (isHunting(o) && !insideWallOf(*t, o.team, p1)) {
        stopMovement(o);
    }
}

void UnitAI::updateFallBack(SVModel& o) {
    using namespace unitai;
    if (!hasOwnCastle(o)) {
        if (o.armed && !isHunting(o)) huntAnywhere(o);
        timer = kNoTimer;
        return;
    }
    if (timer != kNoTimer && o.target) return;
    if (turnOnIntruder(o, params[0])) return;
    if (o.moving == 0) faceEnemySide(o);
    if (o.order != kGuarding) {
        o.moveAlongPath({ringPointAround(o, o.spawnPosition)}, 0.0f, 0.0f, 0.0f);
    }
    timer = 0.0f;
}

// --- 10: defending allies; 11: calling for help ---------------------------------

void UnitAI::updateDefendAllies(SVModel& o) {
    using namespace unitai;
    if (state() == 1) {
        const Game3DModel* t = o.target;
        if (t && defended.count(t->unitNumber)) return;
        setState(0);
        defended.clear();
        return;
    }
    DataCollection* allies = o.getAllies();
    if (!allies) return;
    for (Object* member : *allies) {
        auto* ally = dynamic_cast<Game3DModel*>(member);
        if (!ally || !within(o, ally, params[0])) continue;
        Game3DModel* attacker = ally->lastAttacker.get();
        if (!attacker || !within(o, attacker, params[1])) continue;
        o.aggro(attacker, false, true);
        if (o.target == attacker) {
            defended[attacker->unitNumber] = 1;
            setState(1);
        }
    }
}

void UnitAI::updateCallForHelp(SVModel& o) {
    using namespace unitai;
    Game3DModel* attacker = o.lastAttacker.get();
    if (!attacker) {
        sentAllies.clear();
        return;
    }
    DataCollection* allies = o.getAllies();
    if (!allies) return;
    for (Object* member : *allies) {
        auto* ally = dynamic_cast<Game3DModel*>(member);
        if (!ally || ally->targetable != 1 || !ally->armed) continue;
        const auto sent = sentAllies.find(ally->unitNumber);
        if (sent != sentAllies.end()) {
            if (ally->target && ally->target->unitNumber == sent->second) continue;
            sentAllies.erase(sent);
        }
        if (!within(o, ally, params[0]) || !within(*ally, attacker, params[1])) continue;
        ally->aggro(attacker, false, true);
        sentAllies[ally->unitNumber] = attacker->unitNumber;
        return;
    }
}

// --- 12: holding at a distance; 13: escorting -----------------------------------

void UnitAI::updateHoldAtDistance(SVModel& o) {
    using namespace unitai;
    if (o.order != kHoldingAtDistance) o.holdPosition(params[0]);
}

void UnitAI::updateEscort(SVModel& o) {
    using namespace unitai;
    Game3DModel* hero = gameState().getPlayerHero(o.team, o.playerOwner);
    if (hero) {
        if (o.order != kEscorting || o.getProtected() != hero) o.protect(hero, params[0], params[1], params[2], 0.0f);
        return;
    }
    if (!isHunting(o)) huntAnywhere(o);
    timer = kNoTimer;
}

// --- 14: the circling charge ------------------------------------------------------

bool UnitAI::planCircling(const Vector3& from, const Vector3& at, float p1, float angle, float range,
                          CirclingPlan& plan) {
    using namespace unitai;
    const float ox = from.x - at.x, oz = from.z - at.z;
    const float w = std::sqrt(ox * ox + oz * oz);
    if (!(w > 0.0f)) return false;
    Vector3 d{ox / w, 0.0f, oz / w};
    const float h = p1 * 0.5f;
    const bool inside = range > w;
    float a = angle;
    auto point = [&](float length) { return Vector3{at.x + d.x * length, at.y, at.z + d.z * length}; };
    plan.points[0] = from;
    plan.points[1] = point(std::min(w, h));
    rotateAboutY(d, -a);
    plan.points[2] = point(std::min(w, range));
    // Nearer than its range: the rest of the loop lies beyond the target,
    // turning the other way.
    if (inside) d = {-d.x, 0.0f, -d.z};
    rotateAboutY(d, -a);
    plan.points[3] = point(h);
    if (inside) a = -a;
    rotateAboutY(d, a);
    plan.points[4] = point(p1);
    rotateAboutY(d, a * 0.5f);
    plan.points[5] = point(p1);
    rotateAboutY(d, a * 0.25f);
    plan.points[6] = point(kCirclingNearShare * p1);
    plan.points[7] = point(kCirclingFarShare * p1);
    return true;
}

void UnitAI::clampToZone(const SVModel* owner, const Vector3& start, Vector3& end) const {
    using namespace unitai;
    if (!zone || !owner) return;
    const float radius = std::max(1.0f, owner->radius * kZoneRadiusShare);
    const Vector2 stop = zone->sweepCircle(false, start.x, start.z, end.x, end.z, radius);
    end.x = stop.x;
    end.z = stop.y;
}

void UnitAI::updateCircling(SVModel& o) {
    using namespace unitai;
    o.pushesCrowd = 0;
    o.strikeTargetOnly = 1;
    Game3DMovement* m = o.movement;
    if (m) {
        m->spreadAroundFollowed = 0;
        m->waitForFacing = 0;
    }
    Game3DModel* t = o.target;
    if (!t) setState(0);
    if (state() == 2 && t && t->moving != 0 &&
        GameBehaviorRegistry::updateCount() % quarterSecondFrames() == 0) {
        waypoints.clear();
        stopMovement(o);
        setState(1);
    }
    switch (state()) {
        case 0:
            stopMovement(o);
            if (t) setState(1);
            break;
        case 1:
            if (t) planCirclingRoute(o, *t);
            break;
        case 2:
            if (m && m->path.getCurrentIndex() >= m->path.getWaypointCount() - 2 && waypoints.size() >= 8) {
                if (m->navMesh) {
                    m->path.clear();
                    m->path.setNavMesh(m->navMesh);
                    m->path.find(waypoints[2].x, waypoints[2].z, 0.0f, waypoints[3].x, waypoints[3].z, 0.0f);
                    for (int32_t i = 4; i < kCirclingPoints; ++i) {
                        m->path.appendPath(waypoints[i - 1].x, waypoints[i - 1].z, 0.0f, waypoints[i].x,
                                           waypoints[i].z, 0.0f);
                    }
                } else {
                    for (int32_t i = 3; i < kCirclingPoints; ++i) {
                        m->path.addWaypoint(-1, waypoints[i].x, waypoints[i].z, 0.0f);
                    }
                }
                setState(3);
            }
            break;
        case 3:
            if (!m || !m->hasPath() || m->path.isFinished()) setState(1);
            break;
        default: break;
    }
    if (o.moving != 0 && m) {
        const Vector3 step = o.getMoveDirection();
        if (step.x != 0.0f || step.z != 0.0f) m->turnToFacePoint(false, o.x + step.x, o.y, o.z + step.z, 1.0f);
    }
}

void UnitAI::planCirclingRoute(SVModel& o, Game3DModel& t) {
    using namespace unitai;
    GameWeapon* w = o.currentWeapon;
    if (w && w->desiredRange == -1.0f) {
        w->desiredRange = w->range;
        w->maxRange = 2.0f * w->desiredRange;
        w->range = w->range * o.getStat("speedStat") * kCirclingRangeShare;
    }
    const float range = w ? w->desiredRange : kCirclingRange;
    const float angle = o.mirrored ? -params[1] : params[1];
    CirclingPlan plan;
    if (!planCircling({o.x, o.y, o.z}, {t.x, t.y, t.z}, params[0], angle, range, plan)) return;
    if (w) w->effectArc = kCirclingArc;
    Game3DMovement* m = o.movement;
    NavMesh* mesh = m ? m->navMesh : nullptr;
    if (mesh && (!zone || zoneMesh_ != mesh)) {
        zone = mesh->createBoundaryGeometry();
        zoneMesh_ = mesh;
    }
    for (int32_t i = 3; i < kCirclingPoints; ++i) clampToZone(&o, plan.points[i - 1], plan.points[i]);
    if (mesh) {
        for (int32_t i = 1; i < kCirclingPoints; ++i) plan.points[i] = mesh->clampToWalkable(plan.points[i], 0.0f);
    }
    waypoints.clear();
    for (int32_t i = 0; i < kCirclingPoints; ++i) waypoints[i] = plan.points[i];
    if (!m) {
        setState(2);
        return;
    }
    m->stop(false);
    m->setIntProperty("moving", 1);
    m->path.clear();
    if (mesh) {
        m->path.setNavMesh(mesh);
        m->path.find(plan.points[0].x, plan.points[0].z, 0.0f, plan.points[1].x, plan.points[1].z, 0.0f);
        m->path.appendPath(plan.points[1].x, plan.points[1].z, 0.0f, plan.points[2].x, plan.points[2].z, 0.0f);
    } else {
        for (int32_t i = 0; i < 3; ++i) m->path.addWaypoint(-1, plan.points[i].x, plan.points[i].z, 0.0f);
    }
    setState(2);
}

// --- 15: the wall post; 16: the limited chase -------------------------------------

void UnitAI::updateWallPost(SVModel& o) {
    using namespace unitai;
    if (!o.target) faceEnemySide(o);
    GameWeapon* w = o.currentWeapon;
    if (!w && !o.weapons.empty()) w = o.weapons.front();
    const float r = w ? w->range : 0.0f;
    if (o.order == kGuarding && o.movement && o.movement->aggroRange == r) return;
    o.moveAlongPath({Vector3{o.x, 0.0f, o.z}}, r, r, 0.0f);
}

void UnitAI::updateLimitedChase(SVModel& o, float dt) {
    using namespace unitai;
    if (!anotherTeamHasCastle(o)) return;
    const auto* t = dynamic_cast<const SVModel*>(o.target);
    const bool building = t && t->typeId >= GameTeam::kCastleId && t->typeId <= GameTeam::kLastTowerId;
    if (t && !building && o.retaliate) {
        if (timer == kNoTimer) timer = params[1];
        timer -= dt;
        if (!within(o, t, params[0]) || timer <= 0.0f) dropTarget(o);
        return;
    }
    timer = params[1];
}

// --- 18: repairing walls ------------------------------------------------------------

void UnitAI::updateRepair(SVModel& o) {
    using namespace unitai;
    switch (state()) {
        case 0: {
            Game3DModel* wall = workTarget.get();
            if (!wall) {
                float best = 0.0f;
                DataCollection* allies = o.getAllies();
                if (allies) walkFighters(allies_, allies, [&](Game3DModel* b) {
                    if (!b || b->typeId != GameTeam::kWallId || b->dead || b->hp == b->maxHp || !(b->maxHp > 0.0f))
                        return false;
                    const float ratio = b->hp / b->maxHp;
                    if (!wall || best == 0.0f || ratio < best) {
                        wall = b;
                        best = ratio;
                    }
                    return false;
                });
                workTarget = wall;
            }
            if (wall) {
                Vector3 d{1.0f, 0.0f, 0.0f};
                rotateAboutY(d, wall->rotationY);
                rotateAboutY(d, randomFloat(-kRepairSideAngle, kRepairSideAngle));
                const float along = wall->radius * randomFloat(kRepairNear, kRepairFar);
                walkTo(o, {wall->x + d.x * along, wall->y, wall->z + d.z * along});
                setState(1);
            } else if (o.moving == 0) {
                walkTo(o, ringPointAround(o, o.spawnPosition));
            }
            break;
        }
        case 1:
            if (o.moving != 0) break;
            setState(within(o, workTarget.get(), workTarget ? workTarget->radius : 0.0f) ? 2 : 0);
            break;
        case 2: {
            Game3DModel* wall = workTarget.get();
            if (wall && wall->hp >= wall->maxHp) {
                workTarget.reset();
                wall = nullptr;
            }
            if (wall && within(o, wall, wall->radius)) {
                if (!o.isStunned()) {
                    if (o.actionState != kRepairing) o.setActionState(kRepairing);
                    if (o.movement) o.movement->turnToFacePoint(false, wall->x, o.y, wall->z, 1.0f);
                }
            } else {
                o.setActionState(kAfterWork);
                setState(0);
            }
            break;
        }
        default: break;
    }
}

// --- 20: the fade cycle ---------------------------------------------------------------

void UnitAI::updateFade(SVModel& o, float dt) {
    using namespace unitai;
    if (timer == kNoTimer) timer = randomFloat(params[0], params[1]);
    timer -= dt;
    if (timer > 0.0f) return;
    if (state() == 0) {
        animateAlpha(&o, 0, 1, kFadeSeconds, kFadedAlpha, 0.0f);
        setState(1);
        timer = randomFloat(params[2], params[3]);
    } else {
        animateAlpha(&o, 0, 1, kFadeSeconds, 1.0f, 0.0f);
        setState(0);
        timer = randomFloat(params[0], params[1]);
    }
}

// --- 21: using abilities ----------------------------------------------------------------

bool UnitAI::enemyWithin(SVModel& o, float range) {
    using namespace unitai;
    DataCollection* enemies = o.getAttackableEnemies();
    if (!enemies) return false;
    bool found = false;
    walkFighters(enemies_, enemies, [&](Game3DModel* e) { return found = e && !e->dead && within(o, e, range); });
    return found;
}

bool UnitAI::allyWithin(SVModel& o, float range) {
    using namespace unitai;
    DataCollection* allies = o.getAllies();
    if (!allies) return false;
    bool found = false;
    walkFighters(allies_, allies,
                 [&](Game3DModel* a) { return found = a && a != &o && !a->dead && within(o, a, range); });
    return found;
}

bool UnitAI::situationFits(SVModel& o, GameWeapon& ability) {
    using namespace unitai;
    switch (ability.typeId) {
        case 104:
        case 107:
        case 114:
        case 123: return enemyWithin(o, ability.range);
        case 105:
        case 112:
        case 117:
        case 118:
        case 119:
        case 121:
        case 122:
        case 126:
        case 137: return enemyWithin(o, kNearbyEnemy);
        case 106:
        case 108:
        case 109:
        case 136:
        case 138: return allyWithin(o, ability.range);
        case 111: return enemyWithin(o, kAoeShare * ability.aoe);
        case 125: return enemyWithin(o, ability.range) && allyWithin(o, ability.range);
        default: return !ability.coneStrike || enemyWithin(o, ability.range);
    }
}

namespace unitai {

bool excludedForWall(const GameWeapon& ability) {
    return ability.coneStrike || ability.typeId == 104 || ability.typeId == 117;
}

}  // namespace unitai

void UnitAI::updateAbilities(SVModel& o, float dt) {
    using namespace unitai;
    if (o.dead || o.isStunned() || !o.target || o.dashing) return;
    if (isAbility(o.currentWeapon)) return;
    bool holdsAbility = false;
    for (GameWeapon* w : o.extraWeapons) holdsAbility = holdsAbility || isAbility(w);
    if (!holdsAbility) return;
    if (o.attackingWeapon && o.attackingWeapon->timeUntilEffect() > 0.0f) return;
    timer -= dt;
    const bool event = syncedRandomEventThisFrame(params[0], 1.0f, frameRate());
    const int32_t pending = countToInt(params[4]);
    bool choose = false;
    if (event && timer <= 0.0f) {
        timer = params[1];
        choose = true;
    } else {
        choose = pending != 0;
    }
    if (!choose) return;
    // The candidates, in the order of the special weapon list.
    GameWeapon* candidates[kLastAbility - kFirstAbility + 1];
    int32_t n = 0;
    const bool wallUnit = o.targetTypeId == kWallGuardTargetType;
    for (GameWeapon* w : o.extraWeapons) {
        if (!isAbility(w) || n >= int32_t(std::size(candidates))) continue;
        if (pending != 0) {
            if (w->typeId == pending) {
                candidates[n++] = w;
                break;
            }
            continue;
        }
        if (w->typeId == kToggledAbility || w->typeId == kUnpickedAbility) continue;
        if (wallUnit && excludedForWall(*w)) continue;
        if (w->canUse()) candidates[n++] = w;
    }
    if (n == 0) {
        // The pending ability is no longer held.
        params[4] = 0.0f;
        return;
    }
    GameWeapon* chosen = candidates[randomInt(0, n - 1)];
    if (situationFits(o, *chosen)) {
        params[4] = 0.0f;
        chosen->use();
    } else {
        params[4] = float(chosen->typeId);
    }
}

// --- The owner's walk over its list -----------------------------------------------------

void SVModel::updateAIs() {
    using namespace unitai;
    const Reference alive(this);
    // By index: a behaviour may add or remove behaviours of its owner.
    for (size_t i = 0; i < ais.size(); ++i) {
        UnitAI* ai = ais[i];
        if (!ai || ai->isReleased()) continue;
        ai->update(this);
        if (!alive) return;
    }
}

}  // namespace keld
