// The waypoint graph of a navigation mesh: nodes at the ends of the open
// zones' walls and closed portals, then of the blocked zones' own edges,
// linked along each edge and between every two nodes that see each other.
#include <cmath>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/WayPointGraph.h"

namespace keld {

namespace {

PointXZ unit(PointXZ v) {
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? PointXZ{v.x / length, v.z / length} : PointXZ{0.0f, 0.0f};
}

// The inward unit normal of the stretch p-q in the zone: (dz, -dx) made
// unit and turned toward the centroid.
PointXZ inwardNormal(const NavMeshZone& zone, PointXZ p, PointXZ q) {
    PointXZ n = unit({q.z - p.z, -(q.x - p.x)});
    if (n.x * (zone.centroid.x - p.x) + n.z * (zone.centroid.z - p.z) < 0.0f) n = {-n.x, -n.z};
    return n;
}

// The inward normal of the zone's edge that holds the portal.
PointXZ portalNormal(const NavMeshZone& zone, const NavMeshPortal& portal) {
    return portal.zoneA == &zone ? portal.normalA : portal.normalB;
}

}  // namespace

// Finds or makes the nodes at the two points and links them. A node's
// offset points out of the open side (minus the inward normal, summed over
// the edges that meet there), and so does the link's: its wall blocks
// leaving the open side.
void NavMesh::addEdgeNodes(PointXZ p1, PointXZ p2, PointXZ normal, const NavMeshZone& zone, WayPointNode*& node1,
                           WayPointNode*& node2) {
    auto nodeAt = [&](PointXZ p) {
        WayPointNode* node = graph_->findNodeAt(p.x, p.z);
        if (node) {
            const PointXZ turned = unit({node->ox - normal.x, node->oz - normal.z});
            node->ox = turned.x;
            node->oz = turned.z;
        } else {
            node = graph_->addNode(p.x, 0.0f, p.z, -normal.x, -normal.z);
        }
        node->scratch = &zone;
        return node;
    };
    node1 = nodeAt(p1);
    node2 = nodeAt(p2);
    if (node1 != node2 && !node1->hasOwnLink(node2)) {
        graph_->link(node1, node2, -normal.x, -normal.z);
        // The edges of a blocked zone are walls, not ways.
        if (zone.blocked) graph_->setLinkWalkable(node1, node2, false);
    }
}

void NavMesh::buildWayPointGraph() {
    delete graph_;
    graph_ = new WayPointGraph();
    for (NavMeshPortal& portal : portals_) portal.nodeA = portal.nodeB = nullptr;
    for (NavMeshZone& zone : zones_) zone.wallNodes.assign(zone.walls.size(), NavMeshWallNodes{});

    auto addWalls = [&](NavMeshZone& zone) {
        for (size_t i = 0; i < zone.walls.size(); ++i) {
            const NavMeshWall& wall = zone.walls[i];
            addEdgeNodes(wall.start, wall.end, inwardNormal(zone, wall.start, wall.end), zone, zone.wallNodes[i].start,
                         zone.wallNodes[i].end);
        }
    };
    for (NavMeshZone& zone : zones_) {
        if (zone.blocked) continue;
        for (NavMeshPortal* portal : zone.closedPortals)
            addEdgeNodes(portal->a, portal->b, portalNormal(zone, *portal), zone, portal->nodeA, portal->nodeB);
        addWalls(zone);
    }
    for (NavMeshZone& zone : zones_) {
        if (!zone.blocked) continue;
        for (NavMeshPortal* portal : zone.closedPortals)
            if (!portal->nodeA && portal->otherZone(&zone)->blocked)
                addEdgeNodes(portal->a, portal->b, portalNormal(zone, *portal), zone, portal->nodeA, portal->nodeB);
        addWalls(zone);
    }

    // Nodes of one open zone, and nodes in sight of each other, are linked.
    const std::vector<WayPointNode*>& nodes = graph_->nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            WayPointNode* a = nodes[i];
            WayPointNode* b = nodes[j];
            if (a->hasOwnLink(b) || a->hasExtraLink(b)) continue;
            // One open zone holds both; a blocked zone joins nothing across it.
            const NavMeshZone* zone = static_cast<const NavMeshZone*>(a->scratch);
            const bool sameZone = a->scratch == b->scratch && zone && !zone->blocked;
            if (sameZone || traceLine(nullptr, static_cast<const NavMeshZone*>(a->scratch), {a->x, 0.0f, a->z},
                                      {b->x, 0.0f, b->z}))
                graph_->linkExtra(a, b);
        }
    }
    for (WayPointNode* node : nodes) node->scratch = nullptr;
    graph_->rebuildWalls();
}

}  // namespace keld
