#pragma once
// One mesh's volumetric shadow caster: the renderer's caster record (link,
// shadow positions, owner model) followed by what the pass builds the
// mesh's shadow volume from. Made zero-filled, one per mesh, by the model.

#include <cstdint>

#include "engine/graphics/renderer/ShadowCasterRecord.h"

namespace keld {

class KdIndexBuffer;

struct ShadowCasterJob : ShadowCasterRecord {
    int32_t triangleCount = 0;
    // The shadow index buffer with its processor copy of the indices.
    KdIndexBuffer* indexData = nullptr;
    // 3 signed bytes per triangle for each vertex-animation key.
    const int8_t* faceNormals = nullptr;
    // 3 neighbours per triangle, -1 for an open edge.
    const int32_t* adjacency = nullptr;
    // -1 for a skeletal model, else the model's frame; written at every hand-over.
    float frame = 0.0f;
    // Culled this frame and its sphere outside the view.
    uint8_t outsideView = 0;
};

}  // namespace keld
