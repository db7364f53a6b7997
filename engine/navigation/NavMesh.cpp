// Reading a navigation mesh and building its portals, walls and quadtree.
#include "engine/navigation/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/core/string/PathNames.h"
#include "engine/data/Data.h"
#include "engine/files/FileLocations.h"
#include "engine/files/KeldReadFile.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/WayPointGraph.h"

namespace keld {

namespace {

float distanceSquared(PointXZ a, PointXZ b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

float distanceOf(PointXZ a, PointXZ b) { return std::sqrt(distanceSquared(a, b)); }

bool readableCoordinate(float v) { return std::isfinite(v) && std::fabs(v) <= NavMesh::kMaxCoordinate; }

// A point of the collinear-overlap test with its key along the first edge.
struct KeyedPoint {
    PointXZ point;
    float key;
};

// Where zone 1's edge (p, q) and zone 2's edge (c, d) share a stretch: the
// same edge within 0.1 at both ends either way round (the stretch is p to q),
// or collinear edges that overlap by more than 0.01.
bool sharedStretch(PointXZ p, PointXZ q, PointXZ c, PointXZ d, PointXZ& from, PointXZ& to) {
    if ((distanceSquared(p, c) < 0.01f && distanceSquared(q, d) < 0.01f) ||
        (distanceSquared(p, d) < 0.01f && distanceSquared(q, c) < 0.01f)) {
        from = p;
        to = q;
        return true;
    }
    const float length = distanceOf(p, q);
    if (!(length > 0.0f)) return false;
    const PointXZ u{(q.x - p.x) / length, (q.z - p.z) / length};
    const float sc = (c.x - p.x) * u.x + (c.z - p.z) * u.z;
    const float sd = (d.x - p.x) * u.x + (d.z - p.z) * u.z;
    if (!(std::fabs(distanceOf(c, p) - std::fabs(sc)) < 0.001f)) return false;
    if (!(std::fabs(distanceOf(d, p) - std::fabs(sd)) < 0.001f)) return false;
    if (sc >= length - 0.01f && sd >= length - 0.01f) return false;
    if (sc <= 0.01f && sd <= 0.01f) return false;
    KeyedPoint sorted[4];
    int placed = 0;
    for (const KeyedPoint& next : {KeyedPoint{p, 0.0f}, KeyedPoint{q, length}, KeyedPoint{c, sc}, KeyedPoint{d, sd}}) {
        int at = 0;
        while (at < placed && sorted[at].key < next.key) ++at;
        for (int k = placed; k > at; --k) sorted[k] = sorted[k - 1];
        sorted[at] = next;
        ++placed;
    }
    from = sorted[1].point;
    to = sorted[2].point;
    return true;
}

}  // namespace

NavMesh::NavMesh() = default;

NavMesh::NavMesh(const Data& levelNode) {
    const std::string* text = levelNode.findText("data");
    if (!text) return;
    const FileBuffer bytes = base64Decode(*text);
    if (!bytes) return;
    ReadStream stream(bytes.data(), bytes.size());
    read(stream);
}

NavMesh::NavMesh(const std::string& fileName) {
    if (fileName.empty()) return;
    name_ = fileName;
    if (fileExtensionLowerCase(fileName) != "bounds2d") return;
    KeldReadFile file(fileName, kLocationBundle);
    if (file.failed) return;
    read(file);
}

NavMesh::~NavMesh() { clear(); }

void NavMesh::clear() {
    delete graph_;
    graph_ = nullptr;
    quadNodes_.clear();
    quadCells_.clear();
    quadCellZones_.clear();
    quadEntries_ = 0;
    shapes_.clear();
    edgeTests_.clear();
    portals_.clear();
    zones_.clear();
    totalPortalSamples_ = 0;
    boundsMin_ = {1.0e9f, 0.0f, 1.0e9f};
    boundsMax_ = {-1.0e9f, 0.0f, -1.0e9f};
}

void NavMesh::setSamplePortals(bool on, float spacing) {
    samplePortals_ = on;
    sampleSpacing_ = spacing;
}

NavMeshZone* NavMesh::getZone(int32_t index) {
    return index >= 0 && index < zoneCount() ? &zones_[size_t(index)] : nullptr;
}

const NavMeshZone* NavMesh::getZone(int32_t index) const {
    return index >= 0 && index < zoneCount() ? &zones_[size_t(index)] : nullptr;
}

void NavMesh::read(ReadStream& stream) {
    clear();
    const bool header = stream.remaining() >= 4 && std::memcmp(stream.cursor, "NAVM", 4) == 0;
    int32_t zoneCount = 0;
    if (header) {
        char magic[4];
        stream.read(magic, 4);
        formatVersion_ = stream.readInt();
        zoneCount = stream.readInt();
    } else {
        formatVersion_ = 0;
        zoneCount = stream.readInt();
    }
    // The smallest zone is its header: never reserve beyond what the bytes left can hold.
    const int32_t zoneHeader = header ? 8 : 4;
    if (zoneCount > 0) zones_.reserve(size_t(std::min(zoneCount, stream.remaining() / zoneHeader)));
    for (int32_t z = 0; z < zoneCount; ++z) {
        if (stream.remaining() < zoneHeader) break;
        NavMeshZone zone;
        if (header) zone.layerMask = uint32_t(stream.readInt());
        const int32_t pointCount = std::max(stream.readInt(), 0);
        if (int64_t(pointCount) * 12 > int64_t(stream.remaining())) break;
        zone.points.reserve(size_t(pointCount));
        bool readable = true;
        for (int32_t i = 0; i < pointCount; ++i) {
            const float x = stream.readFloat();
            const float y = stream.readFloat();
            const float zc = stream.readFloat();
            if (!readableCoordinate(x) || !readableCoordinate(y) || !readableCoordinate(zc)) {
                readable = false;
                break;
            }
            zone.points.push_back({x, zc});
        }
        if (!readable) break;
        zone.index = int32_t(zones_.size());
        zones_.push_back(std::move(zone));
    }
    build();
}

void NavMesh::build() {
    for (NavMeshZone& zone : zones_) zone.finalize();
    for (NavMeshZone& zone : zones_) zone.edgePortals.assign(zone.points.size(), {});
    linkAllZones();
    if (samplePortals_) sampleAllPortals();
    for (NavMeshZone& zone : zones_) zone.computeWalls();
    buildShapes();
    buildQuadTree();
    if (useWayPointGraph_) buildWayPointGraph();
}

void NavMesh::linkAllZones() {
    // Zones whose bounding circles are apart along x or z never link: a sweep
    // over the circles' left edges finds the pairs that may, instead of
    // testing every pair (a mesh of thousands of zones). The pairs are then
    // linked in the order of the walk over every pair (the first zone's index,
    // then the second's), so the portals come out the same. A pair is skipped
    // only when its gap is clearly beyond the circles, so that rounding never
    // skips one the distance test would keep.
    struct Extent {
        float lo, hi;
        uint32_t zone;
    };
    std::vector<Extent> byLeft;
    byLeft.reserve(zones_.size());
    for (size_t i = 0; i < zones_.size(); ++i) {
        const NavMeshZone& zone = zones_[i];
        if (zone.points.empty()) continue;
        const float reach = zone.radius * 1.001f + 0.01f;
        if (!std::isfinite(zone.centroid.x) || !std::isfinite(zone.centroid.z) || !std::isfinite(reach)) {
            // Not a zone the reader keeps: every pair, as before.
            for (size_t a = 0; a < zones_.size(); ++a)
                for (size_t b = a + 1; b < zones_.size(); ++b) linkZones(zones_[a], zones_[b]);
            return;
        }
        byLeft.push_back({zone.centroid.x - reach, zone.centroid.x + reach, uint32_t(i)});
    }
    std::sort(byLeft.begin(), byLeft.end(), [](const Extent& a, const Extent& b) {
        return a.lo < b.lo || (a.lo == b.lo && a.zone < b.zone);
    });
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    std::vector<size_t> open;
    for (size_t k = 0; k < byLeft.size(); ++k) {
        const Extent& e = byLeft[k];
        const NavMeshZone& zone = zones_[e.zone];
        const float reach = zone.radius * 1.001f + 0.01f;
        size_t kept = 0;
        for (const size_t o : open) {
            const Extent& other = byLeft[o];
            if (other.hi < e.lo) continue;
            open[kept++] = o;
            const NavMeshZone& second = zones_[other.zone];
            const float reachZ = reach + second.radius * 1.001f + 0.01f;
            if (std::fabs(zone.centroid.z - second.centroid.z) > reachZ) continue;
            pairs.emplace_back(std::min(e.zone, other.zone), std::max(e.zone, other.zone));
        }
        open.resize(kept);
        open.push_back(k);
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [a, b] : pairs) linkZones(zones_[a], zones_[b]);
}

void NavMesh::linkZones(NavMeshZone& first, NavMeshZone& second) {
    if (first.points.empty() || second.points.empty()) return;
    if (distanceOf(first.centroid, second.centroid) > first.radius + second.radius) return;
    for (const NavMeshPortal* portal : first.openPortals)
        if (portal->zoneA == &second || portal->zoneB == &second) return;

    const size_t firstCount = first.points.size(), secondCount = second.points.size();
    for (size_t j = 0; j < firstCount; ++j) {
        const PointXZ p = first.points[j];
        const PointXZ q = first.points[(j + 1) % firstCount];
        for (size_t i = 0; i < secondCount; ++i) {
            const PointXZ c = second.points[i];
            const PointXZ d = second.points[(i + 1) % secondCount];
            PointXZ from, to;
            if (!sharedStretch(p, q, c, d, from, to)) continue;

            NavMeshPortal& portal = portals_.emplace_back();
            portal.id = int32_t(portals_.size() - 1);
            portal.a = from;
            portal.b = to;
            portal.midpoint = {(from.x + to.x) / 2.0f, (from.z + to.z) / 2.0f};
            portal.normalA = first.normals[j];
            portal.normalB = second.normals[i];
            portal.zoneA = &first;
            portal.zoneB = &second;
            portal.closed = first.blocked || second.blocked;
            std::vector<NavMeshPortal*>& listA = portal.closed ? first.closedPortals : first.openPortals;
            std::vector<NavMeshPortal*>& listB = portal.closed ? second.closedPortals : second.openPortals;
            portal.indexA = uint32_t(listA.size());
            listA.push_back(&portal);
            portal.indexB = uint32_t(listB.size());
            listB.push_back(&portal);
            first.edgePortals[j].push_back(&portal);
            second.edgePortals[i].push_back(&portal);
            return;
        }
    }
}

void NavMesh::sampleAllPortals() {
    // The running total saturates at the int32 range: only hostile data gets there.
    int64_t total = 0;
    for (NavMeshPortal& portal : portals_) {
        const float length = distanceOf(portal.a, portal.b);
        float count = 2.0f;
        if (sampleSpacing_ > 0.0f) {
            count = 2.0f + std::floor(length / sampleSpacing_);
            if (!(count <= 32767.0f)) count = 32767.0f;
        }
        portal.firstSample = int32_t(total);
        portal.sampleCount = int16_t(count);
        total = std::min<int64_t>(total + portal.sampleCount, INT32_MAX);
    }
    totalPortalSamples_ = int32_t(total);
}

void NavMesh::buildQuadTree() {
    quadNodes_.clear();
    quadCells_.clear();
    quadCellZones_.clear();
    quadEntries_ = 0;
    boundsMin_ = {1.0e9f, 0.0f, 1.0e9f};
    boundsMax_ = {-1.0e9f, 0.0f, -1.0e9f};
    for (const NavMeshZone& zone : zones_) {
        for (const PointXZ& p : zone.points) {
            boundsMin_.x = std::min(boundsMin_.x, p.x);
            boundsMin_.z = std::min(boundsMin_.z, p.z);
            boundsMax_.x = std::max(boundsMax_.x, p.x);
            boundsMax_.z = std::max(boundsMax_.z, p.z);
        }
    }
    NavMeshQuadNode& root = quadNodes_.emplace_back();
    QuadCell& rootCell = quadCells_.emplace_back();
    root.zones.reserve(zones_.size());
    for (const NavMeshZone& zone : zones_) {
        root.zones.push_back(&zone);
        quadCellZones_.push_back(uint32_t(zone.index));
    }
    rootCell.zoneCount = uint32_t(zones_.size());
    quadEntries_ = int64_t(root.zones.size());
    const float x0 = boundsMin_.x, x1 = boundsMax_.x, z0 = boundsMin_.z, z1 = boundsMax_.z;
    const float mx = (x0 + x1) / 2.0f, mz = (z0 + z1) / 2.0f;
    quadCells_[0].middle = {mx, mz};
    reservedNodes_ = 4;
    reservedEntries_ = 4 * quadEntries_;
    const int32_t first = splitCell(0);
    buildQuadNode(0, first, 1, x0, mx, z0, mz);
    buildQuadNode(0, first + 1, 1, mx, x1, z0, mz);
    buildQuadNode(0, first + 3, 1, mx, x1, mz, z1);
    buildQuadNode(0, first + 2, 1, x0, mx, mz, z1);
}

int32_t NavMesh::splitCell(int32_t cellIndex) {
    const int32_t first = int32_t(quadCells_.size());
    quadCells_.resize(quadCells_.size() + 4);
    quadCells_[size_t(cellIndex)].firstChild = first;
    return first;
}

void NavMesh::buildQuadNode(int32_t parentIndex, int32_t cellIndex, int32_t depth, float x0, float x1, float z0,
                            float z1) {
    const int32_t index = int32_t(quadNodes_.size());
    NavMeshQuadNode& node = quadNodes_.emplace_back();
    NavMeshQuadNode& parent = quadNodes_[size_t(parentIndex)];
    parent.leaf = false;
    int slot = 0;
    while (slot < 4 && parent.children[slot]) ++slot;
    parent.children[slot] = &node;
    --reservedNodes_;
    reservedEntries_ -= int64_t(parent.zones.size());

    const PointXZ corners[4] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    for (const NavMeshZone* zone : parent.zones) {
        bool separated = false;
        const size_t count = zone->points.size();
        for (size_t i = 0; i < count && !separated; ++i) {
            const PointXZ& n = zone->normals[i];
            const PointXZ& p = zone->points[i];
            bool allOutside = true;
            for (const PointXZ& corner : corners) {
                if (n.x * (corner.x - p.x) + n.z * (corner.z - p.z) > 0.0f) {
                    allOutside = false;
                    break;
                }
            }
            separated = allOutside;
        }
        if (!separated) {
            bool above = false, left = false, below = false, right = false;
            for (const PointXZ& p : zone->points) {
                above = above || p.z > z0;
                left = left || p.x < x1;
                below = below || p.z < z1;
                right = right || p.x > x0;
            }
            separated = !(above && left && below && right);
        }
        if (!separated) node.zones.push_back(zone);
    }
    QuadCell& cell = quadCells_[size_t(cellIndex)];
    const float mx = (x0 + x1) / 2.0f, mz = (z0 + z1) / 2.0f;
    cell.middle = {mx, mz};
    cell.zoneBegin = uint32_t(quadCellZones_.size());
    cell.zoneCount = uint32_t(node.zones.size());
    for (const NavMeshZone* zone : node.zones) quadCellZones_.push_back(uint32_t(zone->index));
    quadEntries_ += int64_t(node.zones.size());

    if (depth > 19 || node.zones.size() <= 5) return;
    // Stacked or hostile zones would split every node of their region down to
    // the deepest level: the tree stops growing at its caps, leaving such
    // nodes leaves with their zones in list order. Nodes and entries promised
    // to siblings not built yet count too.
    const int64_t zones = int64_t(zones_.size());
    const int64_t entries = 4 * int64_t(node.zones.size());
    if (int64_t(quadNodes_.size()) + reservedNodes_ + 4 > quadTreeNodeCap(zones)) return;
    if (quadEntries_ + reservedEntries_ + entries > quadTreeEntryCap(zones)) return;
    reservedNodes_ += 4;
    reservedEntries_ += entries;
    const int32_t first = splitCell(cellIndex);
    buildQuadNode(index, first, depth + 1, x0, mx, z0, mz);
    buildQuadNode(index, first + 1, depth + 1, mx, x1, z0, mz);
    buildQuadNode(index, first + 3, depth + 1, mx, x1, mz, z1);
    buildQuadNode(index, first + 2, depth + 1, x0, mx, mz, z1);
}

void NavMesh::buildShapes() {
    shapes_.clear();
    edgeTests_.clear();
    shapes_.reserve(zones_.size());
    for (const NavMeshZone& zone : zones_) {
        ZoneShape& shape = shapes_.emplace_back();
        shape.centroid = zone.centroid;
        shape.radiusSquared = zone.radius * zone.radius;
        shape.firstEdge = uint32_t(edgeTests_.size());
        shape.edgeCount = uint32_t(zone.normals.size());
        for (size_t i = 0; i < zone.normals.size(); ++i) edgeTests_.push_back({zone.points[i], zone.normals[i]});
    }
}


}  // namespace keld
