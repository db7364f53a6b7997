#include "framework/movement/Game3DMovement.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/data/DataCollection.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/BoundingGeometry2D.h"

namespace keld {

namespace {
// The zone views every movement applies before it uses the mesh.
std::map<int32_t, bool>& sharedZoneStates() {
    static std::map<int32_t, bool> states;
    return states;
}
}  // namespace

Game3DMovement::Game3DMovement(Object3D* movedObject) {
    className_ = "Game3DMovement";
    target = movedObject;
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

void Game3DMovement::setCandidateCollection(DataCollection* collection) {
    watchPointer(&candidateCollection, collection);
}

void Game3DMovement::setFollowedModel(Object* model) { watchPointer(&followedModel, model); }

void Game3DMovement::setAggroTarget(Object* model) { watchPointer(&aggroTarget, model); }

void Game3DMovement::releaseAggro() {
    setAggroTarget(nullptr);
    setIntProperty("aggro", 0);
}

bool Game3DMovement::isGridZoneOpen(int32_t zone) const {
    if (zone < 0) return false;
    const auto it = closedGridZones.find(zone);
    return it == closedGridZones.end() || !it->second;
}

void Game3DMovement::resetSharedZoneBlocking() { sharedZoneStates().clear(); }

}  // namespace keld
