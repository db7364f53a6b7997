#pragma once
// The rules a navigation mesh's portal lists keep through building and
// blocking, checked for tests and fuzz targets.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/navigation/NavMesh.h"

namespace keld::test {

// "" when every rule holds, else the first broken one: a portal is in both
// zones' open lists when neither zone is blocked and in both closed lists
// otherwise, at the positions indexA and indexB give; `closed` says which;
// every list entry is such a portal of that zone; one portal per zone pair;
// each portal lies in both zones' edgePortals.
inline std::string navMeshInvariantError(const NavMesh& mesh) {
    for (int32_t i = 0; i < mesh.zoneCount(); ++i)
        if (mesh.zones()[size_t(i)].index != i) return "zone " + std::to_string(i) + " has index " + std::to_string(mesh.zones()[size_t(i)].index);
    std::set<std::pair<int32_t, int32_t>> pairs;
    int64_t listed = 0;
    for (const NavMeshZone& zone : mesh.zones()) listed += int64_t(zone.openPortals.size() + zone.closedPortals.size());
    int32_t number = 0;
    for (const NavMeshPortal& portal : mesh.portals()) {
        const std::string name = "portal " + std::to_string(number++);
        if (!portal.zoneA || !portal.zoneB || portal.zoneA == portal.zoneB) return name + " lacks two zones";
        const NavMeshZone& a = *portal.zoneA;
        const NavMeshZone& b = *portal.zoneB;
        if (mesh.getZone(a.index) != &a || mesh.getZone(b.index) != &b) return name + " names a zone outside the mesh";
        if (a.index >= b.index) return name + ": zone A is not the earlier zone";
        const bool shouldClose = a.blocked || b.blocked;
        if (portal.closed != shouldClose)
            return name + (shouldClose ? " is open beside a blocked zone" : " is closed between open zones");
        const std::vector<NavMeshPortal*>& listA = portal.closed ? a.closedPortals : a.openPortals;
        const std::vector<NavMeshPortal*>& listB = portal.closed ? b.closedPortals : b.openPortals;
        if (portal.indexA >= listA.size() || listA[portal.indexA] != &portal)
            return name + " is not at indexA " + std::to_string(portal.indexA) + " of zone A's list";
        if (portal.indexB >= listB.size() || listB[portal.indexB] != &portal)
            return name + " is not at indexB " + std::to_string(portal.indexB) + " of zone B's list";
        if (!pairs.insert({a.index, b.index}).second)
            return name + " is a second portal between zones " + std::to_string(a.index) + " and " +
                   std::to_string(b.index);
        for (const NavMeshZone* zone : {&a, &b}) {
            bool onEdge = false;
            for (const std::vector<NavMeshPortal*>& edge : zone->edgePortals)
                for (const NavMeshPortal* p : edge) onEdge = onEdge || p == &portal;
            if (!onEdge) return name + " is in no edgePortals list of zone " + std::to_string(zone->index);
        }
    }
    // Each portal found itself at its two places; any further entry is one
    // too many (a stale or doubled entry).
    if (listed != 2 * int64_t(mesh.portals().size()))
        return "the zones' portal lists hold " + std::to_string(listed) + " entries for " +
               std::to_string(mesh.portals().size()) + " portals";
    return "";
}

}  // namespace keld::test
