// Reads arbitrary bytes as navigation data, then asks the mesh every query
// and blocks and unblocks layers in an order the first bytes give. The zones
// never outnumber what the bytes can hold, every point and answer is finite,
// the portal lists keep their rules through every step and the quadtree its
// cap; unblocking every layer opens every portal.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/Path.h"
#include "engine/navigation/SearchNodePool.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "tests/support/NavMeshChecks.h"
#include "fuzz/FuzzTarget.h"

namespace {

bool navmeshFinite(const keld::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Paths between the first and last zones' centroids, and to a point off the
// mesh: each search returns, leaves the pool empty, gives finite waypoints
// and ends at the end unless it failed.
void searchPaths(keld::NavMesh& mesh) {
    if (mesh.zoneCount() == 0) return;
    const keld::PointXZ a = mesh.getZone(0)->centroid;
    const keld::PointXZ b = mesh.getZone(mesh.zoneCount() - 1)->centroid;
    const keld::PointXZ off{mesh.boundsMax().x + 7.0f, mesh.boundsMin().z - 3.0f};
    for (const keld::PointXZ& to : {b, off}) {
        keld::Path path;
        path.setNavMesh(&mesh);
        path.find(a.x, a.z, 0, to.x, to.z, 0);
        if (keld::SearchNodePool::instance().occupiedSlots() != 0) std::abort();
        for (int32_t i = 0; i < path.getWaypointCount(); ++i) {
            const keld::Waypoint& w = path.getWaypoint(i);
            if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.cumulative)) std::abort();
        }
        if (!path.isFailed()) {
            if (path.getWaypointCount() == 0) std::abort();
            const keld::Waypoint& last = path.getWaypoint(path.getWaypointCount() - 1);
            if (std::fabs(last.x - to.x) > 1e-3f || std::fabs(last.y - to.z) > 1e-3f) std::abort();
        }
    }
}

}  // namespace

KELD_FUZZ_TARGET(navmesh_read)(const uint8_t* data, size_t size) {
    if (size > 0x7fffffff) return 0;
    keld::ReadStream stream(data, int32_t(size));
    keld::NavMesh mesh;
    mesh.read(stream);

    if (size_t(mesh.zoneCount()) > size / 4) std::abort();
    for (const keld::NavMeshZone& zone : mesh.zones())
        for (const keld::PointXZ& p : zone.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.z)) std::abort();
    if (!keld::test::navMeshInvariantError(mesh).empty()) std::abort();
    if (int64_t(mesh.quadTreeNodes().size()) > keld::NavMesh::quadTreeNodeCap(mesh.zoneCount())) std::abort();

    searchPaths(mesh);
    {
        keld::ReadStream again(data, int32_t(size));
        keld::NavMesh sampled;
        sampled.setSamplePortals(true, 7.0f);
        sampled.read(again);
        searchPaths(sampled);
    }

    const keld::Vector3& lo = mesh.boundsMin();
    const keld::Vector3& hi = mesh.boundsMax();
    const keld::Vector3 centre{(lo.x + hi.x) / 2, 0, (lo.z + hi.z) / 2};
    for (const keld::Vector3& p : {lo, hi, keld::Vector3{lo.x, 0, hi.z}, keld::Vector3{hi.x, 0, lo.z}, centre})
        (void)mesh.findZone(p);

    keld::Vector3 nearest;
    int32_t edge = 0;
    mesh.findNearestPoint(nearest, &edge, -1, centre);
    if (!navmeshFinite(nearest)) std::abort();
    if (mesh.zoneCount() > 0) {
        const keld::NavMeshZone* first = mesh.getZone(0);
        if (!navmeshFinite(mesh.insetPoint(first, centre, 6.0f))) std::abort();
        if (!navmeshFinite(mesh.clampToWalkable(centre, 6.0f))) std::abort();
    }
    if (mesh.zoneCount() > 1) {
        const keld::NavMeshZone* a = mesh.getZone(0);
        const keld::NavMeshZone* b = mesh.getZone(1);
        keld::Vector3 out;
        mesh.traceLine(&out, nullptr, {a->centroid.x, 0, a->centroid.z}, {b->centroid.x, 0, b->centroid.z});
        if (!navmeshFinite(out)) std::abort();
    }
    for (int32_t layer = 0; layer <= 2; ++layer)
        if (!navmeshFinite(mesh.getRandomPoint(layer, false))) std::abort();

    // Each of the first 16 bytes: bit 7 unblocks, else blocks, the layer of its low bits.
    keld::BoundingGeometry2D geometry;
    for (size_t i = 0; i < size && i < 16; ++i) {
        const int32_t layer = data[i] & 0x3f;  // 32 to 63 are layers 0 to 31 again
        if (data[i] & 0x80)
            mesh.unblockZones(layer, &geometry);
        else
            mesh.blockZones(layer, &geometry);
        if (!keld::test::navMeshInvariantError(mesh).empty()) std::abort();
    }
    if (mesh.zoneCount() > 0 && !navmeshFinite(mesh.clampToWalkable(centre, 1.0f))) std::abort();
    for (int32_t layer = 0; layer < 32; ++layer) mesh.unblockZones(layer, nullptr);
    for (const keld::NavMeshPortal& portal : mesh.portals())
        if (portal.closed) std::abort();
    if (!keld::test::navMeshInvariantError(mesh).empty()) std::abort();
    return 0;
}
