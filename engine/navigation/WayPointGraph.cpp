// The waypoint graph's nodes, links, chains, walls and line tests.
#include "engine/navigation/WayPointGraph.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/os/MemoryPool.h"

namespace keld {

struct WayPointGraph::PendingLink {
    WayPointNode* a;
    WayPointNode* b;
    PendingLink* previous;
    PendingLink* next;
};

namespace {

// Made on first use and never destroyed.
MemoryPool& linkRecords() {
    static MemoryPool* pool = new MemoryPool("WayPointGraphMemoryPool", 32, 256, 256);
    return *pool;
}

template <class T, class Match>
void eraseFirst(std::vector<T>& list, Match match) {
    const auto at = std::find_if(list.begin(), list.end(), match);
    if (at != list.end()) list.erase(at);
}

bool blocks(float x0, float z0, float x1, float z1, float nx, float nz, float ax, float az, float bx, float bz) {
    if (nx * (bx - ax) + nz * (bz - az) < 0.0f) return false;
    return crossesWall(x0, z0, x1, z1, ax, az, bx, bz);
}

}  // namespace

bool crossesWall(float x0, float z0, float x1, float z1, float ax, float az, float bx, float bz) {
    const float dx = bx - ax, dz = bz - az;
    const float h = dz * (x1 - x0) - dx * (z1 - z0);
    if (!(std::fabs(h) >= 0.0001f)) return false;
    const float u = (dz * (x1 - bx) - dx * (z1 - bz)) / h;  // along the wall, second end 0, first 1
    const float t = ((z1 - z0) * (x1 - bx) - (x1 - x0) * (z1 - bz)) / h;  // along the segment, b 0, a 1
    return u >= -0.0005f && u <= 1.0005f && t >= 0.0005f && t <= 1.0005f;
}

bool WayPointNode::hasOwnLink(const WayPointNode* other) const {
    for (const Link& link : links)
        if (link.node == other) return true;
    return false;
}

bool WayPointNode::hasExtraLink(const WayPointNode* other) const {
    return std::find(extraLinks.begin(), extraLinks.end(), other) != extraLinks.end();
}

WayPointGraph::~WayPointGraph() {
    while (pendingHead_) dropPending(pendingHead_);
    for (WayPointNode* node : nodes_) delete node;
    for (WayPointNode* node : free_) delete node;
}

WayPointNode* WayPointGraph::addNode(float x, float y, float z, float ox, float oz) {
    WayPointNode* node = new WayPointNode();
    node->x = x;
    node->y = y;
    node->z = z;
    node->ox = ox;
    node->oz = oz;
    node->index = nodeCount();
    nodes_.push_back(node);
    return node;
}

WayPointNode* WayPointGraph::makeTemporaryNode(int32_t k, float x, float y, float z) {
    WayPointNode& node = temporary_[k == 0 ? 0 : 1];
    node.links.clear();
    node.extraLinks.clear();
    node.x = x;
    node.y = y;
    node.z = z;
    node.ox = node.oz = 0.0f;
    node.index = nodeCount() + k;
    node.reachesEnd = false;
    return &node;
}

void WayPointGraph::dropTemporaryNodes() {
    for (WayPointNode& node : temporary_) {
        node.links.clear();
        node.extraLinks.clear();
        node.reachesEnd = false;
    }
}

WayPointNode* WayPointGraph::findNodeAt(float x, float z) const {
    for (WayPointNode* node : nodes_)
        if (node->x == x && node->z == z) return node;
    for (WayPointNode* node : free_)
        if (node->x == x && node->z == z) return node;
    return nullptr;
}

void WayPointGraph::retain(WayPointNode* node) {
    ++node->referenceCount;
    if (node->referenceCount != 1 || node->fixed || node->index >= 0) return;
    eraseFirst(free_, [node](const WayPointNode* n) { return n == node; });
    node->index = nodeCount();
    nodes_.push_back(node);
}

void WayPointGraph::release(WayPointNode* node) {
    --node->referenceCount;
    if (node->referenceCount == 0 && !node->fixed) removeNode(node);
}

void WayPointGraph::renumberFrom(size_t position) {
    for (size_t i = position; i < nodes_.size(); ++i) nodes_[i]->index = int32_t(i);
}

void WayPointGraph::removeNode(WayPointNode* node) {
    if (node->index < 0) return;
    unlinkAll(node);
    for (PendingLink* record = pendingHead_; record;) {
        PendingLink* next = record->next;
        if (record->a == node || record->b == node) dropPending(record);
        record = next;
    }
    const size_t position = size_t(node->index);
    nodes_.erase(nodes_.begin() + std::ptrdiff_t(position));
    renumberFrom(position);
    node->index = -1;
    free_.push_back(node);
}

void WayPointGraph::link(WayPointNode* a, WayPointNode* b, float dx, float dz) {
    a->links.push_back({b, dx, dz});
    b->links.push_back({a, dx, dz});
    a->unlinked = b->unlinked = false;
}

void WayPointGraph::setLinkWalkable(WayPointNode* a, WayPointNode* b, bool walkable) {
    for (WayPointNode::Link& link : a->links)
        if (link.node == b) link.walkable = walkable;
    for (WayPointNode::Link& link : b->links)
        if (link.node == a) link.walkable = walkable;
}

void WayPointGraph::linkExtra(WayPointNode* a, WayPointNode* b) {
    a->extraLinks.push_back(b);
    b->extraLinks.push_back(a);
    a->unlinked = b->unlinked = false;
}

void WayPointGraph::addExtraLink(WayPointNode* a, WayPointNode* b) {
    a->extraLinks.push_back(b);
    a->unlinked = false;
}

void WayPointGraph::unlink(WayPointNode* a, WayPointNode* b) {
    eraseFirst(a->extraLinks, [b](const WayPointNode* n) { return n == b; });
    eraseFirst(a->links, [b](const WayPointNode::Link& l) { return l.node == b; });
    eraseFirst(b->extraLinks, [a](const WayPointNode* n) { return n == a; });
    eraseFirst(b->links, [a](const WayPointNode::Link& l) { return l.node == a; });
}

void WayPointGraph::unlinkAll(WayPointNode* node) {
    for (const WayPointNode::Link& link : node->links)
        eraseFirst(link.node->links, [node](const WayPointNode::Link& l) { return l.node == node; });
    for (WayPointNode* other : node->extraLinks)
        eraseFirst(other->extraLinks, [node](const WayPointNode* n) { return n == node; });
    node->links.clear();
    node->extraLinks.clear();
}

void WayPointGraph::queuePendingLink(WayPointNode* a, WayPointNode* b) {
    linkExtra(a, b);
    PendingLink* record = new (linkRecords().allocate()) PendingLink{a, b, pendingTail_, nullptr};
    if (pendingTail_)
        pendingTail_->next = record;
    else
        pendingHead_ = record;
    pendingTail_ = record;
    ++pendingCount_;
}

void WayPointGraph::dropPending(PendingLink* record) {
    (record->previous ? record->previous->next : pendingHead_) = record->next;
    (record->next ? record->next->previous : pendingTail_) = record->previous;
    --pendingCount_;
    linkRecords().release(record);
}

void WayPointGraph::dropCrossingLinks(const WayPointNode* a, const WayPointNode* b) {
    for (PendingLink* record = pendingHead_; record;) {
        PendingLink* next = record->next;
        const bool touches = record->a == a || record->a == b || record->b == a || record->b == b;
        if (!touches && crossesWall(record->a->x, record->a->z, record->b->x, record->b->z, a->x, a->z, b->x, b->z)) {
            unlink(record->a, record->b);
            dropPending(record);
        }
        record = next;
    }
}

void WayPointGraph::connect(WayPointNode* a, WayPointNode* b, float dx, float dz) {
    // A node whose one own link runs on through it to the other node lies
    // on a straight wall: the wall is extended instead of turning a corner.
    for (WayPointNode* node : {a, b}) {
        WayPointNode* other = node == a ? b : a;
        if (node->links.size() != 1) continue;
        const WayPointNode::Link wall = node->links.front();
        const WayPointNode* p = wall.node;
        const float cross = (node->x - p->x) * (other->z - node->z) - (node->z - p->z) * (other->x - node->x);
        const float dot = (p->x - node->x) * (other->x - node->x) + (p->z - node->z) * (other->z - node->z);
        if (std::fabs(cross) < 0.001f && dot < 0.0f && !other->hasOwnLink(wall.node)) {
            unlink(wall.node, node);
            link(wall.node, other, wall.dx, wall.dz);
            setLinkWalkable(wall.node, other, wall.walkable);
            node->chainA = wall.node;
            node->chainB = other;
            return;
        }
    }
    if (!a->hasOwnLink(b)) link(a, b, dx, dz);
}

void WayPointGraph::cutLink(WayPointNode* a, WayPointNode* b, float dx, float dz) {
    // The chain end reached from `from` walking away from `away`.
    auto endOf = [](WayPointNode* from, const WayPointNode* away) {
        WayPointNode* previous = const_cast<WayPointNode*>(away);
        WayPointNode* at = from;
        for (int guard = 0; guard < 1 << 20; ++guard) {
            WayPointNode* next = at->chainA == previous ? at->chainB : at->chainB == previous ? at->chainA : nullptr;
            if (!at->chainA && !at->chainB) break;
            if (!next) break;
            previous = at;
            at = next;
        }
        return at;
    };
    WayPointNode* endA = endOf(a, b);
    WayPointNode* endB = endOf(b, a);
    unlink(a, b);
    if (endA != a || endB != b) unlink(endA, endB);
    // The pieces either side of the cut keep their chains; a and b end them.
    auto dropChain = [](WayPointNode* node, const WayPointNode* toward) {
        if (node->chainA == toward) node->chainA = nullptr;
        if (node->chainB == toward) node->chainB = nullptr;
    };
    dropChain(a, b);
    dropChain(b, a);
    if (endA != a) link(endA, a, dx, dz);
    if (endB != b) link(b, endB, dx, dz);
}

// A node with exactly two own links to nodes sharing its x or its z is an
// inward corner when the midpoint to each neighbour lies behind that link's
// offset vector, seen from the midpoint of the two neighbours. Such corners
// go, with the chain nodes hanging on them.
void WayPointGraph::pruneCorners() {
    for (size_t i = 0; i < nodes_.size();) {
        WayPointNode* node = nodes_[i];
        bool corner = node->links.size() == 2;
        float mx = 0.0f, mz = 0.0f;
        if (corner) {
            const WayPointNode* p = node->links[0].node;
            const WayPointNode* q = node->links[1].node;
            mx = (p->x + q->x) / 2.0f;
            mz = (p->z + q->z) / 2.0f;
            for (const WayPointNode::Link& link : node->links) {
                const WayPointNode* n = link.node;
                const bool aligned = n->x == node->x || n->z == node->z;
                const float hx = (node->x + n->x) / 2.0f - mx, hz = (node->z + n->z) / 2.0f - mz;
                corner = corner && aligned && hx * link.dx + hz * link.dz < 0.0f;
            }
        }
        if (!corner) {
            ++i;
            continue;
        }
        for (WayPointNode* hanging : {node->chainA, node->chainB}) {
            if (!hanging || hanging->index < 0) continue;
            unlinkAll(hanging);
            const size_t at = size_t(hanging->index);
            nodes_.erase(nodes_.begin() + std::ptrdiff_t(at));
            renumberFrom(at);
            delete hanging;
            if (at < i) --i;
        }
        node->chainA = node->chainB = nullptr;
        const WayPointNode::Link first = node->links[0], second = node->links[1];
        cutLink(node, first.node, first.dx, first.dz);
        cutLink(node, second.node, second.dx, second.dz);
        unlinkAll(node);
        for (PendingLink* record = pendingHead_; record;) {
            PendingLink* next = record->next;
            if (record->a == node || record->b == node) dropPending(record);
            record = next;
        }
        const size_t at = size_t(node->index);
        nodes_.erase(nodes_.begin() + std::ptrdiff_t(at));
        renumberFrom(at);
        delete node;
        i = std::min(i, at);
    }
}

void WayPointGraph::rebuildWalls() {
    walls_.clear();
    for (std::vector<AxisWall>& list : axis_) list.clear();
    static const int kVisited = 0;
    for (WayPointNode* node : nodes_) {
        node->scratch = &kVisited;
        for (const WayPointNode::Link& link : node->links) {
            const WayPointNode* other = link.node;
            if (other->scratch == &kVisited) continue;
            // Ordered so that the normal lies to the left of the wall's run.
            WayPointWall wall{node->x, node->z, other->x, other->z, link.dx, link.dz, node, const_cast<WayPointNode*>(other)};
            if (-(wall.z1 - wall.z0) * link.dx + (wall.x1 - wall.x0) * link.dz < 0.0f) {
                std::swap(wall.x0, wall.x1);
                std::swap(wall.z0, wall.z1);
                std::swap(wall.nodeA, wall.nodeB);
            }
            walls_.push_back(wall);
            if (link.dx > 0.99f) axis_[0].push_back({wall.x0, wall.z0, wall.z1});
            if (link.dx < -0.99f) axis_[1].push_back({wall.x0, wall.z0, wall.z1});
            if (link.dz > 0.99f) axis_[2].push_back({wall.z0, wall.x0, wall.x1});
            if (link.dz < -0.99f) axis_[3].push_back({wall.z0, wall.x0, wall.x1});
        }
    }
    for (WayPointNode* node : nodes_) node->scratch = nullptr;
}

bool WayPointGraph::isClear(float ax, float az, float bx, float bz) const {
    for (const WayPointWall& w : walls_)
        if (blocks(w.x0, w.z0, w.x1, w.z1, w.nx, w.nz, ax, az, bx, bz)) return false;
    return true;
}

bool WayPointGraph::isClearAxis(float ax, float az, float bx, float bz) const {
    for (const AxisWall& w : axis_[0])
        if (blocks(w.coordinate, w.from, w.coordinate, w.to, 1.0f, 0.0f, ax, az, bx, bz)) return false;
    for (const AxisWall& w : axis_[1])
        if (blocks(w.coordinate, w.from, w.coordinate, w.to, -1.0f, 0.0f, ax, az, bx, bz)) return false;
    for (const AxisWall& w : axis_[2])
        if (blocks(w.from, w.coordinate, w.to, w.coordinate, 0.0f, 1.0f, ax, az, bx, bz)) return false;
    for (const AxisWall& w : axis_[3])
        if (blocks(w.from, w.coordinate, w.to, w.coordinate, 0.0f, -1.0f, ax, az, bx, bz)) return false;
    return true;
}

}  // namespace keld
