// Blocking and unblocking zones, and the boundary geometry of the open zones.
#include <cstddef>
#include <memory>

#include "engine/navigation/NavMesh.h"
#include "engine/scene/BoundingGeometry2D.h"

namespace keld {

namespace {

// The portal's position in the zone's current list.
uint32_t& indexIn(NavMeshPortal& portal, const NavMeshZone* zone) {
    return portal.zoneA == zone ? portal.indexA : portal.indexB;
}

// Moves the portal from one of the zone's lists to the end of the other; the
// portals after it in the list it leaves move up one.
void movePortal(NavMeshPortal& portal, NavMeshZone* zone, std::vector<NavMeshPortal*>& from,
                std::vector<NavMeshPortal*>& to) {
    uint32_t& index = indexIn(portal, zone);
    to.push_back(&portal);
    for (size_t i = size_t(index) + 1; i < from.size(); ++i) --indexIn(*from[i], zone);
    from.erase(from.begin() + std::ptrdiff_t(index));
    index = uint32_t(to.size() - 1);
}

bool hasLayer(const NavMeshZone& zone, int32_t layer) { return ((zone.layerMask >> (layer & 31)) & 1u) != 0; }

void addPortalEdges(const NavMeshZone& zone, BoundingGeometry2D* geometry) {
    if (!geometry) return;
    for (const NavMeshPortal* portal : zone.closedPortals)
        geometry->addSegment(portal->a.x, portal->a.z, portal->b.x, portal->b.z, 0);
}

}  // namespace

void NavMesh::closePortal(NavMeshPortal* portal) {
    if (!portal || portal->closed) return;
    portal->closed = true;
    movePortal(*portal, portal->zoneA, portal->zoneA->openPortals, portal->zoneA->closedPortals);
    movePortal(*portal, portal->zoneB, portal->zoneB->openPortals, portal->zoneB->closedPortals);
}

void NavMesh::openPortal(NavMeshPortal* portal) {
    if (!portal || !portal->closed) return;
    portal->closed = false;
    movePortal(*portal, portal->zoneA, portal->zoneA->closedPortals, portal->zoneA->openPortals);
    movePortal(*portal, portal->zoneB, portal->zoneB->closedPortals, portal->zoneB->openPortals);
}

void NavMesh::blockZone(NavMeshZone* zone) {
    if (!zone || zone->blocked) return;
    zone->blocked = true;
    while (!zone->openPortals.empty()) closePortal(zone->openPortals.front());
    if (graphUpdatesInForce()) buildWayPointGraph();
}

void NavMesh::unblockZone(NavMeshZone* zone) {
    if (!zone || !zone->blocked) return;
    zone->blocked = false;
    // Opening a portal takes it out of this list, so the walk stays put.
    size_t at = 0;
    while (at < zone->closedPortals.size()) {
        NavMeshPortal* portal = zone->closedPortals[at];
        if (portal->otherZone(zone)->blocked)
            ++at;
        else
            openPortal(portal);
    }
    if (graphUpdatesInForce()) buildWayPointGraph();
}

void NavMesh::blockZones(int32_t layer, BoundingGeometry2D* geometry) {
    for (NavMeshZone& zone : zones_) {
        if (!hasLayer(zone, layer)) continue;
        blockZone(&zone);
        addPortalEdges(zone, geometry);
    }
}

void NavMesh::blockZonesWithMask(uint32_t mask, BoundingGeometry2D* geometry) {
    for (NavMeshZone& zone : zones_) {
        if ((zone.layerMask & mask) != mask) continue;
        blockZone(&zone);
        addPortalEdges(zone, geometry);
    }
}

void NavMesh::unblockZones(int32_t layer, BoundingGeometry2D* geometry) {
    for (NavMeshZone& zone : zones_) {
        if (!hasLayer(zone, layer)) continue;
        unblockZone(&zone);
        if (!geometry) continue;
        for (const NavMeshPortal* portal : zone.openPortals)
            geometry->removeSegmentsNear(portal->a.x, portal->a.z, portal->b.x, portal->b.z, 0, 1.0e-5f);
    }
}

std::unique_ptr<BoundingGeometry2D> NavMesh::createBoundaryGeometry() const {
    auto geometry = std::make_unique<BoundingGeometry2D>();
    for (const NavMeshZone& zone : zones_) {
        if (zone.blocked) continue;
        for (const NavMeshWall& wall : zone.walls) geometry->addSegment(wall.start.x, wall.start.z, wall.end.x, wall.end.z, 0);
    }
    return geometry;
}

}  // namespace keld
