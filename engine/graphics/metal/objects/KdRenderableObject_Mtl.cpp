#include "engine/graphics/metal/objects/KdRenderableObject_Mtl.h"

#include <algorithm>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/metal/buffers/KdBuffer_Mtl.h"
#include "engine/graphics/metal/buffers/KdIndexBuffer_Mtl.h"
#include "engine/graphics/metal/driver/GraphicsDriver_Mtl.h"
#include "engine/graphics/metal/objects/KdFramebuffer_Mtl.h"
#include "engine/graphics/metal/objects/KdShaderPipeline_Mtl.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/frame/CameraBlock.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

namespace {

KdFramebuffer_Mtl* currentFramebuffer() { return dynamic_cast<KdFramebuffer_Mtl*>(KdFramebuffer::current()); }

uint64_t pack(int64_t x, int64_t y, int64_t w, int64_t h) {
    return uint64_t(uint16_t(int16_t(x))) | uint64_t(uint16_t(int16_t(y))) << 16 | uint64_t(uint16_t(w)) << 32 |
           uint64_t(uint16_t(h)) << 48;
}

}  // namespace

uint32_t metalPrimitiveType(int mode) {
    switch (mode) {
        case 0: return mtl::kPrimitiveTypePoint;
        case 1: return mtl::kPrimitiveTypeLine;
        case 3: return mtl::kPrimitiveTypeLineStrip;
        case 5: return mtl::kPrimitiveTypeTriangleStrip;
        default: return mtl::kPrimitiveTypeTriangle;
    }
}

uint32_t metalIndexType(int indexFormat) { return indexFormat == 5 ? mtl::kIndexTypeUInt32 : mtl::kIndexTypeUInt16; }

void KdRenderableObject_Mtl::applyState(const RenderStateRecord& state, KdShaderPipeline* pipeline) {
    pipeline_ = static_cast<KdShaderPipeline_Mtl*>(pipeline);
    if (pipeline_ && pipeline_->state() != KdShaderPipeline_Mtl::kReady) pipeline_->build();
    ready_ = pipeline_ && pipeline_->state() == KdShaderPipeline_Mtl::kReady;
    if (!ready_) {
        if (pipeline_ && !pipeline_->skipLogged) {
            pipeline_->skipLogged = true;
            KELD_LOG_ERROR("pipeline %u of shader %s is not ready: its draws are skipped", unsigned(pipeline_->variant),
                           pipeline_->shader ? pipeline_->shader->name.c_str() : "?");
        }
        return;
    }
    KdFramebuffer_Mtl* framebuffer = currentFramebuffer();
    GraphicsDriver_Mtl* driver = GraphicsDriver_Mtl::instance();
    if (!framebuffer || !driver) return;
    framebuffer->setRenderPipelineState(pipeline_->pipelineState());
    const uint64_t w = state.word;
    if (w >> 5 & 1) framebuffer->setCullMode((w >> 6 & 1) ? mtl::kCullModeBack : mtl::kCullModeFront);
    else framebuffer->disableCulling();
    framebuffer->setDepthStencilState(driver->depthStencilCache().find(driver->device(), w));
    framebuffer->setStencilReferenceValue(uint32_t(w >> 32 & 0xFF));
    driver->setDepthRange(0.0f, (w >> 27 & 1) ? 0.99999f : 1.0f);
    const PixelRect full = framebuffer->fullRect();
    if (w >> 7 & 1) {
        driver->setScissor(pack(state.scissorX, int64_t(full.height) - (state.scissorY + state.scissorHeight),
                                state.scissorWidth, state.scissorHeight));
    } else {
        driver->setScissor(pack(0, 0, full.width, full.height));
    }
}

void KdRenderableObject_Mtl::bindVertexBuffer(int attributeIndex, const PipelineAttribute& attribute,
                                              KdBuffer* buffer, uint32_t offset) {
    KdFramebuffer_Mtl* framebuffer = currentFramebuffer();
    if (!framebuffer || !buffer) return;
    uint32_t index = attribute.bufferIndex;
    if (pipeline_ && attributeIndex >= 0 && size_t(attributeIndex) < pipeline_->attributes.size())
        index = pipeline_->attributes[size_t(attributeIndex)].bufferIndex;
    framebuffer->setVertexBuffer(static_cast<KdBuffer_Mtl*>(buffer)->ring.currentBuffer(), offset, index);
}

void KdRenderableObject_Mtl::bindUniforms() {
    KdShader* shader = pipeline_ ? pipeline_->shader : nullptr;
    if (!shader) return;
    if (IGraphics* graphics = graphicsInstance()) {
        for (int slot = 0; slot < kUniformBlockCount; ++slot) {
            const BlockBinding& binding = graphics->blockBinding(slot);
            if (binding.buffer) binding.buffer->bind(slot, shader, binding.offset);
        }
    }
    if (KdGraphicsDriver* driver = graphicsDriver()) driver->applyShaderUniforms(shader, pipeline_, false);
}

void KdRenderableObject_Mtl::drawArrays(int mode, uint32_t count, uint32_t instances) {
    KdFramebuffer_Mtl* framebuffer = currentFramebuffer();
    if (!ready_ || !framebuffer || !framebuffer->encoder()) return;
    bindUniforms();
    framebuffer->encoder()->drawPrimitives(metalPrimitiveType(mode), 0, count, std::max<uint32_t>(instances, 1));
}

void KdRenderableObject_Mtl::drawIndexed(int mode, int indexFormat, uint32_t count, KdIndexBuffer* indexBuffer,
                                         uint64_t offset, uint32_t instances) {
    KdFramebuffer_Mtl* framebuffer = currentFramebuffer();
    GraphicsDriver_Mtl* driver = GraphicsDriver_Mtl::instance();
    if (!ready_ || !framebuffer || !framebuffer->encoder() || !indexBuffer || !driver) return;
    bindUniforms();
    indexBuffer->commit();
    MtlBuffer* indices = static_cast<KdIndexBuffer_Mtl*>(indexBuffer)->ring.currentBuffer();
    if (!indices) return;
    const uint32_t type = metalPrimitiveType(mode);
    const uint32_t indexType = metalIndexType(indexFormat);
    const uint32_t once = std::max<uint32_t>(instances, 1);
    if (repeatsForCascades(driver)) {
        drawCascadeTiles(*driver, pipeline_->shader, [&] {
            framebuffer->encoder()->drawIndexedPrimitives(type, count, indexType, indices, size_t(offset), once);
        });
        return;
    }
    const uint32_t instanceCount = driver->cascadeInstancing ? once * 4 : once;
    framebuffer->encoder()->drawIndexedPrimitives(type, count, indexType, indices, size_t(offset), instanceCount);
}

}  // namespace keld
