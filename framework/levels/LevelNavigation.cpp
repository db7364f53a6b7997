#include "framework/levels/LevelNavigation.h"

#include <memory>
#include <string>
#include <type_traits>

#include "engine/data/DataFile.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "framework/levels/GameLevel.h"

namespace keld {

namespace {

// Members that read nothing are dropped, so callers test for null only.
bool navMemberIsEmpty(const NavMesh& mesh) { return mesh.zoneCount() == 0; }
bool navMemberIsEmpty(const NavGrid& grid) { return grid.cells.empty(); }
bool navMemberIsEmpty(const BoundingGeometry2D& geometry) { return geometry.segments().empty(); }

template <class T>
std::unique_ptr<T> keepNavMember(std::unique_ptr<T> made) {
    return made && !navMemberIsEmpty(*made) ? std::move(made) : nullptr;
}

// From the scene's object of that name, named scene name + object name.
template <class T>
std::unique_ptr<T> navMemberFromScene(const Data& scene, const std::string& sceneName, const std::string& objectName) {
    if (objectName.empty()) return nullptr;
    const Data* definition = findDataFileObject(&scene, objectName);
    if (!definition) return nullptr;
    auto made = std::make_unique<T>(*definition);
    if constexpr (std::is_same_v<T, NavGrid>) {
        made->name = sceneName + objectName;
    } else {
        made->setName(sceneName + objectName);
    }
    return keepNavMember(std::move(made));
}

template <class T>
std::unique_ptr<T> navMemberFromFile(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    return keepNavMember(std::make_unique<T>(fileName));
}

}  // namespace

LevelNavigation::LevelNavigation() = default;
LevelNavigation::~LevelNavigation() = default;

LevelNavigation& levelNavigation() {
    static auto* navigation = new LevelNavigation;  // never destroyed
    return *navigation;
}

void LevelNavigation::release() {
    grid.reset();
    mesh.reset();
    mesh2.reset();
    boundary.reset();
    cameraBounds.reset();
}

void LevelNavigation::load(GameLevel* level) {
    release();
    if (!level) return;
    if (level->navigationScene.empty()) level->navigationScene = level->mapModelFile;
    const std::string& sceneName = level->navigationScene;
    if (const Data* scene = findDataFileScene(sceneName)) {
        grid = navMemberFromScene<NavGrid>(*scene, sceneName, level->navGridName);
        mesh = navMemberFromScene<NavMesh>(*scene, sceneName, level->navMeshName);
        mesh2 = navMemberFromScene<NavMesh>(*scene, sceneName, level->navMesh2Name);
        boundary = navMemberFromScene<BoundingGeometry2D>(*scene, sceneName, level->boundaryName);
        cameraBounds = navMemberFromScene<BoundingGeometry2D>(*scene, sceneName, level->cameraBoundsName);
    } else {
        grid = navMemberFromFile<NavGrid>(level->navGridName);
        mesh = navMemberFromFile<NavMesh>(level->navMeshName);
        mesh2 = navMemberFromFile<NavMesh>(level->navMesh2Name);
        boundary = navMemberFromFile<BoundingGeometry2D>(level->boundaryName);
        cameraBounds = navMemberFromFile<BoundingGeometry2D>(level->cameraBoundsName);
    }
    if (mesh && !boundary) boundary = mesh->createBoundaryGeometry();
    if (mesh && !cameraBounds) cameraBounds = mesh->createBoundaryGeometry();
}

}  // namespace keld
