#pragma once
// Where ground units may walk in a battle level: convex zones on the ground
// plane joined by portals, read from the navigation data of a level.
//
// Navigation data, little-endian, no padding: "NAVM", int32 version, int32
// zone count, then per zone a uint32 layer mask, an int32 point count and
// the points as three float32 (x, y, z; y is dropped). Data whose first four
// bytes are not "NAVM" is headerless: int32 zone count, then per zone a
// point count and its points; its version and every layer mask are 0.
//
// Reading stops at the first zone whose header or points run past the end
// of the data, or that holds a coordinate that is not finite or lies beyond
// kMaxCoordinate; that zone is dropped and the zones before it are built.
//
// The queries run inside lockstep turns: they iterate lists in their order,
// draw random numbers only where asked, and allocate nothing.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "engine/navigation/NavMeshRecords.h"

namespace keld {

class BoundingGeometry2D;
class Data;
class ReadStream;
class WayPointGraph;

class NavMesh : public ReferenceObject {
public:
    // A coordinate farther from 0 than this makes a zone unreadable: the
    // queries' products of such numbers would leave the float range.
    static constexpr float kMaxCoordinate = 1.0e7f;
    // Entries of the line walk's parallel-portal and candidate lists.
    static constexpr int32_t kTraceListSize = 512;

    NavMesh();
    // Reads the base64 text under the node's "data"; none, or text that does
    // not decode, leaves the mesh empty (no quadtree either).
    explicit NavMesh(const Data& levelNode);
    // Keeps the name; a name with the extension "bounds2d" (any case) is read
    // from the bundle. Any other name, or a file that cannot be read, leaves
    // the mesh empty.
    explicit NavMesh(const std::string& fileName);
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces everything with the zones of the data and builds the mesh.
    void read(ReadStream& stream);
    // Derives geometry, portals, samples, walls, the quadtree and (with the
    // graph option) the waypoint graph from the zones' points.
    void build();

    // Options, set before reading.
    void setSamplePortals(bool on, float spacing);
    void setUseWayPointGraph(bool on) { useWayPointGraph_ = on; }
    void setGraphLineTest(bool on) { graphLineTest_ = on; }
    void setSuspendGraphUpdates(bool on) { suspendGraphUpdates_ = on; }
    bool samplePortals() const { return samplePortals_; }
    float sampleSpacing() const { return sampleSpacing_; }
    bool useWayPointGraph() const { return useWayPointGraph_; }
    bool graphLineTest() const { return graphLineTest_; }
    bool suspendGraphUpdates() const { return suspendGraphUpdates_; }

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int32_t formatVersion() const { return formatVersion_; }
    // Corners over every zone point, y 0; (1e9, 0, 1e9) and (-1e9, 0, -1e9)
    // when there are no points.
    const Vector3& boundsMin() const { return boundsMin_; }
    const Vector3& boundsMax() const { return boundsMax_; }

    const std::vector<NavMeshZone>& zones() const { return zones_; }
    int32_t zoneCount() const { return int32_t(zones_.size()); }
    // Null outside 0 .. zoneCount() - 1.
    NavMeshZone* getZone(int32_t index);
    const NavMeshZone* getZone(int32_t index) const;
    // In creation order; a portal's id is its place here.
    const std::deque<NavMeshPortal>& portals() const { return portals_; }
    int32_t portalCount() const { return int32_t(portals_.size()); }
    int32_t totalPortalSamples() const { return totalPortalSamples_; }
    // Every node, root first; empty until the mesh is read.
    const std::deque<NavMeshQuadNode>& quadTreeNodes() const { return quadNodes_; }
    // The most nodes the quadtree of a mesh with this many zones may hold.
    static int64_t quadTreeNodeCap(int64_t zoneCount) { return 4096 + 64 * zoneCount; }
    // The most zone entries its nodes may hold together.
    static int64_t quadTreeEntryCap(int64_t zoneCount) { return 262144 + 256 * zoneCount; }

    // Blocking. A blocked zone keeps its place but all its portals are
    // closed; a portal is open exactly when neither of its zones is blocked.
    // Layers are bit numbers, used modulo 32. Geometries receive and lose
    // portal edges in group 0.
    void blockZone(NavMeshZone* zone);
    void unblockZone(NavMeshZone* zone);
    // Blocks every zone whose mask has the bit; the geometry, when given,
    // receives the edges of those zones' closed portals (again for a zone
    // that was blocked already, so a layer can be blocked once per geometry).
    void blockZones(int32_t layer, BoundingGeometry2D* geometry);
    // The same for every zone whose mask holds all bits of the mask (0: every zone).
    void blockZonesWithMask(uint32_t mask, BoundingGeometry2D* geometry);
    // Unblocks every zone whose mask has the bit; the geometry, when given,
    // loses the edges of the portals this leaves open (within 1e-5 at both ends).
    void unblockZones(int32_t layer, BoundingGeometry2D* geometry);
    // A new geometry holding every wall of every unblocked zone, in list order.
    std::unique_ptr<BoundingGeometry2D> createBoundaryGeometry() const;
    // Move one portal between its zones' open and closed lists, keeping every
    // later portal's index in step; a portal already there is left alone.
    void closePortal(NavMeshPortal* portal);
    void openPortal(NavMeshPortal* portal);

    // Builds the waypoint graph afresh over the walls and closed portals
    // (graph option; see NavMeshGraph.cpp).
    void buildWayPointGraph();
    WayPointGraph* getWayPointGraph() const { return graph_; }

    // Whether the zone holds the point: within its circle and inside every
    // edge within 1e-4 (a zone without points: within its circle). The index
    // must be a zone's.
    bool zoneHolds(int32_t zone, float x, float z) const { return shapeHolds(shapes_[size_t(zone)], x, z); }
    // The zone that holds the point (blocked ones too), or null.
    const NavMeshZone* findZone(const Vector3& point) const;
    NavMeshZone* findZone(const Vector3& point);
    // The unblocked zone of the layer (negative: any) whose border lies
    // nearest to the point, or null. Writes that border point (x, 0, z) and,
    // when asked, the edge index (-1 when nothing was found).
    const NavMeshZone* findNearestPoint(Vector3& out, int32_t* edgeOut, int32_t layer, const Vector3& point) const;
    NavMeshZone* findNearestPoint(Vector3& out, int32_t* edgeOut, int32_t layer, const Vector3& point);
    // The point moved, when needed, to lie at least the margin inside the
    // zone; the centroid (y 0) when the zone is too narrow for the margin.
    Vector3 insetPoint(const NavMeshZone* zone, const Vector3& point, float margin) const;
    // The point on walkable ground, kept the margin inside its zone when the
    // margin is positive.
    Vector3 clampToWalkable(const Vector3& point, float margin) const;
    // A point spread evenly over the area of the unblocked zones of the layer
    // (a bit number), from the synchronised stream or the local one; four
    // draws, or none and (0, 0, 0) when no zone qualifies.
    Vector3 getRandomPoint(int32_t layer, bool synchronised) const;
    // Whether the straight line stays on the open part of the mesh; when it
    // does not, `out` (if given) gets where the line leaves it. The start zone
    // may be null (found from `from`).
    bool traceLine(Vector3* out, const NavMeshZone* startZone, const Vector3& from, const Vector3& to) const;
    // traceLine without an output point (or, with the graph option and the
    // graph line test, the graph's own test).
    bool isLineWalkable(const NavMeshZone* startZone, const Vector3& from, const Vector3& to) const;

private:
    void clear();
    void linkAllZones();
    void linkZones(NavMeshZone& first, NavMeshZone& second);
    void sampleAllPortals();
    void buildQuadTree();
    void buildQuadNode(int32_t parentIndex, int32_t cellIndex, int32_t depth, float x0, float x1, float z0, float z1);
    int32_t splitCell(int32_t cellIndex);
    void buildShapes();
    void addEdgeNodes(PointXZ p1, PointXZ p2, PointXZ normal, const NavMeshZone& zone, WayPointNode*& node1,
                      WayPointNode*& node2);
    bool graphUpdatesInForce() const { return useWayPointGraph_ && !suspendGraphUpdates_; }
    std::string name_;
    int32_t formatVersion_ = 0;
    Vector3 boundsMin_{1.0e9f, 0.0f, 1.0e9f};
    Vector3 boundsMax_{-1.0e9f, 0.0f, -1.0e9f};
    std::deque<NavMeshQuadNode> quadNodes_;
    // The look-up's own copy of the tree and the zones' point tests, packed
    // for the walk: per node the middle of its square (the same halving the
    // walk would do), where its four children lie side by side (-1: a leaf;
    // in the order low x low z, high x low z, low x high z, high x high z)
    // and its run of zone indices; per zone its circle and its run of edges.
    struct QuadCell {
        PointXZ middle;
        int32_t firstChild = -1;
        uint32_t zoneBegin = 0;
        uint32_t zoneCount = 0;
    };
    struct ZoneShape {
        PointXZ centroid;
        float radiusSquared = 0.0f;
        uint32_t firstEdge = 0;
        uint32_t edgeCount = 0;
    };
    struct EdgeTest {
        PointXZ start;
        PointXZ normal;
    };
    bool shapeHolds(const ZoneShape& shape, float x, float z) const {
        const float cx = x - shape.centroid.x, cz = z - shape.centroid.z;
        if (cx * cx + cz * cz > shape.radiusSquared) return false;
        const EdgeTest* edge = edgeTests_.data() + shape.firstEdge;
        for (uint32_t i = 0; i < shape.edgeCount; ++i, ++edge)
            if (edge->normal.x * (x - edge->start.x) + edge->normal.z * (z - edge->start.z) < -1.0e-4f) return false;
        return true;
    }
    std::vector<QuadCell> quadCells_;  // root first, then sibling groups
    std::vector<uint32_t> quadCellZones_;
    std::vector<ZoneShape> shapes_;
    std::vector<EdgeTest> edgeTests_;
    int64_t quadEntries_ = 0;      // zone entries of all nodes
    int64_t reservedNodes_ = 0;    // while building: nodes promised to splits
    int64_t reservedEntries_ = 0;  // and the most entries they can hold
    std::vector<NavMeshZone> zones_;
    int32_t totalPortalSamples_ = 0;
    std::deque<NavMeshPortal> portals_;
    bool suspendGraphUpdates_ = false;
    bool samplePortals_ = false;
    float sampleSpacing_ = 100.0f;
    bool useWayPointGraph_ = false;
    bool graphLineTest_ = false;
    WayPointGraph* graph_ = nullptr;
};

}  // namespace keld
