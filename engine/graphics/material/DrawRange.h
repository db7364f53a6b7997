#pragma once
// What a render record draws: an index range of an index buffer (or a vertex
// count without one), the primitive mode, and the instance count. A plain
// record embedded in a render record through an owning pointer.

#include <cstdint>

#include "engine/graphics/objects/KdRenderableObject.h"

namespace keld {

class KdIndexBuffer;

struct DrawRange {
    // None: a non-indexed draw.
    KdIndexBuffer* indexBuffer = nullptr;
    // Byte offset of the first index.
    uint64_t firstIndex = 0;
    // 1 lines, 3 line strip, 4 triangles, 5 triangle strip.
    uint16_t primitiveMode = kPrimitiveTriangles;
    // 3: 16-bit indices.
    uint16_t indexFormat = kIndexFormat16;
    // Indices (indexed) or vertices (non-indexed).
    uint32_t count = 0;
    // Triangles, or strip elements.
    uint32_t elementCount = 0;
    uint32_t instanceCount = 1;

    DrawRange() = default;

    // `vertexCount` vertices in `mode`, no index buffer.
    void initArrays(uint16_t mode, uint32_t vertexCount);
    // A triangle list: 3 indices per triangle.
    void initTriangles(KdIndexBuffer* buffer, uint64_t first, uint32_t triangles, uint16_t format = kIndexFormat16);
    // A triangle strip of `indexCount` indices making `elements` triangles.
    void initTriangleStrip(KdIndexBuffer* buffer, uint64_t first, uint32_t indexCount, uint32_t elements,
                           uint16_t format = kIndexFormat16);
    void setIndexBuffer(KdIndexBuffer* buffer, uint64_t first);
};

}  // namespace keld
