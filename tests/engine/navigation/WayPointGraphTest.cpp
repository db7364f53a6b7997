// The waypoint graph: line tests against one-sided walls, node numbering
// through release and retain, links, chains and pending links, the mesh's
// graph and the search over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavTestSupport.h"
#include "engine/navigation/Path.h"
#include "engine/navigation/SearchNodePool.h"
#include "engine/navigation/WayPointGraph.h"

namespace keld {
namespace {

using test::meshOf;
using test::square;

TEST(WayPointGraph, WallsBlockOnlyFromBehindTheirNormal) {
    WayPointGraph graph;
    WayPointNode* a = graph.addNode(0, 0, 0, 0, 0);
    WayPointNode* b = graph.addNode(0, 0, 10, 0, 0);
    graph.link(a, b, 1, 0);
    graph.rebuildWalls();
    ASSERT_EQ(graph.walls().size(), 1u);
    ASSERT_EQ(graph.axisWalls(0).size(), 1u);
    const struct {
        float ax, az, bx, bz;
        bool clear;
    } rows[] = {
        {-5, 5, 0, 5, true},    // ends on it
        {0, 5, 5, 5, false},    // starts on it
        {-5, 5, 5, 5, false},   // crosses it
        {5, 5, -5, 5, true},    // from the normal's side
        {-5, 12, 5, 12, true},  // past its end
        {-5, 10.0004f, 5, 10.0004f, false},  // within its 0.0005 ends
        {-5, 0, -5, 10, true},  // beside it
    };
    for (const auto& row : rows) {
        EXPECT_EQ(graph.isClear(row.ax, row.az, row.bx, row.bz), row.clear) << row.ax << "," << row.az;
        EXPECT_EQ(graph.isClearAxis(row.ax, row.az, row.bx, row.bz), row.clear) << row.ax << "," << row.az;
    }
    // A wall at an angle is in no axis list.
    WayPointNode* c = graph.addNode(20, 0, 0, 0, 0);
    graph.link(b, c, 0.4472136f, 0.8944272f);
    graph.rebuildWalls();
    EXPECT_EQ(graph.walls().size(), 2u);
    EXPECT_FALSE(graph.isClear(10, 0, 10, 10));
    EXPECT_TRUE(graph.isClearAxis(10, 0, 10, 10));
}

TEST(WayPointGraph, ReleasedNodesLeaveTheListAndComeBackLast) {
    WayPointGraph graph;
    WayPointNode* first = graph.addNode(0, 0, 0, 0, 0);
    WayPointNode* second = graph.addNode(5, 0, 0, 0, 0);
    WayPointNode* third = graph.addNode(9, 0, 2, 0, 0);
    graph.link(first, second, 0, 1);
    graph.linkExtra(second, third);
    graph.queuePendingLink(first, third);
    EXPECT_EQ(graph.pendingLinkCount(), 1);
    graph.release(second);
    EXPECT_EQ(second->referenceCount, 0);
    EXPECT_EQ(second->index, -1);
    EXPECT_EQ(third->index, 1);
    EXPECT_EQ(graph.nodeCount(), 2);
    EXPECT_FALSE(first->hasOwnLink(second));
    EXPECT_FALSE(third->hasExtraLink(second));
    EXPECT_EQ(graph.freeNodes().size(), 1u);
    EXPECT_EQ(graph.findNodeAt(5, 0), second);
    EXPECT_EQ(graph.findNodeAt(9, 2), third);
    EXPECT_EQ(graph.findNodeAt(9, 2.0001f), nullptr);
    graph.retain(second);
    EXPECT_EQ(second->index, 2);
    EXPECT_EQ(graph.node(2), second);
    EXPECT_TRUE(graph.freeNodes().empty());

    // Removing a node drops the pending links that name it; a fixed node stays.
    graph.release(third);
    EXPECT_EQ(graph.pendingLinkCount(), 0);
    first->fixed = true;
    graph.release(first);
    EXPECT_EQ(first->index, 0);
}

TEST(WayPointGraph, LinksChainsAndPendingLinks) {
    WayPointGraph graph;
    WayPointNode* p = graph.addNode(0, 0, 0, 0, 0);
    WayPointNode* a = graph.addNode(5, 0, 0, 0, 0);
    WayPointNode* b = graph.addNode(10, 0, 0, 0, 0);
    graph.link(p, a, 0, 1);
    EXPECT_FALSE(p->unlinked);
    // b continues the wall p-a straight on: a joins the wall's chain.
    graph.connect(a, b, 0, 1);
    EXPECT_TRUE(graph.hasLink(p, b));
    EXPECT_FALSE(graph.hasLink(p, a));
    EXPECT_EQ(a->chainA, p);
    EXPECT_EQ(a->chainB, b);
    // A corner is linked as it is.
    WayPointNode* c = graph.addNode(10, 0, 8, 0, 0);
    graph.connect(b, c, -1, 0);
    EXPECT_TRUE(graph.hasLink(b, c));
    // Cutting p-a out of the straight wall leaves a-b.
    graph.cutLink(p, a, 0, 1);
    EXPECT_FALSE(graph.hasLink(p, b));
    EXPECT_TRUE(graph.hasLink(a, b));

    // Pending links that cross a new wall are dropped; those touching it stay.
    WayPointNode* d = graph.addNode(2, 0, -5, 0, 0);
    WayPointNode* e = graph.addNode(2, 0, 5, 0, 0);
    WayPointNode* f = graph.addNode(20, 0, -5, 0, 0);
    graph.queuePendingLink(d, e);
    graph.queuePendingLink(a, f);
    graph.dropCrossingLinks(p, a);
    EXPECT_FALSE(graph.hasExtraLink(d, e));
    EXPECT_TRUE(graph.hasExtraLink(a, f));
    EXPECT_EQ(graph.pendingLinkCount(), 1);
    graph.unlinkAll(a);
    EXPECT_TRUE(a->links.empty());
    EXPECT_FALSE(b->hasOwnLink(a));
    EXPECT_FALSE(f->hasExtraLink(a));
}

TEST(WayPointGraph, InwardCornersArePruned) {
    WayPointGraph graph;
    // An L of two walls whose offsets point into the L: seen from the
    // midpoint of the far ends, each half-wall lies behind its offset. The
    // corner at (0, 0) goes; the far ends stay.
    WayPointNode* corner = graph.addNode(0, 0, 0, 0, 0);
    WayPointNode* up = graph.addNode(0, 0, 10, 0, 0);
    WayPointNode* right = graph.addNode(10, 0, 0, 0, 0);
    graph.link(corner, up, 1, 0);
    graph.link(corner, right, 0, 1);
    graph.pruneCorners();
    EXPECT_EQ(graph.nodeCount(), 2);
    EXPECT_EQ(up->index, 0);
    EXPECT_EQ(right->index, 1);
    EXPECT_TRUE(up->links.empty());
    // Offsets out of the L: it stays.
    WayPointGraph kept;
    WayPointNode* k = kept.addNode(0, 0, 0, 0, 0);
    kept.link(k, kept.addNode(0, 0, 10, 0, 0), -1, 0);
    kept.link(k, kept.addNode(10, 0, 0, 0, 0), 0, -1);
    kept.pruneCorners();
    EXPECT_EQ(kept.nodeCount(), 3);
}

std::vector<test::NavPolygon> graphUTurn() { return {square(0, 0, 30, 10), square(30, 0, 40, 30), square(0, 20, 30, 30)}; }

std::unique_ptr<NavMesh> graphMesh(const std::vector<test::NavPolygon>& zones) {
    auto mesh = std::make_unique<NavMesh>();
    mesh->setUseWayPointGraph(true);
    const std::string bytes = navtools::writeNavMeshBytes(zones, true, 1);
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    mesh->read(stream);
    return mesh;
}

TEST(WayPointGraph, TheMeshGraphRoutesRoundWalls) {
    const auto mesh = graphMesh(graphUTurn());
    WayPointGraph* graph = mesh->getWayPointGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_GT(graph->nodeCount(), 0);
    EXPECT_FALSE(graph->walls().empty());
    // Each wall's nodes are recorded on the zone.
    for (const NavMeshZone& zone : mesh->zones())
        for (const NavMeshWallNodes& nodes : zone.wallNodes) EXPECT_TRUE(nodes.start && nodes.end);

    Path path;
    path.setNavMesh(mesh.get());
    path.find(5, 5, 0, 5, 25, 0);
    EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);
    EXPECT_FALSE(path.isFailed());
    ASSERT_GE(path.getWaypointCount(), 3);
    EXPECT_EQ(path.getWaypoint(0).x, 5.0f);
    EXPECT_EQ(path.getWaypoint(0).y, 5.0f);
    const Waypoint& last = path.getWaypoint(path.getWaypointCount() - 1);
    EXPECT_EQ(last.x, 5.0f);
    EXPECT_EQ(last.y, 25.0f);
    // Between them only graph nodes, every step clear of the walls.
    for (int32_t i = 1; i + 1 < path.getWaypointCount(); ++i) {
        const Waypoint& w = path.getWaypoint(i);
        EXPECT_NE(graph->findNodeAt(w.x, w.y), nullptr) << i;
    }
    for (const WayPointNode* node : graph->nodes()) EXPECT_FALSE(node->reachesEnd);

    // Straight across open ground: the two ends.
    path.find(5, 5, 0, 25, 5, 0);
    EXPECT_EQ(path.getWaypointCount(), 2);
    // No node in sight of the end: the start alone, not failed.
    path.find(5, 5, 0, 5, 50, 0);
    EXPECT_EQ(path.getWaypointCount(), 1);
    EXPECT_FALSE(path.isFailed());
}

TEST(WayPointGraph, TheBudgetStopsTheSearchAtTheBestNode) {
    const auto mesh = graphMesh(graphUTurn());
    WayPointGraph* graph = mesh->getWayPointGraph();
    ASSERT_NE(graph, nullptr);
    // A hub in the lower arm, in sight of the start but not of the end, with
    // more links than the budget leaves: nodes in the right arm whose lines
    // to either end cross the inner wall from behind. The hub is the
    // cheapest node to expand first.
    WayPointNode* hub = graph->addNode(20, 0, 5, 0, 0);
    for (int32_t i = 0; i < SearchNodePool::kBudget; ++i)
        graph->linkExtra(hub, graph->addNode(34.0f + 0.025f * float(i % 80), 0, 14.0f + 0.025f * float(i / 80), 0, 0));

    Path path;
    path.setNavMesh(mesh.get());
    path.find(5, 5, 0, 5, 25, 0);
    EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);
    EXPECT_TRUE(path.isIncomplete());
    EXPECT_FALSE(path.isFailed());
    ASSERT_EQ(path.getWaypointCount(), 2);
    EXPECT_EQ(path.getWaypoint(0).x, 5.0f);
    EXPECT_EQ(path.getWaypoint(0).y, 5.0f);
    EXPECT_EQ(path.getWaypoint(1).x, 20.0f) << "the hub, not the end";
    EXPECT_EQ(path.getWaypoint(1).y, 5.0f);
    int32_t marked = 0;
    for (const WayPointNode* node : graph->nodes()) marked += node->reachesEnd;
    EXPECT_EQ(marked, 0) << "the search's marks are cleared";
}

TEST(WayPointGraph, BlockingRebuildsTheGraphUnlessSuspended) {
    const auto mesh = graphMesh(graphUTurn());
    const size_t walls = mesh->getWayPointGraph()->walls().size();
    mesh->blockZone(mesh->getZone(1));
    const WayPointGraph* after = mesh->getWayPointGraph();
    ASSERT_NE(after, nullptr);
    // With the middle blocked its portals are walls of the open zones, and
    // no route crosses it.
    EXPECT_EQ(after->walls().size(), walls + 2);
    Path path;
    path.setNavMesh(mesh.get());
    path.find(5, 5, 0, 5, 25, 0);
    EXPECT_EQ(path.getWaypointCount(), 1);
    EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);

    mesh->setSuspendGraphUpdates(true);
    const int32_t blockedNodes = after->nodeCount();
    mesh->unblockZone(mesh->getZone(1));
    EXPECT_EQ(mesh->getWayPointGraph(), after);
    EXPECT_EQ(mesh->getWayPointGraph()->nodeCount(), blockedNodes);
}

TEST(WayPointGraph, TheGraphLineTestAnswersForTheMesh) {
    const auto mesh = graphMesh(graphUTurn());
    // Across the gap between the two arms: the mesh says no, and so does
    // the graph's axis test once asked.
    EXPECT_FALSE(mesh->isLineWalkable(nullptr, {5, 0, 5}, {5, 0, 25}));
    mesh->setGraphLineTest(true);
    const WayPointGraph* graph = mesh->getWayPointGraph();
    for (const Vector3& to : {Vector3{5, 0, 25}, Vector3{25, 0, 5}, Vector3{35, 0, 25}})
        EXPECT_EQ(mesh->isLineWalkable(nullptr, {5, 0, 5}, to), graph->isClearAxis(5, 5, to.x, to.z));
}

}  // namespace
}  // namespace keld
