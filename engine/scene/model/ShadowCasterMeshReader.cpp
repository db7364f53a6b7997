// Hands the volumetric shadows pass the meshes of the models' caster jobs:
// the pass stands below the scene and sees only the caster records.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/passes/RenderPassVolumetricShadows.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/model/ShadowCasterJob.h"

namespace keld {

namespace {

bool readCasterMesh(const ShadowCasterRecord& record, ShadowVolumeMesh& mesh, std::vector<uint8_t>& scratch) {
    // Only a model's own jobs carry a mesh; other records (and jobs the
    // model no longer holds) give nothing.
    auto* model = dynamic_cast<Model*>(record.owner);
    if (!model) return false;
    const ShadowCasterJob* job = nullptr;
    for (const ShadowCasterJob* candidate : model->casterJobs) {
        if (static_cast<const ShadowCasterRecord*>(candidate) == &record) job = candidate;
    }
    if (!job || !job->vertexData || !job->indexData || !job->indexData->data()) return false;
    const VertexAttributeArray& positions = *job->vertexData;
    if (positions.componentType() != kComponentFloat || positions.componentCount() < 3 || positions.elementSize < 12 ||
        positions.elementSize % 4 != 0) {
        return false;
    }
    const uint8_t* data = positions.frameDataInto(scratch, job->frame);
    if (!data) return false;
    mesh.positions = reinterpret_cast<const float*>(data);
    mesh.positionStride = int32_t(positions.elementSize / 4);
    mesh.vertexCount = positions.count;
    mesh.indices = static_cast<const uint16_t*>(job->indexData->data());
    // Never more triangles than the index copy holds.
    mesh.triangleCount = std::min<int32_t>(job->triangleCount, int32_t(job->indexData->dataLength() / 6));
    mesh.adjacency = job->adjacency;
    mesh.worldMatrix = model->worldMatrix();
    return true;
}

[[maybe_unused]] const bool installed = (RenderPassVolumetricShadows::setCasterMeshReader(&readCasterMesh), true);

}  // namespace

}  // namespace keld
