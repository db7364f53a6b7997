#pragma once
// The process-wide meshes of the deferred light volumes, in one 16-bit index
// buffer and one vertex buffer of float x, y, z: a sphere (point lights), a
// cone (spot lights), a 3 x 3 screen grid with its texture coordinates, and
// the indices of a cascade's end quads and closed box (whose vertices live in
// each light's cascade volume buffer). Two renderables draw them, one for
// point and one for spot volumes. Made when graphics are ready and again
// after the GPU resources were restored while any light exists, else by the
// first deferred light draw (only what is absent); released (once) when the
// GPU resources or all resources go.

#include <cstdint>

#include "engine/core/object/Reference.h"

namespace keld {

class IGraphics;
class KdBuffer;
class KdIndexBuffer;
class KdRenderableObject;

struct LightVolumeMeshes {
    static constexpr uint32_t kIndexBytes = 1476;
    static constexpr uint32_t kVertexBytes = 1548;
    static constexpr int kIndexCount = int(kIndexBytes / 2);
    static constexpr int kVertexFloats = int(kVertexBytes / 4);

    // Byte offsets of each mesh's indices and vertices.
    static constexpr uint32_t kSphereIndices = 0, kSphereIndexCount = 540, kSphereVertices = 0;
    static constexpr uint32_t kConeIndices = 1080, kConeIndexCount = 120, kConeVertices = 1104;
    static constexpr uint32_t kGridIndices = 1320, kGridIndexCount = 24, kGridVertices = 1368;
    static constexpr uint32_t kGridTextureCoords = 1476;
    static constexpr uint32_t kBoxIndices = 1368;
    static constexpr int kSphereVertexCount = 92;
    static constexpr int kConeVertexCount = 22;
    // 1 / cos 18 degrees: the polygons enclose the unit sphere and circle.
    static constexpr float kRadius = 1.0514622f;

    // The index and vertex data (each mesh's indices start at its own
    // first vertex).
    static void build(uint16_t indices[kIndexCount], float vertices[kVertexFloats]);

    // The shared meshes; each member null while absent.
    static LightVolumeMeshes& shared();
    // Creates whatever is absent through the graphics factory.
    void create();
    // All four objects exist and belong to the running renderer.
    bool ready();
    // Queues each present object for the renderer's deferred release and
    // forgets it; nothing twice.
    void release();

    KdIndexBuffer* indexBuffer = nullptr;
    KdBuffer* vertexBuffer = nullptr;
    KdRenderableObject* pointRenderable = nullptr;
    KdRenderableObject* spotRenderable = nullptr;

private:
    // Objects made under a renderer that has since shut down are not ours to
    // use or release any more: forgotten.
    void forgetStale();
    TypedReference<IGraphics> renderer_;
};

}  // namespace keld
