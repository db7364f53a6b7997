#pragma once
// A uniform grid over the members of one candidate collection on the ground
// plane (x, z), so that each projectile visits only the members near its
// step, still in collection order.
//
// Fighters move between two hit tests of one behaviour pass (their own
// steps, pushes, knockbacks, teleports), and a fighter's position is a plain
// field any code may write. So the grid never trusts its bins blindly:
// bringUpToDate() rebuilds it when the collection's members changed and
// otherwise compares every member's centre and radius with what was binned;
// the members that moved are offered to every query besides the cells
// (the exact test reads the live fields), and once more than an eighth moved
// the grid is built again. The shipped hit test takes the process's grid of
// its candidates (forCandidates), which does this before each query; a
// fighter that leaves changes the collection's revision, so no freed member
// is ever read.

#include <cstdint>
#include <vector>

#include "engine/core/object/Reference.h"

namespace keld {

class DataCollection;
class Game3DModel;

class ProjectileHitGrid {
public:
    static constexpr float kDefaultCellSize = 48.0f;
    explicit ProjectileHitGrid(float cellSize = kDefaultCellSize) : cellSize_(cellSize) {}

    // The process's grid of that collection, brought up to date. A few
    // collections keep their grids between calls (the least recently used
    // one gives way), so a steady battle allocates nothing.
    static ProjectileHitGrid& forCandidates(DataCollection* candidates);

    void rebuild(DataCollection* candidates);
    // Rebuilds when the collection is another one, is gone or changed its
    // members; otherwise notes the members that moved since the build.
    void bringUpToDate(DataCollection* candidates);
    DataCollection* collection() const;
    // The largest member radius of the last rebuild.
    float maxRadius() const { return maxRadius_; }
    // How many times the grid was built (for tests of the policy).
    uint32_t builds() const { return builds_; }
    // The members whose cells meet the box, and those that moved since the
    // build, in collection order, into out (cleared first).
    void query(float minX, float minZ, float maxX, float maxZ, std::vector<Game3DModel*>& out) const;

private:
    struct Member {
        Game3DModel* member;
        // What was binned: the centre on the ground and the radius.
        float cx, cz, radius;
    };
    int32_t cellOf(float v, float origin) const;

    float cellSize_;
    TypedReference<DataCollection> collection_;
    uint32_t revision_ = 0;
    uint32_t builds_ = 0;
    float maxRadius_ = 0.0f;
    float originX_ = 0.0f, originZ_ = 0.0f;
    int32_t columns_ = 0, rows_ = 0;
    // Every member in collection order (its index is its order).
    std::vector<Member> members_;
    // Cell starts into entries_ (columns × rows + 1), a counting sort of
    // member indices; members whose centre is not finite have no cell.
    std::vector<int32_t> starts_;
    std::vector<int32_t> fill_;
    std::vector<int32_t> entries_;
    // Members whose centre or radius differs from what was binned.
    std::vector<int32_t> moved_;
    mutable std::vector<int32_t> found_;
};

}  // namespace keld
