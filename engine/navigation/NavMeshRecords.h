#pragma once
// The records a navigation mesh is made of: convex zones on the ground plane
// (x and z), the portals where two zones share a stretch of edge, the walls
// that are left of each edge, and the quadtree nodes that find a zone by
// point. The mesh owns them all; their lists keep the order of the data.

#include <cstdint>
#include <vector>

#include "engine/core/math/Random.h"

namespace keld {

class WayPointNode;
struct NavMeshPortal;

// A stretch of zone edge that no portal covers, in the edge's direction.
struct NavMeshWall {
    PointXZ start;
    PointXZ end;
};

// The waypoint-graph nodes at a wall's two ends (graph option only).
struct NavMeshWallNodes {
    WayPointNode* start = nullptr;
    WayPointNode* end = nullptr;
};

struct NavMeshZone {
    int32_t index = 0;  // place in the mesh's zone list
    PointXZ centroid;   // mean of the points
    float radius = 0.0f;  // farthest point from the centroid
    float area = 0.0f;    // sum of triangleAreas
    bool blocked = false;
    uint32_t layerMask = 0;
    // Corners in data order; edge i runs from point i to point i + 1, the
    // last edge back to point 0.
    std::vector<PointXZ> points;
    std::vector<NavMeshPortal*> openPortals;    // to zones that can be entered now
    std::vector<NavMeshPortal*> closedPortals;  // this zone or the neighbour is blocked
    std::vector<std::vector<NavMeshPortal*>> edgePortals;  // per edge, open or closed
    std::vector<NavMeshWall> walls;
    std::vector<NavMeshWallNodes> wallNodes;  // one per wall
    std::vector<PointXZ> normals;  // per edge, unit, pointing into the zone; (0, 0) for a zero-length edge
    std::vector<float> triangleAreas;  // fan triangles (0, i + 1, i + 2)

    // Centroid, radius, fan triangles and edge normals from the points.
    void finalize();
    // Cuts every edge into the stretches its portals leave uncovered.
    void computeWalls();
    // A new list of the zone's portals: the open ones, then the closed ones.
    std::vector<NavMeshPortal*> getEdges() const;

    // Whether the point lies inside every edge, measured relative to its
    // distance from the edge's start (the line walk's test for its end point).
    bool holdsEnd(float x, float z) const;
};

struct NavMeshPortal {
    PointXZ a, b;  // ends, in the direction of zone A's edge
    PointXZ midpoint;
    PointXZ normalA, normalB;  // inward normals of the edge in zone A and in zone B
    int32_t id = 0;
    int32_t firstSample = 0;
    NavMeshZone* zoneA = nullptr;  // the zone earlier in the list
    NavMeshZone* zoneB = nullptr;
    // Positions in zone A's and zone B's current list (open or closed).
    // 32-bit: hostile data can give a zone more than 65,535 portals.
    uint32_t indexA = 0;
    uint32_t indexB = 0;
    WayPointNode* nodeA = nullptr;  // graph option: the nodes at a and b
    WayPointNode* nodeB = nullptr;
    bool closed = false;
    int16_t sampleCount = 0;

    NavMeshZone* otherZone(const NavMeshZone* zone) const { return zone == zoneA ? zoneB : zoneA; }
    // The inward normal on the given zone's side.
    const PointXZ& normalIn(const NavMeshZone* zone) const { return zone == zoneA ? normalA : normalB; }
};

// Children are the quarters with low x and low z, high x and low z, high x
// and high z, low x and high z. The node's square is derived from the mesh's
// bounds by halving.
struct NavMeshQuadNode {
    bool leaf = true;
    NavMeshQuadNode* children[4] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<const NavMeshZone*> zones;  // those overlapping the square, in list order
};

}  // namespace keld
