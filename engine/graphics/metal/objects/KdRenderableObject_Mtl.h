#pragma once
// The Metal renderable: it holds no Metal object of its own; the pipeline
// it applied last gives the draws their shader and buffer indices. Its
// state and draws reach the current framebuffer's encoder, which comes with
// the command side: until then they do nothing.

#include "engine/graphics/objects/KdRenderableObject.h"

namespace keld {

class KdShaderPipeline_Mtl;

class KdRenderableObject_Mtl : public KdRenderableObject {
public:
    void applyState(const RenderStateRecord& state, KdShaderPipeline* pipeline) override;
    void bindVertexBuffer(int attributeIndex, const PipelineAttribute& attribute, KdBuffer* buffer,
                          uint32_t byteOffset) override {}
    void drawArrays(int mode, uint32_t count, uint32_t instances) override {}
    void drawIndexed(int mode, int indexFormat, uint32_t count, KdIndexBuffer* indexBuffer,
                     uint64_t firstIndexByteOffset, uint32_t instances) override {}

    KdShaderPipeline_Mtl* appliedPipeline() const { return pipeline_; }

private:
    KdShaderPipeline_Mtl* pipeline_ = nullptr;
};

}  // namespace keld
