#pragma once
// A uniform grid over the members of one candidate collection on the ground
// plane (x, z), rebuilt once per step, so that each projectile visits only
// the members near its step, still in collection order. The grid holds
// plain pointers: rebuild it every step before the hit tests and use it
// only within that step.

#include <cstdint>
#include <vector>

namespace keld {

class DataCollection;
class Game3DModel;

class ProjectileHitGrid {
public:
    explicit ProjectileHitGrid(float cellSize = 64.0f) : cellSize_(cellSize) {}

    void rebuild(DataCollection* candidates);
    DataCollection* collection() const { return collection_; }
    // The largest member radius of the last rebuild.
    float maxRadius() const { return maxRadius_; }
    // The members whose cells meet the box, in collection order, into out
    // (cleared first).
    void query(float minX, float minZ, float maxX, float maxZ, std::vector<Game3DModel*>& out) const;

private:
    struct Entry {
        int32_t order;
        Game3DModel* member;
    };
    int32_t cellOf(float v, float origin) const;

    float cellSize_;
    DataCollection* collection_ = nullptr;
    float maxRadius_ = 0.0f;
    float originX_ = 0.0f, originZ_ = 0.0f;
    int32_t columns_ = 0, rows_ = 0;
    // Cell starts into entries_ (columns × rows + 1), a counting sort.
    std::vector<int32_t> starts_;
    std::vector<int32_t> fill_;
    std::vector<Entry> entries_;
    std::vector<Entry> members_;
    mutable std::vector<Entry> found_;
};

}  // namespace keld
