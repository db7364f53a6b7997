#pragma once
// The movement component a fighter owns: orders, path, aggro and guarding
// over the ground's navigation data. This is its frame: the fields in their
// order with their defaults, the update group by speed, the bound "aggro"
// and the candidate collection. Path planning and aggro fill the empty
// operations later.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "framework/behaviour/GameBehavior.h"
#include "engine/navigation/Path.h"
#include "framework/movement/Movable.h"

namespace keld {

class BoundingGeometry2D;
class DataCollection;
class Game3DModel;
class NavMesh;
struct NavGrid;

using Game3DMovementBase = Movable<GameBehavior<EventDispatcher>>;

// The centre of the open cell (a zone of positive cost) nearest the point,
// by the grid's ring search, when it lies within the radius; (0, 0) when
// there is none.
PointXZ nearestOpenPoint(const NavGrid& grid, float x, float z, float radius);

class Game3DMovement : public Game3DMovementBase {
public:
    // Target-choice rules (targetChoice).
    static constexpr int32_t CHOICE_NEAREST = 5;
    static constexpr int32_t CHOICE_FARTHEST = 6;
    static constexpr int32_t CHOICE_WEAKEST = 7;
    static constexpr int32_t CHOICE_STRONGEST = 8;
    static constexpr int32_t CHOICE_BY_SCORE = 9;
    static constexpr int32_t CHOICE_RANDOM = 10;

    explicit Game3DMovement(Object3D* movedObject = nullptr);
    ~Game3DMovement() override;

    // Not followed while these are read; cleared when the object dies.
    Object* followedModel = nullptr;
    Object* aggroTarget = nullptr;
    float destination[3] = {0.0f, 0.0f, 0.0f};
    float followedPositionAtPlan[3] = {0.0f, 0.0f, 0.0f};
    float keepAwayPoint[3] = {0.0f, 0.0f, 0.0f};
    // Bound to "aggro": 1 while aggroed on aggroTarget.
    int32_t aggro = 0;
    int32_t routeWaitCountdown = 0;
    int32_t routeIndex = 0;
    DataCollection* candidateCollection = nullptr;
    // Held weakly: a listed fighter that died reads null and is skipped.
    std::vector<TypedReference<Game3DModel>> candidates;
    float arrivalDistance = 0.0f;
    std::string choiceProperty;
    int32_t choicePropertyKind = 3;
    int32_t choiceOrder = 4;
    int32_t replanCountdown = 0;
    int32_t keepAwayRetries = 0;
    int32_t legsToFollowed = 2;
    int32_t targetChoice = 5;
    float routeWaitTime = 0.0f;
    float routeArrivalDistance = 0.0f;
    float aggroRange = 0.0f;
    float chaseRange = 0.0f;
    float minRange = 0.0f;
    float approachRadius = 0.0f;
    float replanInterval = 0.0f;
    float maxPitch = 0.0f;
    float lastTurnDelta = 0.0f;
    uint8_t turnedThisUpdate = 0;
    uint8_t planned = 0;
    uint8_t facePath = 0;
    uint8_t faceAggroTarget = 0;
    uint8_t waitForFacing = 0;
    uint8_t guarding = 0;
    uint8_t sweepOption = 0;
    uint8_t routePointIsGuardCentre = 0;
    uint8_t keepGoalOffMesh = 0;
    uint8_t spreadAroundFollowed = 1;
    uint8_t strictSpots = 0;
    uint8_t needsLineOfSight = 0;
    uint8_t dropAggroWhenNoCandidate = 0;
    uint8_t routeChanged = 0;
    uint8_t ownsNavigation = 0;
    uint8_t chase = 1;
    float guardCentre[3] = {0.0f, 0.0f, 0.0f};
    float followOffset[3] = {0.0f, 0.0f, 0.0f};
    Path path;
    NavGrid* navGrid = nullptr;
    NavMesh* navMesh = nullptr;
    BoundingGeometry2D* boundary = nullptr;
    BoundingGeometry2D* sightGeometry = nullptr;
    // This movement's own wall segments, group 120 in the boundary.
    struct BoundarySegment {
        int32_t group = 120;
        float x1 = 0.0f, z1 = 0.0f, x2 = 0.0f, z2 = 0.0f;
    };
    std::vector<BoundarySegment> boundarySegments;
    std::map<int32_t, bool> closedGridZones;
    std::map<int32_t, bool> sightClosedGridZones;
    std::map<int32_t, float> gridZoneCosts;
    std::map<int32_t, bool> zoneMaskOverrides;
    // By zone index, not address: applied in a fixed order on every peer.
    std::map<int32_t, bool> zoneOverrides;
    std::vector<float> route;
    std::vector<float> pendingRoute;

    virtual void initMovement();
    // Group 2000 + |speed| x factor x 10, at most 2999: faster movers update
    // later in the frame.
    virtual void updateGroupForSpeed(float factor);
    virtual void setNavMesh(NavMesh* mesh) { navMesh = mesh; }
    virtual void setFacePath(bool on) { facePath = on ? 1 : 0; }
    virtual bool isAggroEnabled() const { return guarding != 0; }
    // Steps 1, 3, 4 and 6-9 of the update; guarding fills 2 and 5 later.
    void update() override;
    // The per-step walk of many movements: each one's update in the order
    // given, exactly as its own call would run it (a null entry is skipped).
    // Movements are large and lie apart, so while one steps, the lines the
    // next ones read are asked for.
    static void updateAll(Game3DMovement* const* movements, size_t count);
    // The same walk over the registry's entries of movements (its batch
    // walk of them).
    static void updateEntries(IGameBehavior* const* entries, size_t count);

    // --- Own operations, in slot order; path planning, walking and aggro
    // fill the empty ones (false, 0 or null until then). -------------------
    virtual void startApproachInSight(float x, float y, float z, float distance);
    virtual void startApproach(uint8_t sweep, float x, float y, float z, float distance);
    virtual void startKeepAway(float x, float y, float z, float distance);
    virtual void claimSpotAroundFollowed(float distance);
    virtual Vector3 getDestination() const { return {destination[0], destination[1], destination[2]}; }
    virtual Object3D* getModel() const { return target; }
    virtual Object* getFollowedModel() const { return followedModel; }
    virtual Object* getAggroTarget() const { return aggroTarget; }
    virtual bool isGridZoneOpen(int32_t zone) const;
    virtual void applyZoneBlocking();
    virtual void clearZoneOverride(int32_t zone);
    virtual void setZonePassable(int32_t zone, bool passable);
    virtual void setZoneMaskPassable(int32_t mask, bool passable);
    virtual void rebuildBoundarySegments();
    virtual void addBoundarySegment(float x1, float z1, float x2, float z2);
    virtual void removeBoundarySegment(float x1, float z1, float x2, float z2);
    virtual void applyGridZoneCosts(bool useSightSet);
    virtual bool isStraightPathClear(bool useBoundary, float fromX, float fromY, float fromZ, float toX, float toY,
                                     float toZ);
    virtual bool isOnFinalLeg();
    virtual bool acceptsCandidate(Game3DModel* candidate) { return true; }
    virtual bool turnToFacePoint(bool force, float x, float y, float z, float tolerance);
    virtual bool turnToAngle(bool force, float yaw, float tolerance);
    virtual bool hasPath() const { return path.getWaypointCount() > 0; }
    virtual void stop(bool arriving);
    virtual void replanIfPending();
    virtual bool translateIfClear(float dx, float dy, float dz);
    virtual void followModelInSight(Game3DModel* model, float distance);
    virtual void goToPointInSight(float x, float y, float z, float distance);
    virtual void followModel(Game3DModel* model, uint8_t sweep, float distance);
    virtual void goToPoint(uint8_t sweep, float x, float y, float z, float distance);
    virtual void keepAwayFromModel(Game3DModel* model, float distance);
    virtual void keepAwayFromPoint(float x, float y, float z, float distance);
    // Guarding (route, candidates, ranges, wait).
    virtual void patrol(const std::vector<Vector3>& routePoints, float waitSeconds);
    virtual void guardAgainstModel(Game3DModel* model, float aggroRange, float chaseRange, float approach,
                                   float waitSeconds);
    virtual void guardAgainstCollection(DataCollection* collection, float aggroRange, float chaseRange, float approach,
                                        float waitSeconds);
    virtual void guardAgainstList(const std::vector<Game3DModel*>& list, float aggroRange, float chaseRange,
                                  float approach, float waitSeconds);
    virtual void guardPointAgainstModel(Game3DModel* model, float x, float y, float z, float aggroRange,
                                        float chaseRange, float approach, float waitSeconds);
    virtual void guardPointAgainstCollection(DataCollection* collection, float x, float y, float z, float aggroRange,
                                             float chaseRange, float approach, float waitSeconds);
    virtual void guardPointAgainstList(const std::vector<Game3DModel*>& list, float x, float y, float z,
                                       float aggroRange, float chaseRange, float approach, float waitSeconds);
    virtual void guardRouteAgainstModel(const std::vector<Vector3>& routePoints, Game3DModel* model, float aggroRange,
                                        float chaseRange, float approach, float waitSeconds);
    virtual void guardRouteAgainstCollection(const std::vector<Vector3>& routePoints, DataCollection* collection,
                                             float aggroRange, float chaseRange, float approach, float waitSeconds);
    virtual void guard(const std::vector<Vector3>& routePoints, const std::vector<Game3DModel*>& list,
                       float aggroRange, float chaseRange, float approach, float waitSeconds);
    virtual void stopMoving();
    virtual void refreshDestination();
    // True when it started (or re-aimed) the chase.
    virtual bool tryAggro(Game3DModel* attacker);
    virtual void reactivateAggro();
    // Back to the route point, or stands where it is.
    virtual void releaseAggro();
    virtual void stopGuard();
    // Not followed while read; cleared when the object dies.
    virtual void setFollowedModel(Object* model);
    virtual void setAggroTarget(Object* model);
    // Candidates of aggro; not owned, forgotten when the collection dies.
    virtual void setCandidateCollection(DataCollection* collection);
    virtual void setTargetChoiceByScore();
    // Kinds: 0 score, 1 int, 3 float, 4 double, 5 string property.
    virtual void setTargetChoiceByProperty(const std::string& property, int32_t kind, bool lowestFirst);
    // Empties the zone views every movement shares.
    static void resetSharedZoneBlocking();
    // Every movement's view of one mesh zone (by index); applied before each
    // search or line test.
    static void setSharedZonePassable(int32_t zone, bool passable);
    // Opens again what the last applied private view closed on the mesh, so
    // another user of it sees only the shared state.
    static void reopenZonesOfLastMover(NavMesh* mesh);

    // Plans the path for the current order (see the order operations).
    void requestPath();
    void endPath(bool arriving);
    bool isOrderSatisfied();
    // "moving" to 0 unless other code raised it above 1.
    void clearMovingFlag();
    bool followedModelMoved() const;
    bool hasMovedSinceRecord() const;
    // The next point of the route (wrapping), with a new wait.
    void nextRoutePoint();
    // Rule 10's draw over weightedEntries_ in unit-number order: one
    // synchronised draw by the weights, uniform when none is positive. A
    // targeting pass of its own (the combatant's) fills the same list.
    Game3DModel* pickWeighted(Game3DModel* self);
    // Scratch of rule 10, kept to scan without allocating.
    std::vector<Game3DModel*> weightedEntries_;
    std::vector<int32_t> weightedKeys_;

private:
    // Outcomes of the target choice in the update.
    static constexpr int32_t kChoiceSkipped = 0;
    static constexpr int32_t kChoseCurrent = 1;
    static constexpr int32_t kChoseOther = 2;
    void adoptPendingRoute();
    int32_t chooseTargetAndWait();
    void beginGuard(float aggroRange, float chaseRange, float approach, float waitSeconds);
    void setRoutePoints(const std::vector<Vector3>& routePoints);
    void goToRoutePoint();
    void onAggroTargetDeleted(int32_t value);
    void recordPosition();
    void addFollowedTail(bool offsetGoal);
    void keepAwayOnMesh(float px, float pz, float distance, float& ox, float& oz);
    void keepAwayOnGrid(float px, float pz, float current, float distance, float dx, float dz, float& ox, float& oz);
    bool meshPointOpen(float x, float z) const;
    // The moved object as a fighter; the cast runs again only when the
    // moved object changes, not in every walking update.
    Game3DModel* ownFighter();
    Object3D* fighterCastFor_ = nullptr;
    Game3DModel* ownFighter_ = nullptr;
    // The lines of this movement the walk reads, then those of what it
    // points at (its moved object, its path's waypoints).
    void prefetchOwnLines() const;
    void prefetchPointedLines() const;
    template <class At>
    static void walkMovements(size_t count, At&& at);
};

}  // namespace keld
