// Circles swept against boundary segments: stops, slides, and bit-exact
// results over fixed paths (sweeps run inside lockstep turns, so every bit is
// part of the contract).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "engine/scene/BoundingGeometry2D.h"

namespace keld {
namespace {

// A horizontal wall y = 5 from x = -10 to 10.
BoundingGeometry2D wallAtFive(float fromX = -10.0f, float toX = 10.0f) {
    BoundingGeometry2D g;
    g.addSegment(fromX, 5, toX, 5, 0);
    return g;
}

TEST(CircleSweep, TrivialPaths) {
    BoundingGeometry2D walls = wallAtFive();
    const Vector2 still = walls.sweepCircle(true, 1.5f, 2.5f, 1.5f, 2.5f, 1.0f);
    EXPECT_EQ(still.x, 1.5f);
    EXPECT_EQ(still.y, 2.5f);
    BoundingGeometry2D empty;
    const Vector2 free = empty.sweepCircle(true, 1.5f, 2.5f, -7.25f, 30.125f, 1.0f);
    EXPECT_EQ(free.x, -7.25f);
    EXPECT_EQ(free.y, 30.125f);
    // Moving away from the wall, or along it out of reach.
    const Vector2 away = walls.sweepCircle(true, 0, 0, 3, -8, 1.0f);
    EXPECT_EQ(away.x, 3.0f);
    EXPECT_EQ(away.y, -8.0f);
    const Vector2 along = walls.sweepCircle(true, -20, 2, 20, 2, 1.0f);
    EXPECT_EQ(along.x, 20.0f);
    EXPECT_EQ(along.y, 2.0f);
}

TEST(CircleSweep, StopsRFromAWallAndSlidesAlongItsOffsetLine) {
    const struct {
        const char* name;
        bool slide;
        float sx, sy, tx, ty;
        float x, y;
    } rows[] = {
        {"straight at the wall", false, 0, 0, 0, 10, 0, 4},
        {"straight at the wall, sliding", true, 0, 0, 0, 10, 0, 4},
        {"from the other side", false, 0, 10, 0, 0, 0, 6},
        {"oblique, stopping", false, 0, 0, 3, 10, 1.2f, 4},
        {"oblique, sliding", true, 0, 0, 3, 10, 3, 4},
        {"oblique backwards, sliding", true, 0, 0, -3, 10, -3, 4},
        {"starting inside r, stopping at once", false, 0, 4.5f, 2, 6.5f, 0, 4.5f},
        {"starting inside r, sliding by the projection", true, 0, 4.5f, 2, 6.5f, 2, 4.5f},
    };
    for (const auto& row : rows) {
        BoundingGeometry2D walls = wallAtFive();
        const Vector2 end = walls.sweepCircle(row.slide, row.sx, row.sy, row.tx, row.ty, 1.0f);
        EXPECT_NEAR(end.x, row.x, 1e-5f) << row.name;
        EXPECT_NEAR(end.y, row.y, 1e-5f) << row.name;
    }
}

TEST(CircleSweep, TurnsAroundAFreeEndAlongThePerpendicularOfTheRadius) {
    // The wall ends at (0, 5); the circle passes 0.5 beside the end.
    BoundingGeometry2D walls = wallAtFive(-10.0f, 0.0f);
    const Vector2 stop = walls.sweepCircle(false, 0.5f, 0, 0.5f, 10, 1.0f);
    EXPECT_NEAR(stop.x, 0.5f, 1e-6f);
    EXPECT_NEAR(stop.y, 5.0f - std::sqrt(0.75f), 1e-5f);  // touching the end

    const Vector2 end = walls.sweepCircle(true, 0.5f, 0, 0.5f, 10, 1.0f);
    // The slide leaves the stop point at a right angle to the radius, by the
    // rest of the path projected on that direction.
    const double rx = stop.x - 0.0, ry = stop.y - 5.0;
    const double tx = ry, ty = -rx;  // radius 1
    const double rest = (0.5 - stop.x) * tx + (10.0 - stop.y) * ty;
    EXPECT_NEAR(end.x, stop.x + rest * tx, 1e-5);
    EXPECT_NEAR(end.y, stop.y + rest * ty, 1e-5);
    EXPECT_GT(end.x, 1.0f);  // around the end, not through the wall's line
}

TEST(CircleSweep, SlidePastACornerIsNotHeldByTheJoinedWallTurningAway) {
    // Sliding along a wall and past its end, where the joined wall turns away
    // from the circle: the circle passes the shared corner at r, give or take
    // rounding, and must slide as it would past a free end.
    for (int k = 0; k < 40; ++k) {
        const float h = 5.3f + float(k) * 0.0137f;
        BoundingGeometry2D lone;
        lone.addSegment(-10, h, 0, h, 0);
        BoundingGeometry2D joined;
        joined.addSegment(-10, h, 0, h, 0);
        joined.addSegment(0, h, 0, h + 10, 0);
        const float sx = -18.0f + float(k) * 0.031f, sy = h - 3.0f;
        const float radius = 0.7f + float(k) * 0.0011f;
        const Vector2 free = lone.sweepCircle(true, sx, sy, 10, h + 2, radius);
        const Vector2 end = joined.sweepCircle(true, sx, sy, 10, h + 2, radius);
        EXPECT_EQ(end.x, free.x) << "height " << h;
        EXPECT_EQ(end.y, free.y) << "height " << h;
        EXPECT_GT(end.x, 8.0f) << "height " << h;
        EXPECT_LT(end.y, h) << "height " << h;
    }
}

TEST(CircleSweep, SlideStopsAtAJoinedWallButNotAtTheSharedCorner) {
    // An L: the floor y = 0 from x = 0 to 10, then the wall x = 10 upwards.
    BoundingGeometry2D walls;
    walls.addSegment(0, 0, 10, 0, 0);
    walls.addSegment(10, 0, 10, 10, 0);
    // Along the floor into the corner: the slide ends r from the side wall.
    const Vector2 end = walls.sweepCircle(true, 5, 2, 20, -3, 1.0f);
    EXPECT_NEAR(end.x, 9.0f, 1e-5f);
    EXPECT_NEAR(end.y, 1.0f, 1e-5f);
}

TEST(CircleSweep, AStartWithinROfAWallsLineMeetsItBehindTheStartAsTheTestsHaveIt) {
    // The wall lies 500 units behind, on the line y = 0 the circle starts 0.5
    // from; tracing the nearly parallel path back, it crossed the offset line
    // at the wall, so the side test stops it at time 0. A sweep must not pass
    // over such a wall for being far from the path.
    BoundingGeometry2D g;
    g.addSegment(-505, 0, -495, 0, 0);
    const Vector2 end = g.sweepCircle(false, 0, 0.5f, 1, 0.499f, 1.0f);
    EXPECT_EQ(end.x, 0.0f);
    EXPECT_EQ(end.y, 0.5f);
    // Moving away from the line it is free.
    const Vector2 away = g.sweepCircle(false, 0, 0.5f, 1, 0.501f, 1.0f);
    EXPECT_EQ(away.x, 1.0f);
    EXPECT_EQ(away.y, 0.501f);
}

// Fixed paths through a small room with a pillar and a free-standing wall;
// the results are recorded bit for bit.
struct Path {
    bool slide;
    float sx, sy, tx, ty, radius;
};

BoundingGeometry2D room() {
    BoundingGeometry2D g;
    const float walls[][4] = {
        {-20, -20, 20, -20}, {20, -20, 20, 20}, {20, 20, -20, 20}, {-20, 20, -20, -20},  // outer box
        {-3, -3, 3, -3},     {3, -3, 3, 3},     {3, 3, -3, 3},     {-3, 3, -3, -3},      // pillar
        {-12, 8, -4.5f, 13.3f},                                                          // slanted wall
        {7.1f, -9.9f, 14.2f, -6.05f},                                                    // another
        {10, 10, 10.00005f, 16.6f},                                                      // near-vertical stub
    };
    for (const auto& w : walls) g.addSegment(w[0], w[1], w[2], w[3], 0);
    return g;
}

constexpr Path kPaths[] = {
    {false, -10, 0, 10, 0.5f, 1.0f},          {true, -10, 0, 10, 0.5f, 1.0f},
    {true, -10, -1, 10, 1.7f, 0.75f},         {true, 0, -10, 1.3f, 0, 1.25f},
    {true, 0, 10, -2.2f, -1, 0.5f},           {true, -15, -15, -2, -2, 1.0f},
    {true, 15, -15, 2.9f, -2.1f, 0.6f},       {true, -8, 12, -16, 8, 1.0f},
    {true, -16, 12, -6, 16, 0.9f},            {true, 12, -12, 6, -5, 1.1f},
    {true, 10.3f, -2, 12.7f, -9.3f, 0.8f},    {true, 8, 13, 13, 13.4f, 1.0f},
    {true, 12, 18, 8.5f, 17.9f, 0.7f},        {true, 18, 0, 25, 3, 1.5f},
    {true, 0, -17, 5, -25, 2.5f},             {false, 0, -17, 5, -25, 2.5f},
    {true, 3.9f, 3.9f, 10, 10, 1.0f},         {true, 4.2f, 0.1f, 2.7f, 0.4f, 1.0f},
    {true, -4.1f, -2.5f, 1.2f, -6.3f, 1.0f},  {true, 16.6f, 19.4f, 21, 25, 0.33f},
    {false, -7.777f, 9.999f, -4.123f, 15.5f, 0.45f},
    {true, -7.777f, 9.999f, -4.123f, 15.5f, 0.45f},
};

TEST(CircleSweep, GoldenResultsOverFixedPaths) {
    // x and y bits of each path's result. KELD_PRINT_SWEEP_GOLDEN=1 prints
    // them again, for a deliberate change of the arithmetic.
    constexpr uint32_t kGolden[][2] = {
        {0xc0800000u, 0x3e19999au},  // -4 0.150000006
        {0xc0800000u, 0x3f000000u},  // -4 0.5
        {0xc0700000u, 0x3fd9999au},  // -3.75 1.70000005
        {0x3fa66666u, 0xc0880000u},  // 1.29999995 -4.25
        {0xc00ccccdu, 0x40600000u},  // -2.20000005 3.5
        {0xc06d413du, 0xc06d413du},  // -3.70710683 -3.70710683
        {0x40ed156du, 0xc126a40cu},  // 7.40886545 -10.4150505
        {0xc1800000u, 0x41000000u},  // -16 8
        {0xc0c00000u, 0x41800000u},  // -6 16
        {0x410d3dd1u, 0xc1236eaeu},  // 8.8275919 -10.2145214
        {0x4134c307u, 0xc0d6d74du},  // 11.2976141 -6.71378183
        {0x4110001bu, 0x41566686u},  // 9.00002575 13.4000301
        {0x41080000u, 0x418f3333u},  // 8.5 17.8999996
        {0x41940000u, 0x40400000u},  // 18.5 3
        {0x40a00000u, 0xc18c0000u},  // 5 -17.5
        {0x3ea00000u, 0xc18c0000u},  // 0.3125 -17.5
        {0x4114afb1u, 0x4114afb1u},  // 9.29289341 9.29289341
        {0x40800000u, 0x3ecccccdu},  // 4 0.400000006
        {0xc0800000u, 0xc0c9999au},  // -4 -6.30000019
        {0x419d5c29u, 0x419d5c29u},  // 19.6700001 19.6700001
        {0xc0e777ffu, 0x412d13fbu},  // -7.23339796 10.817378
        {0xc03ced61u, 0x415d7c8du},  // -2.95198846 13.8429079
    };
    static_assert(std::size(kGolden) == std::size(kPaths));
    BoundingGeometry2D g = room();
    for (size_t i = 0; i < std::size(kPaths); ++i) {
        const Path& p = kPaths[i];
        const Vector2 end = g.sweepCircle(p.slide, p.sx, p.sy, p.tx, p.ty, p.radius);
        const uint32_t x = std::bit_cast<uint32_t>(end.x), y = std::bit_cast<uint32_t>(end.y);
        if (std::getenv("KELD_PRINT_SWEEP_GOLDEN")) std::printf("    {0x%08xu, 0x%08xu},  // %.9g %.9g\n", x, y, end.x, end.y);
        EXPECT_EQ(x, kGolden[i][0]) << "path " << i << " x " << end.x;
        EXPECT_EQ(y, kGolden[i][1]) << "path " << i << " y " << end.y;
    }
}

// Many sweeps of every length and radius through a field of scattered walls,
// long ones parallel or nearly parallel to walls among them: the results,
// folded into one checksum, are recorded.
TEST(CircleSweep, GoldenChecksumOverAScatteredField) {
    uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);  // [0, 1)
    };
    BoundingGeometry2D g;
    for (int i = 0; i < 300; ++i) {
        const float x = next() * 80 - 40, y = next() * 80 - 40;
        if (i % 5 == 0) {
            g.addSegment(x, y, x + next() * 12 - 6, y, 0);  // axis-parallel walls
        } else {
            // Drawn one at a time: the order of a call's arguments is the compiler's.
            const float dx = next() * 8 - 4;
            const float dy = next() * 8 - 4;
            g.addSegment(x, y, x + dx, y + dy, int16_t(i % 3));
        }
    }
    uint64_t checksum = 1469598103934665603ull;
    const auto fold = [&](float v) {
        checksum = (checksum ^ std::bit_cast<uint32_t>(v)) * 1099511628211ull;
    };
    int stopped = 0;
    for (int i = 0; i < 3000; ++i) {
        const float sx = next() * 90 - 45, sy = next() * 90 - 45;
        const float reach = i % 4 == 0 ? 40.0f : (i % 4 == 1 ? 4.0f : 0.5f);
        float tx = sx + (next() * 2 - 1) * reach, ty = sy + (next() * 2 - 1) * reach;
        if (i % 7 == 0) ty = sy + (next() - 0.5f) * 0.01f;  // grazing along the axis-parallel walls
        const float radius = 0.2f + next() * 1.8f;
        const Vector2 end = g.sweepCircle(i % 3 != 0, sx, sy, tx, ty, radius);
        fold(end.x);
        fold(end.y);
        if (end.x != tx || end.y != ty) ++stopped;
    }
    // The field must stop a fair share of the sweeps for the checksum to mean much.
    EXPECT_GT(stopped, 600);
    if (std::getenv("KELD_PRINT_SWEEP_GOLDEN")) std::printf("checksum 0x%016llxull, %d stopped\n", (unsigned long long)checksum, stopped);
    EXPECT_EQ(checksum, 0x38ec751719c83aacull);
}

}  // namespace
}  // namespace keld
