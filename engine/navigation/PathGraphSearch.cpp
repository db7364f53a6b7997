// The search over a navigation mesh's waypoint graph.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/Path.h"
#include "engine/navigation/SearchNodePool.h"
#include "engine/navigation/WayPointGraph.h"

namespace keld {

namespace {

int32_t thousandths(float distance) {
    const float v = 1000.0f * distance;
    if (!(v < 2147483647.0f)) return INT32_MAX;
    return int32_t(v);
}

int32_t addCosts(int32_t a, int32_t b) { return int32_t(std::min<int64_t>(int64_t(a) + int64_t(b), INT32_MAX)); }

float groundDistance(PointXZ a, PointXZ b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Clears the search's marks on the graph whatever the way out.
struct GraphSearchMarks {
    WayPointGraph& graph;
    ~GraphSearchMarks() {
        for (WayPointNode* node : graph.nodes()) node->reachesEnd = false;
        graph.dropTemporaryNodes();
    }
};

}  // namespace

void Path::relaxGraphNeighbour(SearchNode* node, const WayPointNode* neighbour, uint64_t slot, PointXZ end,
                               int64_t expansion, int32_t& gathered) {
    SearchNodePool& pool = SearchNodePool::instance();
    const PointXZ at{neighbour->x, neighbour->z};
    const int32_t g = addCosts(node->g, thousandths(groundDistance(node->position, at)));
    SearchNode* next = pool.find(slot);
    if (!next) {
        next = pool.create(slot);
        next->parent = node;
        next->place = neighbour;
        next->position = at;
        next->g = g;
        next->h = thousandths(groundDistance(at, end));
        next->f = addCosts(g, next->h);
        pool.open(next, SearchNodePool::key(next->f, SearchNodePool::gatherOrder(expansion, gathered++)));
    } else if (next->state != SearchNode::kClosed && g < next->g) {
        next->g = g;
        next->f = addCosts(g, next->h);
        next->parent = node;
        pool.open(next, SearchNodePool::key(next->f, SearchNodePool::gatherOrder(expansion, gathered++)));
    }
}

bool Path::findOnWayPointGraph(const NavMesh& mesh, const Vector3& start, const Vector3& end, Path& path) {
    WayPointGraph* graph = mesh.getWayPointGraph();
    if (!graph) {
        path.addWaypoint(-1, start.x, start.z, 0.0f);
        return false;
    }
    GraphSearchMarks marks{*graph};
    const int32_t count = graph->nodeCount();
    WayPointNode* startNode = graph->makeTemporaryNode(0, start.x, 0.0f, start.z);
    WayPointNode* endNode = graph->makeTemporaryNode(1, end.x, 0.0f, end.z);
    if (graph->isClear(start.x, start.z, end.x, end.z)) {
        path.addWaypoint(-1, start.x, start.z, 0.0f);
        path.addWaypoint(-1, end.x, end.z, 0.0f);
        return true;
    }
    bool anyReachesEnd = false;
    for (WayPointNode* node : graph->nodes()) {
        const float px = node->x - node->ox, pz = node->z - node->oz;
        if (graph->isClear(px, pz, start.x, start.z)) graph->addExtraLink(startNode, node);
        if (graph->isClear(px, pz, end.x, end.z)) {
            node->reachesEnd = true;
            anyReachesEnd = true;
        }
    }
    // Nothing to go by: the caller walks straight.
    if (!anyReachesEnd || startNode->extraLinks.empty()) {
        path.addWaypoint(-1, start.x, start.z, 0.0f);
        return true;
    }

    SearchScope scope(uint64_t(count) + 2);
    SearchNodePool& pool = scope.pool();
    const PointXZ endPoint{end.x, end.z};
    SearchNode* first = pool.create(uint64_t(count));
    first->place = startNode;
    first->position = {start.x, start.z};
    const float dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
    first->h = first->f = thousandths(std::sqrt(dx * dx + dy * dy + dz * dz));
    pool.open(first, SearchNodePool::key(first->f, 0));

    SearchNode* goal = nullptr;
    int64_t expansion = 0;
    while (SearchNode* node = pool.pop()) {
        node->state = SearchNode::kClosed;
        const WayPointNode* at = static_cast<const WayPointNode*>(node->place);
        if (at == endNode) {
            goal = node;
            break;
        }
        const size_t neighbours = at->links.size() + at->extraLinks.size() + (at->reachesEnd ? 1 : 0);
        if (pool.overBudget(int32_t(std::min<size_t>(neighbours, INT32_MAX)))) {
            goal = node;
            path.incomplete_ = true;
            break;
        }
        ++expansion;
        int32_t gathered = 0;
        for (const WayPointNode::Link& link : at->links)
            if (link.walkable)
                relaxGraphNeighbour(node, link.node, uint64_t(link.node->index), endPoint, expansion, gathered);
        for (const WayPointNode* other : at->extraLinks)
            relaxGraphNeighbour(node, other, uint64_t(other->index), endPoint, expansion, gathered);
        if (at->reachesEnd) relaxGraphNeighbour(node, endNode, uint64_t(count) + 1, endPoint, expansion, gathered);
    }
    if (!goal) {
        path.addWaypoint(-1, start.x, start.z, 0.0f);
        return false;
    }
    // Every node of the chain, in order: the scratch list holds it backward.
    std::vector<PointXZ>& backward = pool.scratchPoints();
    backward.clear();
    for (const SearchNode* n = goal; n; n = n->parent) backward.push_back(n->position);
    for (size_t i = backward.size(); i-- > 0;) path.addWaypoint(-1, backward[i].x, backward[i].z, 0.0f);
    return true;
}

}  // namespace keld
