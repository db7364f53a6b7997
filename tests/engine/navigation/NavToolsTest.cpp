// The authoring library and the two navigation tools: the polygon text, the
// generated meshes, the picture, and the programs run on real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/files/FileTestSupport.h"
#include "engine/files/PngCodec.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavTestSupport.h"
#include "tools/navigation/NavMeshWriter.h"
#include "tools/navigation/NavPicture.h"

namespace keld {
namespace {

using navtools::NavColour;
using navtools::NavPolygon;

bool sameColour(NavColour a, NavColour b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(NavTools, PolygonTextReadsOneZoneALine) {
    const std::string text =
        "# two squares\n"
        "1 0 0 10 0 10 10 0 10\n"
        "\n"
        "   \t\n"
        "0x2  10 0  20 0  20 10  10 10\r\n"
        "0X200 -1.5 2e1 3 4 5 6";
    std::vector<NavPolygon> polygons;
    std::string error = "stale";
    ASSERT_TRUE(navtools::parseNavPolygonText(text, polygons, error)) << error;
    EXPECT_EQ(error, "");
    ASSERT_EQ(polygons.size(), 3u);
    EXPECT_EQ(polygons[0].layerMask, 0x1u);
    EXPECT_EQ(polygons[1].layerMask, 0x2u);
    EXPECT_EQ(polygons[2].layerMask, 0x200u);
    ASSERT_EQ(polygons[2].points.size(), 3u);
    EXPECT_EQ(polygons[2].points[0].x, -1.5f);
    EXPECT_EQ(polygons[2].points[0].z, 20.0f);
    EXPECT_EQ(navtools::writeNavMeshBytes(polygons, true, 1).substr(0, 12 + 8 + 48),
              navtools::writeNavMeshBytes(test::twoSquares(), true, 1).substr(0, 12 + 8 + 48).replace(8, 1, "\3"));

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"1 0 0 1 0 1 1\nx 0 0 1 0 1 1", "line 2: the layer mask is not a number"},
        {"\n\n1 0 0 1", "line 3: the coordinates are not x z pairs"},
        {"1 0 0 1 nan 1 1", "line 1: a coordinate is not a finite number"},
        {"1 0 0 1 1e99 1 1", "line 1: a coordinate is not a finite number"},
        {"1 0 0 1 0,5 1 1", "line 1: a coordinate is not a finite number"},
        {"-1 0 0 1 0 1 1", "line 1: the layer mask is not a number"},
        {"0x1ffffffff 0 0 1 0 1 1", "line 1: the layer mask is not a number"},
    };
    for (const auto& row : bad) {
        EXPECT_FALSE(navtools::parseNavPolygonText(row.text, polygons, error)) << row.text;
        EXPECT_EQ(error, row.error) << row.text;
    }
}

TEST(NavTools, GridTextReadsAHeaderAndOneLineARow) {
    navtools::NavGridText grid;
    std::string error;
    ASSERT_TRUE(navtools::parseNavGridText("# G\n2 -4 10 3 4\n0 0 1 -1\n\n0 5 1 2\n3 3 62 -7\n", grid, error)) << error;
    EXPECT_EQ(navtools::writeNavGridBytes(grid.cellSize, grid.cornerX, grid.cornerZ, grid.rows, grid.columns, grid.cells),
              navtools::writeNavGridBytes(2, -4, 10, 3, 4, {0, 0, 1, -1, 0, 5, 1, 2, 3, 3, 62, -7}));
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"2 -4 10 3\n", "line 1: the first line needs cell size, corner x, corner z, rows and columns"},
        {"2 -4 10 -3 4\n", "line 1: rows and columns are counts"},
        {"x -4 10 1 1\n0\n", "line 1: the cell size and the corner are not finite numbers"},
        {"1 0 0 1 2\n0 128\n", "line 2: a cell value is not a number from -128 to 127"},
        {"1 0 0 2 2\n0 1\n0\n", "line 3: a row needs 2 cell values"},
        {"1 0 0 1 2\n0 1\n0 1\n", "line 3: more rows than the grid has"},
        {"1 0 0 2 2\n0 1\n", "line 3: rows are missing"},
        {"# nothing\n", "line 2: no grid"},
    };
    for (const auto& row : bad) {
        EXPECT_FALSE(navtools::parseNavGridText(row.text, grid, error)) << row.text;
        EXPECT_EQ(error, row.error) << row.text;
    }
}

TEST(NavTools, CastleHasAWallRingWithFourGates) {
    const std::vector<NavPolygon> castle = navtools::castlePolygons();
    ASSERT_EQ(castle.size(), 400u);
    int walls = 0, gates = 0, ground = 0;
    for (const NavPolygon& p : castle) {
        walls += p.layerMask == navtools::kCastleWall;
        gates += p.layerMask == navtools::kCastleGate;
        ground += p.layerMask == navtools::kCastleGround;
    }
    EXPECT_EQ(walls, 32);
    EXPECT_EQ(gates, 4);
    EXPECT_EQ(ground, 364);
    auto at = [&](int column, int row) { return castle[size_t(row * 20 + column)]; };
    for (const auto& gate : {std::pair{9, 5}, {5, 9}, {10, 14}, {14, 10}}) EXPECT_EQ(at(gate.first, gate.second).layerMask, 0x200u);
    EXPECT_EQ(at(5, 5).layerMask, 0x2u);
    EXPECT_EQ(at(4, 5).layerMask, 0x1u);
    EXPECT_EQ(at(7, 7).layerMask, 0x1u);
    EXPECT_EQ(at(0, 0).points[0].x, -200.0f);
    EXPECT_EQ(at(19, 19).points[2].z, 200.0f);
    const auto mesh = test::meshOf(castle);
    EXPECT_EQ(mesh->portalCount(), 2 * 20 * 19);
}

TEST(NavTools, PictureShowsZonesWallsPortalsAndThePath) {
    const auto mesh = test::meshOf(test::twoSquares());
    const std::vector<PointXZ> path = {{2, 2}, {18, 8}};
    const navtools::NavPicture picture = navtools::drawNavPicture(*mesh, 400, path);
    ASSERT_EQ(picture.width, 400);
    ASSERT_GT(picture.height, 200);
    ASSERT_LT(picture.height, 220);
    int32_t width = 0, height = 0;
    const navtools::NavPictureFrame frame = navtools::navPictureFrame(*mesh, 400, width, height);
    auto colourAt = [&](float x, float z) {
        const PointXZ p = frame.toPixel(x, z);
        return picture.at(int32_t(p.x), int32_t(p.z));
    };
    EXPECT_TRUE(sameColour(colourAt(5, 8), navtools::kNavZoneOpen));
    EXPECT_TRUE(sameColour(colourAt(15, 2), navtools::kNavZoneOpen));
    EXPECT_TRUE(sameColour(colourAt(10, 6), navtools::kNavPortalOpen));
    EXPECT_TRUE(sameColour(colourAt(5, 0), navtools::kNavWall));
    EXPECT_TRUE(sameColour(colourAt(20, 5), navtools::kNavWall));
    EXPECT_TRUE(sameColour(colourAt(10, 5), navtools::kNavPath));
    EXPECT_TRUE(sameColour(picture.at(0, 0), navtools::kNavBackground));

    mesh->blockZone(mesh->getZone(1));
    const navtools::NavPicture blocked = navtools::drawNavPicture(*mesh, 400);
    auto blockedAt = [&](float x, float z) {
        const PointXZ p = frame.toPixel(x, z);
        return blocked.at(int32_t(p.x), int32_t(p.z));
    };
    EXPECT_TRUE(sameColour(blockedAt(5, 8), navtools::kNavZoneOpen));
    EXPECT_TRUE(sameColour(blockedAt(15, 2), navtools::kNavZoneBlocked));
    EXPECT_TRUE(sameColour(blockedAt(10, 6), navtools::kNavPortalClosed));

    const navtools::NavPicture empty = navtools::drawNavPicture(*test::meshOf({}), 64);
    EXPECT_EQ(empty.width, 64);
    EXPECT_EQ(empty.height, 64);
    EXPECT_TRUE(sameColour(empty.at(32, 32), navtools::kNavBackground));
}

// The programs, run on files in a scratch folder.
class NavToolPrograms : public ::testing::Test {
protected:
    test::TempFolder folder;

    int run(const std::string& arguments, std::string* errors = nullptr) {
        const std::string log = folder.path("stderr.txt");
        const int status = std::system((arguments + " >" + folder.path("stdout.txt") + " 2>" + log).c_str());
        if (errors) *errors = test::readBytes(log);
        return status;
    }
    std::string output() const { return test::readBytes(folder.path("stdout.txt")); }
};

TEST_F(NavToolPrograms, WriterWritesTheDataOfTheText) {
    folder.write("two.txt", "1 0 0 10 0 10 10 0 10\n2 10 0 20 0 20 10 10 10\n");
    const std::string writer = KELD_NAVM_WRITER;
    const std::string in = folder.path("two.txt");
    ASSERT_EQ(run(writer + " " + in + " " + folder.path("two.navm")), 0);
    EXPECT_EQ(test::readBytes(folder.path("two.navm")), navtools::writeNavMeshBytes(test::twoSquares(), true, 1));
    ASSERT_EQ(run(writer + " --headerless " + in + " " + folder.path("bare.navm")), 0);
    EXPECT_EQ(test::readBytes(folder.path("bare.navm")), navtools::writeNavMeshBytes(test::twoSquares(), false, 0));
    ASSERT_EQ(run(writer + " --version 7 --base64 " + in + " " + folder.path("two.b64")), 0);
    EXPECT_EQ(test::readBytes(folder.path("two.b64")),
              base64Encode(navtools::writeNavMeshBytes(test::twoSquares(), true, 7)) + "\n");

    folder.write("g.txt", "2 -4 10 3 4\n0 0 1 -1\n0 5 1 2\n3 3 62 -7\n");
    ASSERT_EQ(run(writer + " --grid " + folder.path("g.txt") + " " + folder.path("g.grid")), 0);
    EXPECT_EQ(test::readBytes(folder.path("g.grid")),
              navtools::writeNavGridBytes(2, -4, 10, 3, 4, {0, 0, 1, -1, 0, 5, 1, 2, 3, 3, 62, -7}));

    folder.write("bad.txt", "1 0 0 10 0 10 10 0 10\n1 0 0 1\n");
    std::string errors;
    EXPECT_NE(run(writer + " " + folder.path("bad.txt") + " " + folder.path("bad.navm"), &errors), 0);
    EXPECT_NE(errors.find("line 2"), std::string::npos) << errors;
    for (const std::string& arguments :
         {in, "--version " + in + " x", "--version 1x " + in + " x", "--colour " + in + " x", folder.path("missing.txt") + " x",
          in + " " + folder.path("no/such/folder/x"), "--grid " + in + " x", "--grid --headerless " + folder.path("g.txt") + " x"}) {
        EXPECT_NE(run(writer + " " + arguments, &errors), 0) << arguments;
        EXPECT_NE(errors.find("keld_navm_writer: "), std::string::npos) << arguments;
    }
}

TEST_F(NavToolPrograms, PictureDrawsTheMeshFromBytesOrBase64) {
    folder.write("two.navm", navtools::writeNavMeshBytes(test::twoSquares(), true, 1));
    folder.write("bare.navm", navtools::writeNavMeshBytes(test::twoSquares(), false, 0));
    folder.write("two.b64", base64Encode(navtools::writeNavMeshBytes(test::twoSquares(), true, 1)) + "\n");
    const std::string picture = KELD_NAV_PICTURE;
    const struct {
        const char* arguments;
        int32_t width;
        const char* output;
    } rows[] = {{"two.navm out.png", 512, "2 zones, 1 portals, 0 blocked\n"},
                {"bare.navm out.png --size 100", 100, "2 zones, 1 portals, 0 blocked\n"},
                {"--base64 two.b64 out.png", 512, "2 zones, 1 portals, 0 blocked\n"},
                {"--block-layer 1 two.navm out.png", 512, "2 zones, 1 portals, 1 blocked\n"},
                {"--block-layer 1 two.navm out.png --block-layer 0", 512, "2 zones, 1 portals, 2 blocked\n"},
                {"--block-layer 1 bare.navm out.png", 512, "2 zones, 1 portals, 0 blocked\n"}};
    for (const auto& row : rows) {
        std::string arguments = row.arguments;
        for (const char* name : {"two.navm", "bare.navm", "two.b64", "out.png"}) {
            const size_t at = arguments.find(name);
            if (at != std::string::npos) arguments.replace(at, std::string(name).size(), folder.path(name));
        }
        ASSERT_EQ(run(picture + " " + arguments), 0) << row.arguments;
        EXPECT_EQ(output(), row.output) << row.arguments;
        const std::string png = test::readBytes(folder.path("out.png"));
        PngMemorySource source{reinterpret_cast<const uint8_t*>(png.data()), png.size()};
        PngStream stream;
        ASSERT_EQ(stream.openReader(pngReadFromMemory, &source), kPngOk) << row.arguments;
        EXPECT_EQ(int32_t(stream.width), row.width) << row.arguments;
        EXPECT_LT(int32_t(stream.height), row.width) << row.arguments;
    }
    // The gate case: the gate's layer blocked, a path round it.
    folder.write("gate.navm", navtools::writeNavMeshBytes({test::square(0, 0, 10, 10), test::square(10, 0, 20, 10, 0x201),
                                                           test::square(20, 0, 30, 10), test::square(0, 10, 30, 20)},
                                                          true, 1));
    ASSERT_EQ(run(picture + " " + folder.path("gate.navm") + " " + folder.path("gate.png") +
                  " --block-layer 9 --path 5,5 25,5"),
              0);
    EXPECT_EQ(output(), "4 zones, 5 portals, 1 blocked\nwaypoint 5 5\nwaypoint 10 10\nwaypoint 20 10\nwaypoint 25 5\n");
    ASSERT_EQ(run(picture + " " + folder.path("two.navm") + " " + folder.path("cut.png") + " --block-layer 1 --path 5,5 15,5"),
              0);
    EXPECT_EQ(output(), "2 zones, 1 portals, 1 blocked\nwaypoint 5 5\nwaypoint 10 5\nwaypoint 15 5\n");

    std::string errors;
    for (const std::string& arguments : {folder.path("two.navm"), "--size 8 " + folder.path("two.navm") + " x.png",
                                         "--path 5,5 " + folder.path("two.navm") + " v.png",
                                         folder.path("two.navm") + " u.png --path 5:5 6,6",
                                         "--base64 " + folder.path("two.navm") + " " + folder.path("y.png"),
                                         folder.path("missing.navm") + " " + folder.path("z.png"),
                                         "--block-layer 32 " + folder.path("two.navm") + " " + folder.path("w.png")}) {
        EXPECT_NE(run(picture + " " + arguments, &errors), 0) << arguments;
        EXPECT_NE(errors.find("keld_nav_picture: "), std::string::npos) << arguments;
    }
}

}  // namespace
}  // namespace keld
