#pragma once
// The Metal renderable: it holds no Metal object of its own. Applying a
// state builds the pipeline when it is not ready and sets the pipeline,
// culling, depth-stencil state, stencil reference, depth range and scissor
// on the current framebuffer's encoder through its cached setters; the draws
// bind the shared uniform blocks and the shader's uniforms first. A pipeline
// that is not ready (failed, unsupported by the target, unbuilt) skips the
// draws, logged once per pipeline: the encoder's previous pipeline must not
// draw them. In the shadow map's cascade modes an indexed draw is issued for
// four instances per instance, or once per cascade tile.

#include "engine/graphics/objects/KdRenderableObject.h"

namespace keld {

class KdFramebuffer_Mtl;
class KdShaderPipeline_Mtl;

// The Metal primitive of a primitive code (the OpenGL numbering), and the
// index type of an index format (5 32-bit, else 16-bit).
uint32_t metalPrimitiveType(int mode);
uint32_t metalIndexType(int indexFormat);

class KdRenderableObject_Mtl : public KdRenderableObject {
public:
    void applyState(const RenderStateRecord& state, KdShaderPipeline* pipeline) override;
    void bindVertexBuffer(int attributeIndex, const PipelineAttribute& attribute, KdBuffer* buffer,
                          uint32_t byteOffset) override;
    void drawArrays(int mode, uint32_t count, uint32_t instances) override;
    void drawIndexed(int mode, int indexFormat, uint32_t count, KdIndexBuffer* indexBuffer,
                     uint64_t firstIndexByteOffset, uint32_t instances) override;
    // The nine shared uniform blocks, then the driver's per-draw uniforms.
    void bindUniforms();

    KdShaderPipeline_Mtl* appliedPipeline() const { return pipeline_; }

private:
    KdShaderPipeline_Mtl* pipeline_ = nullptr;
    bool ready_ = false;
};

}  // namespace keld
