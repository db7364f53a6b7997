// Hands the volumetric shadows pass the meshes of the scene's caster
// records: a model's per-mesh jobs and a primitive's one record. The pass
// stands below the scene and sees only the caster records.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/passes/RenderPassVolumetricShadows.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/model/ShadowCasterJob.h"
#include "engine/scene/primitive/Primitive.h"

namespace keld {

namespace {

template <typename T>
float componentAt(const uint8_t* element, int k) {
    T value;
    std::memcpy(&value, element + sizeof(T) * size_t(k), sizeof(T));
    return float(value);
}

// The frame's positions as x, y, z floats. Float arrays are read in place;
// quantised ones (models keep 16-bit positions that their world matrix
// scales) are widened into `scratch` after the frame's own bytes.
bool readPositions(const VertexAttributeArray& positions, float frame, std::vector<uint8_t>& scratch,
                   ShadowVolumeMesh& mesh) {
    const uint8_t type = positions.componentType();
    static constexpr uint8_t kSizes[] = {1, 1, 2, 2, 4, 4, 4};
    if (type > kComponentFloat || positions.componentCount() < 3 || positions.count <= 0) return false;
    if (positions.elementSize < 3 * kSizes[type]) return false;
    const size_t raw = (positions.blockBytes() + 3) & ~size_t(3);
    const bool widen = type != kComponentFloat || positions.elementSize % 4 != 0;
    const size_t wanted = raw + (widen ? size_t(positions.count) * 12 : 0);
    if (scratch.size() < wanted) scratch.resize(wanted, 0);
    const uint8_t* data = positions.frameData(frame, scratch.data());
    if (!data) return false;
    mesh.vertexCount = positions.count;
    if (!widen) {
        mesh.positions = reinterpret_cast<const float*>(data);
        mesh.positionStride = int32_t(positions.elementSize / 4);
        return true;
    }
    const bool normalized = (positions.format & kFormatNormalized) != 0;
    // Normalised integers as the GL reads them: signed ones held at -1.
    static constexpr float kScales[] = {1.0f / 127, 1.0f / 255, 1.0f / 32767, 1.0f / 65535,
                                        1.0f / 2147483647.0f, 1.0f / 4294967295.0f, 1.0f};
    float* out = reinterpret_cast<float*>(scratch.data() + raw);
    for (int32_t i = 0; i < positions.count; ++i) {
        const uint8_t* element = data + size_t(i) * positions.elementSize;
        for (int k = 0; k < 3; ++k) {
            float v = 0.0f;
            switch (type) {
                case kComponentByte: v = componentAt<int8_t>(element, k); break;
                case kComponentUnsignedByte: v = componentAt<uint8_t>(element, k); break;
                case kComponentShort: v = componentAt<int16_t>(element, k); break;
                case kComponentUnsignedShort: v = componentAt<uint16_t>(element, k); break;
                case kComponentInt: v = componentAt<int32_t>(element, k); break;
                case kComponentUnsignedInt: v = componentAt<uint32_t>(element, k); break;
                default: v = componentAt<float>(element, k); break;
            }
            if (normalized) v = std::max(v * kScales[type], -1.0f);
            out[size_t(i) * 3 + size_t(k)] = v;
        }
    }
    mesh.positions = out;
    mesh.positionStride = 3;
    return true;
}

bool readModelMesh(Model& model, const ShadowCasterRecord& record, ShadowVolumeMesh& mesh,
                   std::vector<uint8_t>& scratch) {
    // Jobs the model no longer holds give nothing.
    const ShadowCasterJob* job = nullptr;
    for (const ShadowCasterJob* candidate : model.casterJobs) {
        if (static_cast<const ShadowCasterRecord*>(candidate) == &record) job = candidate;
    }
    if (!job || !job->vertexData || !job->indexData || !job->indexData->data()) return false;
    // A skeletal model's job reads frame -1: its volume is the bind pose.
    if (!readPositions(*job->vertexData, job->frame, scratch, mesh)) return false;
    mesh.indices = static_cast<const uint16_t*>(job->indexData->data());
    // Never more triangles than the index copy holds.
    mesh.triangleCount = std::min<int32_t>(job->triangleCount, int32_t(job->indexData->dataLength() / 6));
    mesh.adjacency = job->adjacency;
    mesh.worldMatrix = model.worldMatrix();
    return true;
}

bool readPrimitiveMesh(Primitive& primitive, const ShadowCasterRecord& record, ShadowVolumeMesh& mesh,
                       std::vector<uint8_t>& scratch) {
    if (primitive.shadowVolumeCaster.get() != &record || primitive.triangleCount <= 0) return false;
    if (!readPositions(primitive.positions, 0.0f, scratch, mesh)) return false;
    const size_t corners = size_t(primitive.triangleCount) * 3;
    mesh.indices = primitive.indices.data();
    mesh.triangleCount = int32_t(std::min(corners, primitive.indices.size()) / 3);
    // Adjacency left over from another mesh is no adjacency.
    mesh.adjacency = primitive.adjacency.size() == corners ? primitive.adjacency.data() : nullptr;
    mesh.worldMatrix = primitive.worldMatrix();
    return true;
}

bool readCasterMesh(const ShadowCasterRecord& record, ShadowVolumeMesh& mesh, std::vector<uint8_t>& scratch) {
    if (auto* model = dynamic_cast<Model*>(record.owner)) return readModelMesh(*model, record, mesh, scratch);
    if (auto* primitive = dynamic_cast<Primitive*>(record.owner)) {
        return readPrimitiveMesh(*primitive, record, mesh, scratch);
    }
    return false;
}

[[maybe_unused]] const bool installed = (RenderPassVolumetricShadows::setCasterMeshReader(&readCasterMesh), true);

}  // namespace

}  // namespace keld
