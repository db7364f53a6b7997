#pragma once
// One unit AI behaviour a combatant carries in its AI list: a type (0 to
// 21), five parameters, a state in the object's tag (0 waiting, 1 active, 2
// and 3 later phases) and two timers (-1: not drawn yet). It steers its
// owner only through the owner's own operations: runs, blocks, digs, orders,
// aggression and abilities.
//
// Every draw is synchronised and made in the order each type lists it (see
// UnitAI.cpp); what a behaviour remembers of other combatants it keys by
// their unit numbers, the same on every device, and it walks allies and
// enemies in collection order. "Every quarter second" is every
// quarterSecondFrames() updates of the behaviour registry's count.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"
#include "game/combat/UnitNumberMap.h"

namespace keld {

class BoundingGeometry2D;
class DataCollection;
class Game3DModel;
class GameWeapon;
class NavMesh;
class SVModel;

class UnitAI : public Object {
public:
    static constexpr int32_t kParamCount = 5;
    static constexpr int32_t kTypeCount = 22;
    // The planned points of the circling charge (type 14).
    static constexpr int32_t kCirclingPoints = 8;

    UnitAI(int32_t type, float p1, float p2, float p3, float p4, float p5);
    ~UnitAI() override;

    // 0 to 21; any other type does nothing.
    int32_t type = 0;
    float params[kParamCount] = {};
    // Seconds left in the current phase (type 19: seconds run so far).
    float timer = -1.0f;
    // Second countdown; type 9 counts it in frames.
    float timer2 = -1.0f;
    // Type 6: 1 while the owner attacks, until the chance to let go succeeds.
    float attackFlag = -1.0f;
    // The wall a repairer (type 18) works on, weakly.
    TypedReference<Game3DModel> workTarget;
    // The planned points of types 9 (0: the gate) and 14 (0 to 7).
    std::map<int32_t, Vector3> waypoints;
    // Type 10: the attackers answered, by unit number.
    UnitNumberMap defended;
    // Type 11: ally's unit number to the unit number of the attacker it was sent against.
    UnitNumberMap sentAllies;
    // Type 14: the owner's movement zone, copied from its navigation mesh's
    // boundary; destroyed with the behaviour.
    std::unique_ptr<BoundingGeometry2D> zone;

    // The state kept in the tag.
    int32_t state() const { return getTag(); }
    void setState(int32_t value) { setTag(int16_t(value)); }

    // One step for the owner, once a logic frame.
    virtual void update(SVModel* owner);
    // Called by the owner's removeAI before it destroys the behaviour.
    virtual void onRemove(SVModel* owner);
    // With a zone, the end point becomes where a circle of max(1, a quarter
    // of the owner's radius) moving from start to end first meets the
    // zone's boundary; without one it is left alone.
    void clampToZone(const SVModel* owner, const Vector3& start, Vector3& end) const;

    // The frames between quarter-second checks: max(1, frame rate / 4), 7 at 30 fps.
    static int32_t quarterSecondFrames();

    // The circling charge's plan around a target at `at` for an owner at
    // `from` (ground x and z; y is kept from the target): p1 the circle's
    // size, angle its turn in degrees (negated for a mirrored owner), range
    // the weapon's desired range. False when the two stand on one spot.
    // The zone and walkable-ground corrections are the caller's.
    struct CirclingPlan {
        Vector3 points[kCirclingPoints];
    };
    static bool planCircling(const Vector3& from, const Vector3& at, float p1, float angle, float range,
                             CirclingPlan& plan);

private:
    void updateRun(SVModel& owner, float dt);
    void updateGuardBlock(SVModel& owner, float dt);
    void updateMoveBlock(SVModel& owner, float dt);
    void updateAmbush(SVModel& owner, float dt);
    void updateBackOff(SVModel& owner);
    void updateHoldGate(SVModel& owner);
    void updateDefendAllies(SVModel& owner);
    void updateCallForHelp(SVModel& owner);
    void updateHoldAtDistance(SVModel& owner);
    void updateEscort(SVModel& owner);
    void updateCircling(SVModel& owner);
    void planCirclingRoute(SVModel& owner, Game3DModel& t);
    void updateWallPost(SVModel& owner);
    void updateLimitedChase(SVModel& owner, float dt);
    void updateFallBack(SVModel& owner);
    void updateRepair(SVModel& owner);
    void updateFade(SVModel& owner, float dt);
    void updateAbilities(SVModel& owner, float dt);

    // Types 9 and 17: an armed owner that finds an enemy inside its own
    // team's wall (margin) hunts it; true when it did.
    bool turnOnIntruder(SVModel& owner, float margin);
    // Where type 9 holds: its start position for a unit placed by its
    // team, else the gate point.
    Vector3 holdPoint(const SVModel& owner) const;
    // Turns the owner toward its position + its team's direction x 9999.
    void faceEnemySide(SVModel& owner);

    // A collection's members as fighters (null for any other member), in
    // collection order, kept while its revision holds: the behaviours that
    // test every ally or enemy each frame skip the casts.
    struct FighterList {
        struct Member {
            Reference alive;
            Game3DModel* fighter = nullptr;
        };
        Reference collection;
        uint32_t revision = 0;
        std::vector<Member> members;
    };
    // Visits the fighters of the collection in its order until the visit
    // returns true. The visit must change nothing: the walk may run over
    // the kept list.
    template <class Visit>
    void walkFighters(FighterList& list, DataCollection* collection, Visit&& visit);
    FighterList allies_;
    FighterList enemies_;
    // Type 21: a live enemy / another live ally within range; whether the
    // ability's situation fits now.
    bool enemyWithin(SVModel& owner, float range);
    bool allyWithin(SVModel& owner, float range);
    bool situationFits(SVModel& owner, GameWeapon& ability);
    // The mesh the zone was copied from: compared only, never read.
    const NavMesh* zoneMesh_ = nullptr;
    // Where the owner last stood facing the enemy side (x, z, yaw and the
    // team's direction): a steady owner is not turned again.
    bool faced_ = false;
    float facedFrom_[5] = {};
};

}  // namespace keld
