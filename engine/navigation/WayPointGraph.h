#pragma once
// A visibility graph over a navigation mesh's walls: nodes at the ends of
// walls and closed portals, own links along the walls (which make the walls
// of the line test), extra links between nodes that see each other, and
// pending links queued while walls are being placed. Walls block a segment
// only when it runs along their normal (from behind them).
//
// The graph and its nodes run on the game thread; the pending-link records
// come from a process-wide pool of fixed blocks.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace keld {

class WayPointGraph;

class WayPointNode {
public:
    struct Link {
        WayPointNode* node;
        float dx, dz;  // the link's offset vector
        bool walkable = true;  // the search may follow it (a blocked zone's edges are walls only)
    };

    float x = 0.0f, y = 0.0f, z = 0.0f;
    // Searches probe from the position minus this offset: a unit back from
    // the wall corner, into the open.
    float ox = 0.0f, oz = 0.0f;
    std::vector<Link> links;               // own links
    std::vector<WayPointNode*> extraLinks;
    int32_t index = 0;           // place in the node list; -1 when removed
    const void* scratch = nullptr;  // 0 between operations
    int32_t referenceCount = 1;
    bool fixed = false;       // never removed
    bool reachesEnd = false;  // search scratch, false between searches
    bool unlinked = true;     // cleared whenever the node gets a link
    // Neighbours along one straight wall, for nodes merged into it.
    WayPointNode* chainA = nullptr;
    WayPointNode* chainB = nullptr;

    bool hasOwnLink(const WayPointNode* other) const;
    bool hasExtraLink(const WayPointNode* other) const;
};

struct WayPointWall {
    float x0, z0, x1, z1;
    float nx, nz;
    WayPointNode* nodeA;
    WayPointNode* nodeB;
};

// A wall along an axis: at `coordinate` on one axis from `from` to `to` on
// the other, in the wall's order.
struct AxisWall {
    float coordinate, from, to;
};

class WayPointGraph {
public:
    // Axis lists by facing: +x, -x, +z, -z.
    static constexpr int kAxisLists = 4;

    WayPointGraph() = default;
    ~WayPointGraph();
    WayPointGraph(const WayPointGraph&) = delete;
    WayPointGraph& operator=(const WayPointGraph&) = delete;

    // A node with index = node count and reference count 1, appended.
    WayPointNode* addNode(float x, float y, float z, float ox, float oz);
    // A node in no list, index = node count + k, offset (0, 0): the search's
    // start (k 0) and end (k 1). The graph keeps the two and empties them
    // with dropTemporaryNodes.
    WayPointNode* makeTemporaryNode(int32_t k, float x, float y, float z);
    void dropTemporaryNodes();
    // The first node of the node list, then of the free list, at exactly x, z.
    WayPointNode* findNodeAt(float x, float z) const;
    void retain(WayPointNode* node);
    void release(WayPointNode* node);
    // Unlinks the node, drops the pending links naming it, renumbers the
    // nodes after it and moves it to the free list with index -1.
    void removeNode(WayPointNode* node);

    void link(WayPointNode* a, WayPointNode* b, float dx, float dz);
    // Whether the search may walk the own link a-b (both ends' records).
    void setLinkWalkable(WayPointNode* a, WayPointNode* b, bool walkable);
    void linkExtra(WayPointNode* a, WayPointNode* b);
    // One way: b becomes an extra link of a.
    void addExtraLink(WayPointNode* a, WayPointNode* b);
    bool hasLink(const WayPointNode* a, const WayPointNode* b) const { return a->hasOwnLink(b); }
    bool hasExtraLink(const WayPointNode* a, const WayPointNode* b) const { return a->hasExtraLink(b); }
    void unlink(WayPointNode* a, WayPointNode* b);
    void unlinkAll(WayPointNode* node);

    // Extra-links a and b and remembers the link as pending.
    void queuePendingLink(WayPointNode* a, WayPointNode* b);
    // Unlinks every pending link that touches neither a nor b and crosses a-b.
    void dropCrossingLinks(const WayPointNode* a, const WayPointNode* b);
    int32_t pendingLinkCount() const { return pendingCount_; }

    // Joins two corner nodes; a node with one own link that b (or a)
    // continues in a straight line is merged into that wall's chain instead.
    void connect(WayPointNode* a, WayPointNode* b, float dx, float dz);
    // Removes the stretch a-b from the straight wall it lies on: the link
    // between the wall's chain ends goes, and the ends keep the pieces on
    // either side, linked with the offset given.
    void cutLink(WayPointNode* a, WayPointNode* b, float dx, float dz);
    // Deletes the inward corners of axis-aligned walls (see the source).
    void pruneCorners();

    // One wall per own link, the link's offset vector as its normal; walls
    // facing along an axis go to that axis list too.
    void rebuildWalls();
    // Whether no wall blocks the segment a-b: a wall blocks a segment that
    // runs along its normal and crosses it (ending on it is clear, starting
    // on it is not).
    bool isClear(float ax, float az, float bx, float bz) const;
    // The same answered from the axis lists alone.
    bool isClearAxis(float ax, float az, float bx, float bz) const;

    int32_t nodeCount() const { return int32_t(nodes_.size()); }
    WayPointNode* node(int32_t index) const { return nodes_[size_t(index)]; }
    const std::vector<WayPointNode*>& nodes() const { return nodes_; }
    const std::vector<WayPointNode*>& freeNodes() const { return free_; }
    const std::vector<WayPointWall>& walls() const { return walls_; }
    const std::vector<AxisWall>& axisWalls(int list) const { return axis_[list]; }

private:
    struct PendingLink;
    void dropPending(PendingLink* record);
    void renumberFrom(size_t position);

    std::vector<AxisWall> axis_[kAxisLists];
    std::vector<WayPointWall> walls_;
    std::vector<WayPointNode*> nodes_;
    std::vector<WayPointNode*> free_;
    WayPointNode temporary_[2];
    PendingLink* pendingHead_ = nullptr;
    PendingLink* pendingTail_ = nullptr;
    int32_t pendingCount_ = 0;
};

// Whether the segment a-b crosses the wall (x0, z0)-(x1, z1) as the line
// tests count it (the normal aside): not parallel, within the wall's
// length, and past the segment's end.
bool crossesWall(float x0, float z0, float x1, float z1, float ax, float az, float bx, float bz);

}  // namespace keld
