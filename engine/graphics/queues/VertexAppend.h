#pragma once
// CPU batching of drawables into the frame's transient streams: one
// drawable's vertices transformed into world space and written into the
// batch's attribute streams, and its triangle indices rebased onto the
// batch's vertices.

#include <cstdint>

namespace keld {

class VertexSource;

// One attribute stream of a batch: the stream id (attribute source index:
// 0 position, 1 normal, 2 tangent, 3 binormal, 4 colour, ...), the bytes one
// vertex takes in it and its write cursor.
struct VertexStream {
    int id = 0;
    uint8_t bytesPerVertex = 0;
    uint8_t* cursor = nullptr;
};

// The batch's index cursor and the index its next vertex gets.
struct VertexBatch {
    uint8_t* indexCursor = nullptr;
    uint32_t vertexBase = 0;
};

// What the drawable's render record and material contribute.
struct VertexAppendContext {
    // Column-major 4 x 4 world matrix; null is the identity.
    const float* worldMatrix = nullptr;
    // The record is already in world space: positions are copied.
    bool worldSpace = false;
    // The material's tint flag and its four tint bytes (RGBA).
    bool tinted = false;
    uint8_t tint[4] = {255, 255, 255, 255};
    // The material colour, red in the top byte (-1 opaque white).
    uint32_t materialColor = 0xFFFFFFFFu;
    float animationTime = 0.0f;
};

// Writes the geometry's vertices into every stream (positions 12 bytes,
// normals, tangents and binormals 4 packed bytes, colours 4 bytes, others as
// stored; a missing normal becomes (0, 1, 0), a missing colour the material
// colour, any other missing stream zeros), advances the cursors and returns
// the vertex count. The caller moves the batch's vertex base on once the
// drawable's indices are written too.
uint32_t appendVertices(VertexSource& geometry, VertexStream* streams, int streamCount,
                        const VertexAppendContext& context);

// A plain sprite's quad as the batch writes it, 64 bytes: the world matrix's
// x and y axes and origin, the size, the texture rectangle and the material
// colour. Its four vertices are (0, h), (0, 0), (w, h), (w, 0), with the
// texture coordinates (left, top), (left, bottom), (right, top),
// (right, bottom), drawn as the triangles of kSpriteQuadIndices.
struct SpriteQuad {
    float axisX[3];
    float axisY[3];
    float origin[3];
    float width, height;
    float left, top, right, bottom;
    // Red in the top byte, as VertexAppendContext::materialColor.
    uint32_t color;
};
static_assert(sizeof(SpriteQuad) == 64, "one cache line a sprite");

inline constexpr uint16_t kSpriteQuadIndices[6] = {0, 1, 2, 1, 3, 2};

// True when every stream is one appendSpriteQuads writes: positions,
// colours and 8-byte diffuse texture coordinates.
bool spriteQuadStreams(const VertexStream* streams, int streamCount);
// Writes `count` quads in a row into the streams (positions as
// appendVertices makes them from the quad's corners, the colour on every
// vertex) and their indices from the batch's vertex base on; advances the
// cursors and the vertex base.
void appendSpriteQuads(const SpriteQuad* quads, uint32_t count, VertexStream* streams, int streamCount,
                       VertexBatch& batch);

// Copies 3 x triangleCount indices to the batch's index cursor, each plus the
// batch's vertex base; `flip` writes each triangle as (i2, i1, i0). Advances
// the cursor by 2 bytes per index.
void appendIndices(VertexBatch& batch, const uint16_t* indices, uint32_t triangleCount, bool flip);

// A unit vector as four signed bytes: each component (n * 255 - 1) / 2.
uint32_t packNormal(float x, float y, float z);

}  // namespace keld
