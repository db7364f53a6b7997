#include "engine/core/math/Intersection.h"

#include <gtest/gtest.h>

#include <vector>

namespace keld {
namespace {

TEST(IntersectionTest, LineMeetsSphere) {
    const struct {
        const char* what;
        float s[3], d[3], c[3], r;
        bool meets;
    } cases[] = {
        {"straight through", {-10, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1, true},
        {"behind the start counts", {10, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1, true},
        {"unnormalised direction", {-10, 0.5f, 0}, {7, 0, 0}, {0, 0, 0}, 1, true},
        {"tangent", {-10, 1, 0}, {1, 0, 0}, {0, 0, 0}, 1, true},
        {"passes by", {-10, 1.01f, 0}, {1, 0, 0}, {0, 0, 0}, 1, false},
        {"zero direction, start inside", {0.5f, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, true},
        {"zero direction, start far away", {50, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lineMeetsSphere(c.s[0], c.s[1], c.s[2], c.d[0], c.d[1], c.d[2], c.c[0], c.c[1], c.c[2], c.r), c.meets)
            << c.what;
    }
}

TEST(IntersectionTest, RayIntersectsBox) {
    const struct {
        const char* what;
        float s[3], d[3];
        bool hit;
        float distance;
        float point[3];
    } cases[] = {
        {"front face", {-5, 0.5f, 0.5f}, {1, 0, 0}, true, 5, {0, 0.5f, 0.5f}},
        {"nearest of the faces crossed", {-5, -5, 0.5f}, {1, 1, 0}, true, 5, {0, 0, 0.5f}},
        {"from inside: the exit face", {0.5f, 0.5f, 0.5f}, {0, 2, 0}, true, 0.25f, {0.5f, 1, 0.5f}},
        {"pointing away", {-5, 0.5f, 0.5f}, {-1, 0, 0}, false, 0, {}},
        {"passes beside", {-5, 2, 0.5f}, {1, 0, 0}, false, 0, {}},
        {"no direction", {-5, 0.5f, 0.5f}, {0, 0, 0}, false, 0, {}},
    };
    for (const auto& c : cases) {
        float distance = -99;
        float point[3] = {-99, -99, -99};
        const bool hit = rayIntersectsBox(&distance, point, 0, 0, 0, 1, 1, 1, c.s[0], c.s[1], c.s[2], c.d[0], c.d[1], c.d[2]);
        EXPECT_EQ(hit, c.hit) << c.what;
        EXPECT_EQ(rayIntersectsBox(nullptr, nullptr, 0, 0, 0, 1, 1, 1, c.s[0], c.s[1], c.s[2], c.d[0], c.d[1], c.d[2]), c.hit)
            << c.what;
        if (c.hit) {
            EXPECT_FLOAT_EQ(distance, c.distance) << c.what;
            for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(point[i], c.point[i]) << c.what;
            float onlyDistance = -99;
            EXPECT_TRUE(rayIntersectsBox(&onlyDistance, nullptr, 0, 0, 0, 1, 1, 1, c.s[0], c.s[1], c.s[2], c.d[0], c.d[1], c.d[2]));
            EXPECT_FLOAT_EQ(onlyDistance, c.distance) << c.what;
        } else {
            EXPECT_EQ(distance, -99) << c.what << ": a miss writes nothing";
            EXPECT_EQ(point[0], -99) << c.what;
        }
    }
}

TEST(IntersectionTest, RayIntersectsParallelogram) {
    // The parallelogram (0..2, 0..1) in the plane z = 0, sheared by 1 along x.
    const Vector3 corner{0, 0, 0}, edgeA{2, 0, 0}, edgeB{1, 1, 0};
    const struct {
        const char* what;
        Vector3 start, dir;
        bool hit;
        float distance;
    } cases[] = {
        {"middle", {1.5f, 0.5f, 5}, {0, 0, -1}, true, 5},
        {"far corner, both parameters 1", {3, 1, 5}, {0, 0, -2}, true, 2.5f},
        {"outside the triangle half still inside", {2.9f, 0.95f, 5}, {0, 0, -1}, true, 5},
        {"beyond edge a", {3.5f, 0.5f, 5}, {0, 0, -1}, false, -1},
        {"sheared out", {0.2f, 0.9f, 5}, {0, 0, -1}, false, -1},
        {"parallel to the plane", {1, 0.5f, 5}, {1, 0, 0}, false, -1},
        {"behind the start", {1.5f, 0.5f, 5}, {0, 0, 1}, false, -1},
        {"starting on the surface", {1.5f, 0.5f, 0}, {0, 0, -1}, false, -1},
    };
    for (const auto& c : cases) {
        float distance = 42;
        EXPECT_EQ(rayIntersectsParallelogram(&distance, corner, edgeA, edgeB, c.start, c.dir), c.hit) << c.what;
        EXPECT_FLOAT_EQ(distance, c.distance) << c.what;
    }
}

ConvexPolygon quad(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    ConvexPolygon p;
    setQuadPolygon(p, a, b, c, d);
    return p;
}

TEST(IntersectionTest, ConvexPolygonsOverlap) {
    const ConvexPolygon unit = quad({0, 0}, {1, 0}, {1, 1}, {0, 1});
    const struct {
        const char* what;
        ConvexPolygon other;
        bool overlap;
    } cases[] = {
        {"shifted half", quad({0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}), true},
        {"inside", quad({0.2f, 0.2f}, {0.4f, 0.2f}, {0.4f, 0.4f}, {0.2f, 0.4f}), true},
        {"touching edge", quad({1, 0}, {2, 0}, {2, 1}, {1, 1}), true},
        {"apart", quad({2, 0}, {3, 0}, {3, 1}, {2, 1}), false},
        // Bounding boxes overlap, but a diagonal edge of the diamond separates them.
        {"diamond off the corner", quad({1.6f, 1.0f}, {2.2f, 1.6f}, {1.6f, 2.2f}, {1.0f, 1.6f}), false},
        {"diamond into the corner", quad({1.2f, 0.6f}, {1.8f, 1.2f}, {1.2f, 1.8f}, {0.6f, 1.2f}), true},
        {"clockwise winding", quad({0.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, 0.5f}), true},
        {"empty", ConvexPolygon{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convexPolygonsOverlap(unit, c.other), c.overlap) << c.what;
        EXPECT_EQ(convexPolygonsOverlap(c.other, unit), c.overlap) << c.what;
    }
}

TEST(IntersectionTest, PointNearSegment) {
    const struct {
        const char* what;
        float px, pz, halfWidth;
        bool near;
    } cases[] = {
        {"on the segment", 5, 0, 1, true},
        {"beside, within", 5, 0.9f, 1, true},
        {"on the widened edge", 5, -1, 1, true},
        {"beside, outside", 5, 1.1f, 1, false},
        {"at the start", 0, 0, 1, true},
        {"before the start", -0.1f, 0, 1, false},
        {"past the end (no cap)", 10.5f, 0, 1, false},
        {"negative width", 5, 0, -1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pointNearSegment(c.px, c.pz, 0, 0, 10, 0, c.halfWidth), c.near) << c.what;
    }
    // A slanted segment, and one of zero length.
    EXPECT_TRUE(pointNearSegment(2, 3, 0, 0, 5, 5, 0.8f));
    EXPECT_FALSE(pointNearSegment(2, 3, 0, 0, 5, 5, 0.6f));
    EXPECT_FALSE(pointNearSegment(1, 1, 1, 1, 1, 1, 5));
}

TEST(IntersectionTest, TriangleAdjacency) {
    // A strip of three triangles over a quad row, plus a loose triangle.
    //   0---1---2
    //   | \ | \ |
    //   3---4---5      6, 7, 8 loose
    const std::vector<uint16_t> indices = {0, 3, 4, 0, 4, 1, 1, 4, 5, 6, 7, 8};
    std::vector<int32_t> adjacency(12, 77);
    buildTriangleAdjacency(indices.data(), 4, adjacency.data());
    const std::vector<int32_t> expected = {
        -1, -1, 1,   // triangle 0: 0-3, 3-4, 4-0 (shared with 1)
        0, 2, -1,    // triangle 1: 0-4, 4-1 (shared with 2, other winding), 1-0
        1, -1, -1,   // triangle 2: 1-4, 4-5, 5-1
        -1, -1, -1,  // triangle 3
    };
    EXPECT_EQ(adjacency, expected);

    // An edge shared by three triangles names the lowest other one.
    const std::vector<uint16_t> fin = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    std::vector<int32_t> finAdjacency(9, 77);
    buildTriangleAdjacency(fin.data(), 3, finAdjacency.data());
    EXPECT_EQ(finAdjacency[0], 1);
    EXPECT_EQ(finAdjacency[3], 0);
    EXPECT_EQ(finAdjacency[6], 0);

    buildTriangleAdjacency(nullptr, 0, nullptr);
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

// Two triangles over the unit square's lower half: the first at z = 0, the
// second at z = -2; a ray down from z = 5 crosses both.
template <class P>
struct StackedTriangles {
    std::vector<P> positions = {0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, -2, 4, 0, -2, 0, 4, -2};
    std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5};
};

template <class P, class Fn>
void checkTriangleRays(Fn test) {
    StackedTriangles<P> t;
    const float down[3] = {0, 0, -1};
    const float above[3] = {1, 1, 5};
    float hit[3];
    int32_t triangle = 7;
    EXPECT_FLOAT_EQ(test(0, 6, t.indices.data(), t.positions.data(), hit, &triangle, above, down), 5.0f)
        << "the nearest hit wins though a later one is accepted after it";
    EXPECT_EQ(triangle, 0);
    EXPECT_FLOAT_EQ(hit[2], 0.0f);
    EXPECT_FLOAT_EQ(test(3, 6, t.indices.data(), t.positions.data(), hit, &triangle, above, down), 7.0f);
    EXPECT_EQ(triangle, 1);
    EXPECT_FLOAT_EQ(test(0, 6, t.indices.data(), t.positions.data(), nullptr, nullptr, above, down), 1.0f)
        << "without a hit point the answer is yes or no";
    const float sideways[3] = {1, 0, 0};
    EXPECT_FLOAT_EQ(test(0, 6, t.indices.data(), t.positions.data(), hit, &triangle, above, sideways), -1.0f)
        << "a ray parallel to both misses";
    EXPECT_EQ(triangle, -1);
    EXPECT_EQ(hit[0], 0.0f);
    const float outside[3] = {3, 3, 5};
    EXPECT_FLOAT_EQ(test(0, 6, t.indices.data(), t.positions.data(), hit, &triangle, outside, down), -1.0f)
        << "u + v above 1";
    const float below[3] = {1, 1, -5};
    EXPECT_FLOAT_EQ(test(0, 6, t.indices.data(), t.positions.data(), hit, &triangle, below, down), -1.0f)
        << "behind the start";
}

TEST(IntersectionTest, RayIntersectTrianglesKeepsTheNearest) {
    checkTriangleRays<float>(rayIntersectTriangles);
    checkTriangleRays<int16_t>(rayIntersectTrianglesInt16);
}

}  // namespace
}  // namespace keld
