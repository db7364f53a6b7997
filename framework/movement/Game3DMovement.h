#pragma once
// The movement component a fighter owns: orders, path, aggro and guarding
// over the ground's navigation data. This is its frame: the fields in their
// order with their defaults, the update group by speed, the bound "aggro"
// and the candidate collection. Path planning and aggro fill the empty
// operations later.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/behaviour/GameBehavior.h"
#include "framework/movement/Movable.h"

namespace keld {

class DataCollection;
class NavMesh;

using Game3DMovementBase = Movable<GameBehavior<EventDispatcher>>;

class Game3DMovement : public Game3DMovementBase {
public:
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
    std::vector<Object*> candidates;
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
    NavMesh* navMesh = nullptr;
    std::vector<float> route;
    std::vector<float> pendingRoute;

    virtual void initMovement();
    // Group 2000 + |speed| x factor x 10, at most 2999: faster movers update
    // later in the frame.
    virtual void updateGroupForSpeed(float factor);
    virtual void setNavMesh(NavMesh* mesh) { navMesh = mesh; }
    // Candidates of aggro; not owned, forgotten when the collection dies.
    virtual void setCandidateCollection(DataCollection* collection);
    virtual void setFollowedModel(Object* model);
    virtual void setAggroTarget(Object* model);
    virtual void releaseAggro();
    virtual void setFacePath(bool on) { facePath = on ? 1 : 0; }
    virtual bool isAggroEnabled() const { return guarding != 0; }
    virtual void stop() {}
    virtual void update() override {}
    // Empties the zone views every movement shares.
    static void resetSharedZoneBlocking();
};

}  // namespace keld
