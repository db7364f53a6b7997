// Shadow volume builds from random meshes, indices, adjacency and lights
// into maps with guard bytes after them: nothing is read or written out of
// bounds, the limits hold, and the counts match what was written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/graphics/passes/ShadowVolumeBuilder.h"
#include "fuzz/ByteReader.h"
#include "fuzz/FuzzTarget.h"

using keld::ShadowVolumeBuilder;
using keld::ShadowVolumeLight;
using keld::ShadowVolumeLimits;
using keld::ShadowVolumeMesh;

namespace {

constexpr float kUnwritten = -12345.0f;
constexpr uint16_t kUnwrittenIndex = 0xFEED;
constexpr size_t kShadowVolumeGuard = 64;

}  // namespace

KELD_FUZZ_TARGET(shadow_volume_build)(const uint8_t* data, size_t size) {
    keld::fuzz::ByteReader in{data, size};
    // Small maps most of the time so the limits are reached.
    const uint32_t vertexBytes = in.take<uint8_t>() & 1 ? ShadowVolumeLimits::kVertexMapBytes
                                                         : uint32_t(in.take<uint16_t>()) % 4096;
    const uint32_t indexBytes = in.take<uint8_t>() & 1 ? ShadowVolumeLimits::kIndexMapBytes
                                                        : uint32_t(in.take<uint16_t>()) % 4096;
    std::vector<float> vertices(vertexBytes / 4 + kShadowVolumeGuard, kUnwritten);
    std::vector<uint16_t> indices(indexBytes / 2 + kShadowVolumeGuard, kUnwrittenIndex);
    ShadowVolumeBuilder builder;
    builder.begin(vertices.data(), vertexBytes, indices.data(), indexBytes);

    const int casters = 1 + in.take<uint8_t>() % 4;
    for (int c = 0; c < casters && in.more(); ++c) {
        ShadowVolumeLight light;
        light.kind = in.take<uint8_t>() % 4;
        for (float& v : light.vector) v = float(in.take<int8_t>()) * 0.25f;
        const int32_t vertexCount = in.take<uint8_t>() % 64;
        const int32_t triangleCount = in.take<uint8_t>() % 64;
        // Exact-size arrays: a read past the counts is caught by the sanitizer.
        std::vector<float> positions(size_t(vertexCount) * 3);
        for (float& p : positions) p = float(in.take<int8_t>()) * 0.125f;
        std::vector<uint16_t> meshIndices(size_t(triangleCount) * 3);
        for (uint16_t& i : meshIndices) i = in.take<uint8_t>() < 240 ? uint16_t(in.take<uint8_t>() % 64) : in.take<uint16_t>();
        std::vector<int32_t> adjacency(size_t(triangleCount) * 3);
        for (int32_t& a : adjacency) a = int32_t(in.take<int8_t>());
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int k = 12; k < 15; ++k) matrix[k] = float(in.take<int8_t>());

        ShadowVolumeMesh mesh;
        mesh.positions = positions.empty() ? nullptr : positions.data();
        mesh.vertexCount = vertexCount;
        mesh.indices = meshIndices.empty() ? nullptr : meshIndices.data();
        mesh.triangleCount = triangleCount;
        mesh.adjacency = in.take<uint8_t>() & 1 || adjacency.empty() ? nullptr : adjacency.data();
        mesh.worldMatrix = matrix;
        builder.addCaster(mesh, light);
    }

    const int32_t v = builder.vertexCount();
    const int32_t t = builder.triangleCount();
    if (v < 0 || t < 0 || v > ShadowVolumeLimits::kMaxVertices || t > ShadowVolumeLimits::kMaxTriangles) abort();
    if (uint32_t(v) * ShadowVolumeLimits::kVertexBytes > vertexBytes) abort();
    if (uint32_t(t) * ShadowVolumeLimits::kTriangleBytes > indexBytes) abort();
    // Counts match what was written: every counted vertex has w 0 or 1,
    // every counted index names one of them; a caster left out may leave
    // bytes inside the map but none past it.
    for (int32_t i = 0; i < v; ++i) {
        const float w = vertices[size_t(i) * 4 + 3];
        if (w != 0.0f && w != 1.0f) abort();
    }
    for (size_t i = vertexBytes / 4; i < vertices.size(); ++i) {
        if (vertices[i] != kUnwritten) abort();
    }
    for (int32_t i = 0; i < t * 3; ++i) {
        if (indices[size_t(i)] >= v) abort();
    }
    for (size_t i = indexBytes / 2; i < indices.size(); ++i) {
        if (indices[i] != kUnwrittenIndex) abort();
    }
    return 0;
}
