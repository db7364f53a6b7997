// The renderer's shared GPU objects: the device resources (quads, identity
// block, transient buffers, light block), the queued draw commands, the
// full-screen quad draws and the blur stage.
#include "engine/graphics/renderer/IGraphics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/objects/TextureSet.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/objects/ShaderLibrary.h"

namespace keld {

namespace {

constexpr uint32_t kQuadBufferBytes = 208;
constexpr uint32_t kFarQuadOffset = 80;
constexpr uint32_t kTransientUsage = 5;  // dynamic, streamed

template <class T>
void releaseInto(IGraphics* g, void (IGraphics::*release)(T*), T*& object) {
    if (object) (g->*release)(object);
    object = nullptr;
}

constexpr int kMaxBlurTaps = 12;

}  // namespace

void IGraphics::createDeviceResources() {
    GraphicsFactory* factory = graphicsFactory();
    KdGraphicsDriver* driver = graphicsDriver();
    if (!factory) return;
    GraphicsLockGuard hold;

    // Two full-screen quads: positions then texture coordinates, near (depth
    // 0) at 0 and far (depth 1) at 80. Metal's v runs down, OpenGL's up.
    const bool metal = graphicsApi() == kGraphicsApiMetal;
    const float top = metal ? 0.0f : 1.0f;
    const float bottom = metal ? 1.0f : 0.0f;
    float quad[kQuadBufferBytes / 4] = {};
    const float nearQuad[20] = {-1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0, 0, top, 0, bottom, 1, top, 1, bottom};
    const float farQuad[20] = {-1, 1, 1, -1, -1, 1, 1, 1, 1, 1, -1, 1, 0, top, 0, bottom, 1, top, 1, bottom};
    std::memcpy(quad, nearQuad, sizeof nearQuad);
    std::memcpy(quad + kFarQuadOffset / 4, farQuad, sizeof farQuad);
    if (!quadBuffer_) quadBuffer_ = factory->createBuffer(0);
    quadBuffer_->upload(kQuadBufferBytes, quad);

    if (!transientIndex_[0]) {
        for (int i = 0; i < kTransientSlots; ++i) {
            transientIndex_[i] = factory->createIndexBuffer(kTransientUsage);
            transientVertex_[i] = factory->createBuffer(kTransientUsage);
        }
    }
    // Made again while they stand (a second call), they are kept: new ones
    // would leave the old ones alive, holding their ids, until exit.
    if (!nearQuad_) nearQuad_ = factory->createRenderable();
    if (!farQuad_) farQuad_ = factory->createRenderable();

    if (!cameraBlockMade_) {
        cameraBlock_ = CameraBlock();
        cameraBlockMade_ = true;
    }
    // One entry per Global block rounded to the alignment, so that entries
    // never overlap.
    cameraBlock_.stride = driver ? driver->alignedUniformBlockSize(kBlockGlobal) : kUniformBlockSizes[kBlockGlobal];
    if (!cameraBlock_.buffer) {
        cameraBlock_.buffer = factory->createUniformBuffer(1);
        cameraBlock_.buffer->setRingSize(3);
    }

    if (!identityBlock_) {
        identityBlock_ = factory->createUniformBuffer(0);
        auto* identity = static_cast<float*>(identityBlock_->allocateOwnedData(UniformBufferPool::kBlockBytes));
        for (int i = 0; i < 16; ++i) identity[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) identity[16 + r * 4 + c] = r == c ? 1.0f : 0.0f;
        }
        identityBlock_->setData(identity, UniformBufferPool::kBlockBytes);
    }

    for (BlockBinding& binding : blockBindings_) {
        if (binding.marker == -2) binding.buffer = identityBlock_;
        else if (binding.marker == -1) binding.buffer = cameraBlock_.buffer;
    }
    deviceResourcesLost_ = false;
}

void IGraphics::releaseDeviceResources() {
    deviceResourcesLost_ = true;
    for (RenderPass* pass = chain_.first(); pass; pass = pass->nextPass()) pass->releaseTargets();
    for (int i = 0; i < kTransientSlots; ++i) {
        releaseInto(this, &IGraphics::releaseIndexBuffer, transientIndex_[i]);
        releaseInto(this, &IGraphics::releaseVertexBuffer, transientVertex_[i]);
    }
    releaseInto(this, &IGraphics::releaseVertexBuffer, quadBuffer_);
    releaseInto(this, &IGraphics::releaseRenderable, nearQuad_);
    releaseInto(this, &IGraphics::releaseRenderable, farQuad_);
    for (BlockBinding& binding : blockBindings_) {
        if (binding.buffer && binding.buffer == cameraBlock_.buffer) binding.marker = -1;
        else if (binding.buffer && binding.buffer == identityBlock_) binding.marker = -2;
        else if (binding.buffer) binding.marker = 0;
        binding.buffer = nullptr;
        binding.offset = 0;
    }
    releaseInto(this, &IGraphics::releaseUniformBuffer, cameraBlock_.buffer);
    cameraBlockMade_ = false;
    releaseInto(this, &IGraphics::releaseUniformBuffer, lightBlock_);
    releaseInto(this, &IGraphics::releaseUniformBuffer, identityBlock_);
    releaseInto(this, &IGraphics::releaseUniformBuffer, blurBlock_);
    if (KdGraphicsDriver* driver = graphicsDriver()) driver->releaseDeviceResources();
}

// --- Queued draw commands --------------------------------------------------

void IGraphics::queueDrawCommand(const std::string& name, uint64_t a, uint64_t b) {
    QueuedDrawCommand command;
    command.name = name;
    command.values[0] = a;
    command.values[1] = b;
    queuedCommands_.push_back(std::move(command));
}

void IGraphics::flushQueuedCommands() {
    // A command drawn may queue another: draw the list as it stood.
    std::vector<QueuedDrawCommand> commands;
    commands.swap(queuedCommands_);
    for (const QueuedDrawCommand& command : commands) drawCommand(command);
}

void IGraphics::printShaderWarmupList() {
    const std::string rule(57, '-');
    logMessage("%s", "");
    logMessage("%s", rule.c_str());
    logMessage("Graphics");
    logMessage("%s", rule.c_str());
    logMessage("\tOpenGL version: 2");
    logMessage("%s", "");
    logMessage("\tshaders to warmup (copy/paste the following during load):");
    for (KdShader* shader : KdShader::registry().liveObjects()) {
        debugLog("\t\t%s %016llx %016llx", shader->name.c_str(), static_cast<unsigned long long>(shader->stateKey.word0),
                 static_cast<unsigned long long>(shader->stateKey.word1));
    }
}

void IGraphics::requestCommandBucket(int bucket) { pendingBuckets_.push_back(std::clamp(bucket, 0, 9)); }

void IGraphics::drawQueuedCommands(int bucket) {
    bucket = std::clamp(bucket, 0, kCommandBuckets - 1);
    for (size_t i = 0; i < queuedCommands_.size(); ++i) {
        if (int(i % kCommandBuckets) == bucket) drawCommand(queuedCommands_[i]);
    }
}

void IGraphics::drawCommand(const QueuedDrawCommand& command) {
    if (KdGraphicsDriver* driver = graphicsDriver()) driver->drawCommand(command);
}

// --- Quads -------------------------------------------------------------------

void IGraphics::drawQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) {
    drawRenderable(nearQuad_, pipeline, false, 0, state);
}

void IGraphics::drawFarQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) {
    drawRenderable(farQuad_, pipeline, false, kFarQuadOffset, state);
}

void IGraphics::drawTexturedQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) {
    drawRenderable(nearQuad_, pipeline, true, 0, state);
}

void IGraphics::drawTexturedFarQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) {
    drawRenderable(farQuad_, pipeline, true, kFarQuadOffset, state);
}

void IGraphics::drawRenderable(KdRenderableObject* renderable, KdShaderPipeline* pipeline, bool withTexture,
                               uint32_t byteOffset, const RenderStateRecord& state) {
    if (!renderable || !pipeline || !quadBuffer_) return;
    renderable->applyState(state, pipeline);
    const int position = pipeline->attributeIndexForSlot(kAttribPosition);
    if (position >= 0) {
        renderable->bindVertexBuffer(position, pipeline->attributes[size_t(position)], quadBuffer_, byteOffset);
    }
    if (withTexture) {
        const int uv = pipeline->attributeIndexForSlot(kAttribTextureCoordDiffuse);
        if (uv >= 0) renderable->bindVertexBuffer(uv, pipeline->attributes[size_t(uv)], quadBuffer_, byteOffset + 48);
    }
    renderable->drawArrays(kPrimitiveTriangleStrip, 4, 1);
}

// --- Blur ---------------------------------------------------------------------------

void IGraphics::setBlurKernel(const std::vector<float>& weights, const std::vector<float>& offsets, int32_t radius) {
    if (radius == blurRadius_) return;
    blurRadius_ = radius;
    const size_t weightCount = std::min(weights.size(), size_t(kMaxBlurTaps));
    const size_t offsetCount = std::min(offsets.size(), size_t(kMaxBlurTaps));
    // Taps past the kernel weigh nothing.
    std::fill(std::begin(blurParams.weights), std::end(blurParams.weights), 0.0f);
    std::fill(std::begin(blurParams.offsets), std::end(blurParams.offsets), 0.0f);
    std::copy_n(weights.begin(), weightCount, blurParams.weights);
    std::copy_n(offsets.begin(), offsetCount, blurParams.offsets);
}

void IGraphics::uploadBlurParams() {
    if (!blurBlock_) {
        GraphicsFactory* factory = graphicsFactory();
        if (!factory) return;
        blurBlock_ = factory->createUniformBuffer(0);
    }
    blurBlock_->setData(&blurParams, sizeof blurParams);
    // Back ends without uniform blocks read the block's uniforms from here.
    blurBlock_->setDataReference(&blurParams, sizeof blurParams);
    setBlockBinding(kBlockBlurParams, blurBlock_, 0);
}

void IGraphics::blur(KdTexture* source, const GaussianKernel& kernel, bool horizontal, uint64_t renderState) {
    if (!source || kernel.radius < 1 || kernel.weights.empty()) return;
    setBlurKernel(kernel.weights, kernel.offsets, kernel.radius);
    if (source->width && source->height) {
        blurParams.pixelDims[0] = 1.0f / float(source->width);
        blurParams.pixelDims[1] = 1.0f / float(source->height);
    }
    uploadBlurParams();
    ShaderStateKey key;
    key.setFamily(kBlurFamily);
    key.word0 |= (uint64_t(kernel.radius) & kBlurRadiusMask) | (horizontal ? kBlurStageX : kBlurStageY);
    const KdFramebuffer* target = KdFramebuffer::current();
    const uint32_t variant =
        kVariantFloatPositions | uint32_t(target ? target->formatClass() : 0) << kVariantFormatClassShift;
    KdShaderPipeline* pipeline = getBuiltinShaderPipeline(kBlurShader, key, variant);
    KdGraphicsDriver* driver = graphicsDriver();
    if (!pipeline || !pipeline->shader || !driver) return;
    driver->bindShaderTexture(pipeline->shader, 0, source);
    drawTexturedQuad(pipeline, RenderStateRecord(renderState));
}

}  // namespace keld
