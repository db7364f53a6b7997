#pragma once
// The navigation set of the current level: the zone cost grid, two
// navigation meshes, the boundary and the camera bounds, owned here and
// replaced as a whole by each load. Made on first use; game thread only.

#include <memory>

namespace keld {

class BoundingGeometry2D;
class GameLevel;
class NavMesh;
struct NavGrid;

struct LevelNavigation {
    std::unique_ptr<NavGrid> grid;
    std::unique_ptr<NavMesh> mesh;
    std::unique_ptr<NavMesh> mesh2;
    std::unique_ptr<BoundingGeometry2D> boundary;
    std::unique_ptr<BoundingGeometry2D> cameraBounds;

    LevelNavigation();
    ~LevelNavigation();

    // Releases the set, then builds the level's (nothing for null): from the
    // objects of its navigation scene in the current data file, or, without
    // such a scene, from files of those names. A member whose object or
    // file gives nothing stays null; without boundary or camera bounds the
    // mesh's walls stand in for them.
    void load(GameLevel* level);
    void release();
};

LevelNavigation& levelNavigation();

}  // namespace keld
