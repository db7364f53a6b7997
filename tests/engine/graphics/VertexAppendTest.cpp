// CPU batching into the frame's streams: positions into world space, normals
// packed, colours tinted or filled, missing streams, and rebased indices.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace keld::testing {
namespace {

// What the general writer makes of a quad's corners, texture rectangle and
// material colour: the packed writer must make the same.
struct QuadCase {
    const char* name;
    float matrix[16];
    float width, height;
    float left, top, right, bottom;
    uint32_t color;
};

TEST(VertexAppend, PackedQuadsWriteWhatTheGeneralWriterWritesFromTheirCorners) {
    const std::vector<QuadCase> cases = {
        {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 4, 2, 0, 1, 1, 0, 0xFFFFFFFFu},
        {"moved_scaled", {3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 12.5f, -7, 0.25f, 1}, 16, 9, 0.25f, 0.5f, 0.5f,
         0.25f, 0x80402010u},
        {"turned_mirrored", {0, -1, 0, 0, -2, 0, 0, 0, 0, 0, -1, 0, 100, 50, 3, 1}, 7, 3, 0.1f, 0.9f, 0.7f, 0.3f,
         0x01020304u},
        {"tilted_out_of_plane", {0.8f, 0, 0.6f, 0, 0, 1, 0, 0, -0.6f, 0, 0.8f, 0, 1, 2, 3, 1}, 5, 5, 0, 2, 3, 0,
         0xFF00FF00u},
    };
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestGeometry geometry;
        geometry.positions = {0, c.height, 0, 0, 0, 0, c.width, c.height, 0, c.width, 0, 0};
        geometry.uvs = {c.left, c.top, c.left, c.bottom, c.right, c.top, c.right, c.bottom};
        // Two quads in a row after one already in the batch: each vertex
        // stream and the indices continue where the batch stands.
        std::vector<uint8_t> want(3 * 4 * 24), got(3 * 4 * 24);
        std::vector<uint8_t> wantIndices(3 * 12), gotIndices(3 * 12);
        auto streamsOver = [](std::vector<uint8_t>& bytes, VertexStream* streams) {
            streams[0] = {kStreamPosition, 12, bytes.data()};
            streams[1] = {kStreamDiffuseUv, 8, bytes.data() + 12 * 12};
            streams[2] = {kStreamColor, 4, bytes.data() + 12 * 20};
        };
        VertexStream general[3], packed[3];
        streamsOver(want, general);
        streamsOver(got, packed);
        for (VertexStream* s : {general, packed}) {
            for (int i = 0; i < 3; ++i) s[i].cursor += 4 * s[i].bytesPerVertex;
        }
        VertexBatch generalBatch{wantIndices.data() + 12, 4}, packedBatch{gotIndices.data() + 12, 4};
        VertexAppendContext context;
        context.worldMatrix = c.matrix;
        context.materialColor = c.color;
        for (int q = 0; q < 2; ++q) {
            appendIndices(generalBatch, kSpriteQuadIndices, 2, false);
            generalBatch.vertexBase += appendVertices(geometry, general, 3, context);
        }
        SpriteQuad quad;
        for (int k = 0; k < 3; ++k) {
            quad.axisX[k] = c.matrix[k];
            quad.axisY[k] = c.matrix[4 + k];
            quad.origin[k] = c.matrix[12 + k];
        }
        quad.width = c.width;
        quad.height = c.height;
        quad.left = c.left;
        quad.top = c.top;
        quad.right = c.right;
        quad.bottom = c.bottom;
        quad.color = c.color;
        const SpriteQuad quads[2] = {quad, quad};
        ASSERT_TRUE(spriteQuadStreams(packed, 3));
        appendSpriteQuads(quads, 2, packed, 3, packedBatch);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(packed[i].cursor - got.data(), general[i].cursor - want.data()) << "stream " << i;
        EXPECT_EQ(packedBatch.indexCursor - gotIndices.data(), generalBatch.indexCursor - wantIndices.data());
        EXPECT_EQ(packedBatch.vertexBase, generalBatch.vertexBase);
        EXPECT_EQ(gotIndices, wantIndices);
        // Positions and texture coordinates as numbers (a zero's sign may
        // differ: the general writer adds the zero z column), colours as bytes.
        for (size_t f = 0; f < 20 * 3; ++f) {
            float a, b;
            std::memcpy(&a, want.data() + f * 4, 4);
            std::memcpy(&b, got.data() + f * 4, 4);
            EXPECT_EQ(a, b) << "float " << f;
        }
        EXPECT_TRUE(std::equal(want.begin() + 12 * 20, want.end(), got.begin() + 12 * 20));
    }
}

TEST(VertexAppend, PackedQuadsTakeOnlyPositionsColoursAndDiffuseCoordinates) {
    struct StreamCase {
        VertexStream stream;
        bool covered;
    };
    const StreamCase cases[] = {
        {{kStreamPosition, 12, nullptr}, true},  {{kStreamColor, 4, nullptr}, true},
        {{kStreamDiffuseUv, 8, nullptr}, true},  {{kStreamNormal, 4, nullptr}, false},
        {{kStreamTangent, 4, nullptr}, false},   {{kStreamBinormal, 4, nullptr}, false},
        {{kStreamDiffuseUv, 4, nullptr}, false}, {{kStreamPosition, 8, nullptr}, false},
        {{6, 8, nullptr}, false},
    };
    for (const StreamCase& c : cases) {
        const VertexStream streams[2] = {{kStreamPosition, 12, nullptr}, c.stream};
        EXPECT_EQ(spriteQuadStreams(streams, 2), c.covered) << "stream " << c.stream.id << " of "
                                                            << int(c.stream.bytesPerVertex) << " bytes";
    }
}

}  // namespace
}  // namespace keld::testing
