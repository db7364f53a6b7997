#include "engine/graphics/metal/objects/KdRenderableObject_Mtl.h"

#include "engine/graphics/metal/objects/KdShaderPipeline_Mtl.h"

namespace keld {

void KdRenderableObject_Mtl::applyState(const RenderStateRecord&, KdShaderPipeline* pipeline) {
    pipeline_ = static_cast<KdShaderPipeline_Mtl*>(pipeline);
}

}  // namespace keld
