// Boundary segments: adding with snapping, removal, loading from streams,
// nodes and bundle files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/data/Data.h"
#include "engine/files/FileTestSupport.h"
#include "engine/files/ReadStream.h"
#include "engine/scene/BoundingGeometry2D.h"

namespace keld {
namespace {

struct Wall {
    float ax, ay, bx, by;
};

std::string boundaryStream(int32_t count, const std::vector<Wall>& walls) {
    std::string bytes(reinterpret_cast<const char*>(&count), 4);
    for (const Wall& w : walls) bytes.append(reinterpret_cast<const char*>(&w), sizeof w);
    return bytes;
}

std::vector<Wall> ends(const BoundingGeometry2D& g) {
    std::vector<Wall> out;
    for (const BoundingSegment2D& s : g.segments()) out.push_back({s.ax, s.ay, s.bx, s.by});
    return out;
}

void expectEnds(const BoundingGeometry2D& g, const std::vector<Wall>& expected, const char* name) {
    const std::vector<Wall> got = ends(g);
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].ax, expected[i].ax) << name << " segment " << i;
        EXPECT_EQ(got[i].ay, expected[i].ay) << name << " segment " << i;
        EXPECT_EQ(got[i].bx, expected[i].bx) << name << " segment " << i;
        EXPECT_EQ(got[i].by, expected[i].by) << name << " segment " << i;
    }
}

TEST(BoundingGeometry2D, AddingSnapsEndsInListOrder) {
    const struct {
        const char* name;
        std::vector<Wall> added;
        std::vector<Wall> kept;
    } rows[] = {
        {"ends 0.00009 apart on both axes", {{1, 1, 1.00009f, 1.00009f}}, {}},
        {"ends 0.0002 apart on one axis", {{1, 1, 1.0002f, 1}}, {{1, 1, 1.0002f, 1}}},
        {"ends 0.0002 apart on the other axis", {{1, 1, 1, 1.0002f}}, {{1, 1, 1, 1.0002f}}},
        {"a joined corner takes the earlier end exactly",
         {{0, 0, 10, 0}, {10.2f, 0.1f, 10, 10}},
         {{0, 0, 10, 0}, {10, 0, 10, 10}}},
        {"just beyond reach stays", {{0, 0, 10, 0}, {10.26f, 0, 10, 10}}, {{0, 0, 10, 0}, {10.26f, 0, 10, 10}}},
        {"both ends of the new segment snap",
         {{0, 0, 10, 0}, {0, 5, 10, 5}, {0.1f, 0.2f, 9.9f, 4.9f}},
         {{0, 0, 10, 0}, {0, 5, 10, 5}, {0, 0, 10, 5}}},
        // Snapped to (0, 0) by the first wall, the end is out of reach of the
        // second wall's end at (0.3, 0).
        {"a snapped end is what later walls see",
         {{0, 0, 0, 5}, {0.3f, 0, 0.3f, -5}, {0.15f, 0, 5, 5}},
         {{0, 0, 0, 5}, {0.3f, 0, 0.3f, -5}, {0, 0, 5, 5}}},
        {"in the other list order the other end wins",
         {{0.3f, 0, 0.3f, -5}, {0, 0, 0, 5}, {0.15f, 0, 5, 5}},
         {{0.3f, 0, 0.3f, -5}, {0, 0, 0, 5}, {0.3f, 0, 5, 5}}},
        {"snapping both ends onto one point drops the segment",
         {{0, 0, 10, 0}, {0.1f, 0, 0.2f, 0.05f}},
         {{0, 0, 10, 0}}},
    };
    for (const auto& row : rows) {
        BoundingGeometry2D g;
        for (const Wall& w : row.added) g.addSegment(w.ax, w.ay, w.bx, w.by, 0);
        expectEnds(g, row.kept, row.name);
    }
}

TEST(BoundingGeometry2D, AddedSegmentCarriesItsDirectionAndUnitNormal) {
    BoundingGeometry2D g;
    g.addSegment(1, 2, 4, 6, 7);
    const BoundingSegment2D& s = g.segments().at(0);
    EXPECT_EQ(s.group, 7);
    EXPECT_EQ(s.dx, 3.0f);
    EXPECT_EQ(s.dy, 4.0f);
    EXPECT_EQ(s.length, 5.0f);
    EXPECT_EQ(s.invLength, 0.2f);
    EXPECT_EQ(s.nx, -0.8f);
    EXPECT_EQ(s.ny, 0.6f);
}

TEST(BoundingGeometry2D, RemovalMatchesGroupAndEndsInPlace) {
    const auto walls = [] {
        BoundingGeometry2D g;
        g.addSegment(0, 0, 10, 0, 0);
        g.addSegment(20, 0, 30, 0, 120);
        g.addSegment(0, 20, 10, 20, 120);
        g.addSegment(40, 0, 50, 0, 0);
        return g;
    };
    {
        BoundingGeometry2D g = walls();
        g.removeGroup(120);
        expectEnds(g, {{0, 0, 10, 0}, {40, 0, 50, 0}}, "group 120 removed, group 0 kept");
    }
    const struct {
        const char* name;
        Wall near;
        int16_t group;
        float tolerance;
        size_t left;
    } rows[] = {
        {"both ends within tolerance", {20.05f, 0, 29.95f, 0.05f}, 120, 0.1f, 3},
        {"exactly at tolerance", {20, 0.5f, 30, 0}, 120, 0.5f, 3},
        {"crosswise", {30, 0, 20, 0}, 120, 0.1f, 4},
        {"other group", {20, 0, 30, 0}, 0, 0.1f, 4},
        {"one end too far", {20, 0, 30, 0.2f}, 120, 0.1f, 4},
    };
    for (const auto& row : rows) {
        BoundingGeometry2D g = walls();
        g.removeSegmentsNear(row.near.ax, row.near.ay, row.near.bx, row.near.by, row.group, row.tolerance);
        EXPECT_EQ(g.segments().size(), row.left) << row.name;
        if (row.left == 3) expectEnds(g, {{0, 0, 10, 0}, {0, 20, 10, 20}, {40, 0, 50, 0}}, row.name);
    }
}

TEST(BoundingGeometry2D, LoadsAStreamAndRefusesCountsItCannotHold) {
    const std::vector<Wall> two = {{0, 0, 10, 0}, {10.1f, 0, 10, 10}};
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
        std::vector<Wall> kept;
    } rows[] = {
        {"two walls, snapped", boundaryStream(2, two), true, {{0, 0, 10, 0}, {10, 0, 10, 10}}},
        {"zero-length record dropped", boundaryStream(2, {{1, 1, 1, 1}, {0, 0, 5, 0}}), true, {{0, 0, 5, 0}}},
        {"no walls", boundaryStream(0, {}), true, {}},
        {"trailing bytes ignored", boundaryStream(1, two), true, {{0, 0, 10, 0}}},
        {"count larger than the records", boundaryStream(3, two), false, {}},
        {"huge count", boundaryStream(0x7fffffff, two), false, {}},
        {"negative count", boundaryStream(-1, two), false, {}},
        {"count cut short", std::string("\x01\x00", 2), false, {}},
        {"empty", std::string(), false, {}},
    };
    for (const auto& row : rows) {
        BoundingGeometry2D g;
        g.addSegment(100, 100, 200, 200, 0);  // replaced by every load
        ReadStream stream(row.bytes.data(), int32_t(row.bytes.size()));
        EXPECT_EQ(g.loadFromStream(stream), row.loads) << row.name;
        expectEnds(g, row.kept, row.name);
    }
}

TEST(BoundingGeometry2D, LoadsTheBase64DataOfANode) {
    const std::string bytes = boundaryStream(1, {{0, 0, 3, 4}});
    const struct {
        const char* name;
        const char* data;  // null: no "data" child
        size_t walls;
    } rows[] = {
        {"valid", nullptr, 1},
        {"no data child", nullptr, 0},
        {"empty text", "", 0},
        {"not base64", "@@@@", 0},
        {"length not a multiple of 4", "AQAAAA", 0},
        {"decodes to a short count", "AQA=", 0},
    };
    const std::string encoded = base64Encode(bytes);
    for (const auto& row : rows) {
        Data node;
        if (row.data) node.child("data").setText(row.data);
        if (row.walls) node.child("data").setText(encoded);
        const BoundingGeometry2D g(node);
        EXPECT_EQ(g.segments().size(), row.walls) << row.name;
        EXPECT_EQ(g.name(), "") << row.name;
    }
}

class BoundingGeometryFiles : public test::FileStateTest {
protected:
    test::TempFolder bundle;
};

TEST_F(BoundingGeometryFiles, LoadsBoundsFilesFromTheBundleAndKeepsTheName) {
    const std::string bytes = boundaryStream(2, {{0, 0, 10, 0}, {0, 5, 10, 5}});
    bundle.write("level/walls.bounds2d", bytes);
    bundle.write("level/WALLS2.BOUNDS2D", bytes);
    bundle.write("level/walls.bin", bytes);
    File::setResourceRoot(bundle.dir());
    const struct {
        const char* name;
        size_t walls;
    } rows[] = {
        {"level/walls.bounds2d", 2},
        {"level/WALLS2.BOUNDS2D", 2},
        {"level/walls.bin", 0},
        {"level/missing.bounds2d", 0},
        {"", 0},
    };
    for (const auto& row : rows) {
        const BoundingGeometry2D g{std::string(row.name)};
        EXPECT_EQ(g.segments().size(), row.walls) << row.name;
        EXPECT_EQ(g.name(), row.name);
    }
}

}  // namespace
}  // namespace keld
