// Shadow volume building: facing marks, silhouette edges and extrusion,
// written with a bound check before every store.

#include "engine/graphics/passes/ShadowVolumeBuilder.h"

#include <algorithm>
#include <cstddef>

namespace keld {

namespace {

void transform(const float* m, const float* p, float* out) {
    if (!m) {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        return;
    }
    for (int row = 0; row < 3; ++row) {
        out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    }
}

}  // namespace

void ShadowVolumeBuilder::begin(void* vertexMap, uint32_t vertexMapBytes, void* indexMap, uint32_t indexMapBytes) {
    vertexOut_ = static_cast<float*>(vertexMap);
    indexOut_ = static_cast<uint16_t*>(indexMap);
    vertexRoom_ = vertexMap ? int32_t(std::min<uint32_t>(vertexMapBytes / ShadowVolumeLimits::kVertexBytes,
                                                         uint32_t(ShadowVolumeLimits::kMaxVertices)))
                            : 0;
    triangleRoom_ = indexMap ? int32_t(std::min<uint32_t>(indexMapBytes / ShadowVolumeLimits::kTriangleBytes,
                                                          uint32_t(ShadowVolumeLimits::kMaxTriangles)))
                             : 0;
    vertices_ = 0;
    triangles_ = 0;
    sideEdges_ = 0;
    dropped_ = 0;
}

bool ShadowVolumeBuilder::addCaster(const ShadowVolumeMesh& mesh, const ShadowVolumeLight& light) {
    const int32_t vertexCount = mesh.positions && mesh.positionStride >= 3 ? std::max(mesh.vertexCount, 0) : 0;
    const int32_t triangleCount = mesh.indices ? std::max(mesh.triangleCount, 0) : 0;
    if (vertexCount == 0 || triangleCount == 0) return true;

    // Scratch only grows, so a steady scene allocates nothing.
    if (outputIndex_.size() < size_t(vertexCount) * 2) outputIndex_.resize(size_t(vertexCount) * 2);
    if (world_.size() < size_t(vertexCount) * 3) world_.resize(size_t(vertexCount) * 3);
    if (stamp_.size() < size_t(triangleCount)) stamp_.resize(size_t(triangleCount), 0);
    if (++currentStamp_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        currentStamp_ = 1;
    }
    for (int32_t v = 0; v < vertexCount; ++v) {
        transform(mesh.worldMatrix, mesh.positions + size_t(v) * size_t(mesh.positionStride), &world_[size_t(v) * 3]);
    }
    std::fill(outputIndex_.begin(), outputIndex_.begin() + std::ptrdiff_t(vertexCount) * 2, -1);

    const bool directional = light.directional();
    const float* L = light.vector;
    int32_t facing = 0;
    for (int32_t t = 0; t < triangleCount; ++t) {
        const uint16_t* tri = mesh.indices + size_t(t) * 3;
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount) continue;
        const float* a = &world_[size_t(tri[0]) * 3];
        const float* b = &world_[size_t(tri[1]) * 3];
        const float* c = &world_[size_t(tri[2]) * 3];
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        float d;
        if (directional) {
            d = L[0] * n[0] + L[1] * n[1] + L[2] * n[2];
        } else {
            d = (a[0] - L[0]) * n[0] + (a[1] - L[1]) * n[1] + (a[2] - L[2]) * n[2];
        }
        if (d > 0.0f) {
            stamp_[size_t(t)] = currentStamp_;
            ++facing;
        }
    }
    if (facing == 0) return true;

    const int32_t startVertices = vertices_;
    const int32_t startTriangles = triangles_;
    const int32_t startEdges = sideEdges_;
    auto leaveOut = [&]() {
        vertices_ = startVertices;
        triangles_ = startTriangles;
        sideEdges_ = startEdges;
        ++dropped_;
        return false;
    };
    auto emitVertex = [&](const float* p, float w) -> int32_t {
        if (vertices_ >= vertexRoom_) return -1;
        float* out = vertexOut_ + size_t(vertices_) * 4;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        out[3] = w;
        return vertices_++;
    };
    auto emitTriangle = [&](int32_t i0, int32_t i1, int32_t i2) {
        if (triangles_ >= triangleRoom_) return false;
        uint16_t* out = indexOut_ + size_t(triangles_) * 3;
        out[0] = uint16_t(i0);
        out[1] = uint16_t(i1);
        out[2] = uint16_t(i2);
        ++triangles_;
        return true;
    };
    // The side's far end of a caster vertex: away from a positional light.
    auto extruded = [&](int32_t v) -> int32_t {
        int32_t& slot = outputIndex_[size_t(vertexCount) + size_t(v)];
        if (slot < 0) {
            const float* p = &world_[size_t(v) * 3];
            const float away[3] = {p[0] - L[0], p[1] - L[1], p[2] - L[2]};
            slot = emitVertex(away, 0.0f);
        }
        return slot;
    };

    // The single point at infinity every directional side meets.
    int32_t infinity = -1;
    if (directional && (infinity = emitVertex(L, 0.0f)) < 0) return leaveOut();
    for (int32_t t = 0; t < triangleCount; ++t) {
        if (stamp_[size_t(t)] != currentStamp_) continue;
        const uint16_t* tri = mesh.indices + size_t(t) * 3;
        int32_t out[3];
        for (int corner = 0; corner < 3; ++corner) {
            int32_t& slot = outputIndex_[tri[corner]];
            if (slot < 0 && (slot = emitVertex(&world_[size_t(tri[corner]) * 3], 1.0f)) < 0) return leaveOut();
            out[corner] = slot;
        }
        // Near cap: the triangle turned to face the light, out of the volume.
        if (!emitTriangle(out[0], out[2], out[1])) return leaveOut();
        if (!directional) {
            // Far cap at infinity; a directional volume closes in its point.
            const int32_t far0 = extruded(tri[0]);
            const int32_t far1 = extruded(tri[1]);
            const int32_t far2 = extruded(tri[2]);
            if (far0 < 0 || far1 < 0 || far2 < 0 || !emitTriangle(far0, far1, far2)) return leaveOut();
        }
        for (int edge = 0; edge < 3; ++edge) {
            const int32_t neighbour = mesh.adjacency ? mesh.adjacency[size_t(t) * 3 + size_t(edge)] : -1;
            if (neighbour >= 0 && neighbour < triangleCount && stamp_[size_t(neighbour)] == currentStamp_) continue;
            const uint16_t va = tri[edge];
            const uint16_t vb = tri[(edge + 1) % 3];
            const int32_t a = out[edge];
            const int32_t b = out[(edge + 1) % 3];
            if (directional) {
                if (!emitTriangle(a, b, infinity)) return leaveOut();
            } else {
                const int32_t farA = extruded(va);
                const int32_t farB = extruded(vb);
                if (!emitTriangle(a, b, farB) || !emitTriangle(a, farB, farA)) return leaveOut();
            }
            ++sideEdges_;
        }
    }
    return true;
}

}  // namespace keld
