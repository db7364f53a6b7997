#include "engine/graphics/material/DrawRange.h"

namespace keld {

void DrawRange::initArrays(uint16_t mode, uint32_t vertexCount) {
    indexBuffer = nullptr;
    firstIndex = 0;
    primitiveMode = mode;
    indexFormat = kIndexFormat16;
    count = vertexCount;
    elementCount = 0;
}

void DrawRange::initTriangles(KdIndexBuffer* buffer, uint64_t first, uint32_t triangles, uint16_t format) {
    indexBuffer = buffer;
    firstIndex = first;
    primitiveMode = kPrimitiveTriangles;
    indexFormat = format;
    count = 3 * triangles;
    elementCount = triangles;
}

void DrawRange::initTriangleStrip(KdIndexBuffer* buffer, uint64_t first, uint32_t indexCount, uint32_t elements,
                                  uint16_t format) {
    indexBuffer = buffer;
    firstIndex = first;
    primitiveMode = kPrimitiveTriangleStrip;
    indexFormat = format;
    count = indexCount;
    elementCount = elements;
}

void DrawRange::setIndexBuffer(KdIndexBuffer* buffer, uint64_t first) {
    indexBuffer = buffer;
    firstIndex = first;
}

}  // namespace keld
