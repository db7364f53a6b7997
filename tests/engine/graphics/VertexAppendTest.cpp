// CPU batching into the frame's streams: positions into world space, normals
// packed, colours tinted or filled, missing streams, and rebased indices.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/queues/VertexAppend.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

int8_t component(uint32_t packed, int i) { return int8_t((packed >> (8 * i)) & 0xFF); }

TEST(VertexAppend, NormalsPackAsSignedBytes) {
    const uint32_t up = packNormal(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(component(up, 0), 0);
    EXPECT_EQ(component(up, 1), 127);
    EXPECT_EQ(component(up, 2), 0);
    EXPECT_EQ(component(packNormal(-1.0f, 0.5f, 2.0f), 0), -128);
    EXPECT_EQ(component(packNormal(-1.0f, 0.5f, 2.0f), 1), 63);
    EXPECT_EQ(component(packNormal(-1.0f, 0.5f, 2.0f), 2), 127);  // held in range
}

TEST(VertexAppend, PositionsMoveToWorldSpaceAndMissingStreamsAreFilled) {
    TestGeometry geometry;
    geometry.positions = {1, 2, 3, -1, 0, 0};
    // Translate by (10, 20, 30) and turn 90 degrees about z: x -> y, y -> -x.
    const float world[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    std::vector<uint8_t> positions(24), normals(8), colors(8), uvs(16, 0xEE);
    VertexStream streams[4] = {
        {kStreamPosition, 12, positions.data()},
        {kStreamNormal, 4, normals.data()},
        {kStreamColor, 4, colors.data()},
        {5, 8, uvs.data()},
    };
    VertexAppendContext context;
    context.worldMatrix = world;
    context.materialColor = 0x11223344u;
    EXPECT_EQ(appendVertices(geometry, streams, 4, context), 2u);
    float p[6];
    std::memcpy(p, positions.data(), sizeof p);
    EXPECT_FLOAT_EQ(p[0], 8.0f);
    EXPECT_FLOAT_EQ(p[1], 21.0f);
    EXPECT_FLOAT_EQ(p[2], 33.0f);
    EXPECT_FLOAT_EQ(p[3], 10.0f);
    EXPECT_FLOAT_EQ(p[4], 19.0f);
    // No normals: (0, 1, 0) turned with the matrix, i.e. (-1, 0, 0).
    uint32_t n;
    std::memcpy(&n, normals.data() + 4, 4);
    EXPECT_EQ(component(n, 0), -128);
    EXPECT_EQ(component(n, 1), 0);
    // No colours: the material colour, red first.
    EXPECT_EQ(colors, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44}));
    // No uv: zeros.
    EXPECT_EQ(uvs, std::vector<uint8_t>(16, 0));
    // The cursors moved by what was written.
    EXPECT_EQ(streams[0].cursor, positions.data() + 24);
    EXPECT_EQ(streams[3].cursor, uvs.data() + 16);
}

TEST(VertexAppend, ColoursAreTintedAndWorldSpacePositionsCopied) {
    TestGeometry geometry;
    geometry.positions = {1, 2, 3};
    geometry.normals = {0, 0, 1};
    geometry.colors = {200, 100, 255, 128};
    const float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 5, 5, 1};
    std::vector<uint8_t> positions(12), normals(4), colors(4);
    VertexStream streams[3] = {{kStreamPosition, 12, positions.data()},
                               {kStreamNormal, 4, normals.data()},
                               {kStreamColor, 4, colors.data()}};
    VertexAppendContext context;
    context.worldMatrix = world;
    context.worldSpace = true;
    context.tinted = true;
    context.tint[0] = 128;
    context.tint[1] = 255;
    context.tint[2] = 0;
    context.tint[3] = 255;
    appendVertices(geometry, streams, 3, context);
    float p[3];
    std::memcpy(p, positions.data(), sizeof p);
    EXPECT_EQ(p[0], 1.0f);  // already in world space
    EXPECT_EQ(p[2], 3.0f);
    // (byte * tint) >> 8.
    EXPECT_EQ(colors, (std::vector<uint8_t>{100, 99, 0, 127}));
    uint32_t n;
    std::memcpy(&n, normals.data(), 4);
    EXPECT_EQ(component(n, 2), 127);
    // Without the tint flag the colours are copied as they are.
    context.tinted = false;
    streams[2].cursor = colors.data();
    appendVertices(geometry, streams + 2, 1, context);
    EXPECT_EQ(colors, geometry.colors);
}

TEST(VertexAppend, IndicesAreRebasedAndFlippedPerTriangle) {
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    uint16_t out[12] = {};
    VertexBatch batch;
    batch.indexCursor = reinterpret_cast<uint8_t*>(out);
    batch.vertexBase = 100;
    appendIndices(batch, indices, 2, false);
    appendIndices(batch, indices, 2, true);
    const uint16_t expected[12] = {100, 101, 102, 102, 101, 103, 102, 101, 100, 103, 101, 102};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(batch.indexCursor, reinterpret_cast<uint8_t*>(out + 12));
}

}  // namespace
}  // namespace keld::testing
