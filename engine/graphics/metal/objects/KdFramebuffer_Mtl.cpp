#include "engine/graphics/metal/objects/KdFramebuffer_Mtl.h"

#include <algorithm>

#include "engine/core/os/Log.h"
#include "engine/graphics/metal/driver/GraphicsDriver_Mtl.h"
#include "engine/graphics/metal/textures/KdTexture_Mtl.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/ReadbackTarget.h"

namespace keld {

namespace {

uint32_t loadAction(uint8_t code) {
    if (code == KdFramebuffer::kLoadClear) return mtl::kLoadActionClear;
    if (code == KdFramebuffer::kLoadKeep) return mtl::kLoadActionLoad;
    return mtl::kLoadActionDontCare;
}

uint32_t storeAction(uint8_t code) {
    if (code == KdFramebuffer::kStoreNothing) return mtl::kStoreActionDontCare;
    if (code == KdFramebuffer::kStoreKeep) return mtl::kStoreActionStore;
    return mtl::kStoreActionMultisampleResolve;
}

template <typename T>
T& slot(std::vector<T>& list, uint32_t index) {
    if (list.size() <= index) list.resize(size_t(index) + 1);
    return list[index];
}

}  // namespace

KdFramebuffer_Mtl::~KdFramebuffer_Mtl() {
    if (KdFramebuffer::current() == this) KdFramebuffer::setCurrent(nullptr);
}

void KdFramebuffer_Mtl::attachTextures() {
    if (!needsCreate || (colorAttachmentCount == 0 && !depthAttachment())) return;
    for (int i = 0; i < kColorAttachments; ++i) {
        if (KdTexture* texture = colorAttachment(i)) texture->addFramebufferUser(this);
    }
    if (KdTexture* depth = depthAttachment()) depth->addFramebufferUser(this);
    needsCreate = 0;
}

void KdFramebuffer_Mtl::detachTextures() {
    for (int i = 0; i < kColorAttachments; ++i) {
        if (KdTexture* texture = colorAttachment(i)) texture->removeFramebufferUser(this);
    }
    needsCreate = 1;
}

MtlTexture* KdFramebuffer_Mtl::attachmentTexture(KdTexture* texture, bool& screen) {
    auto* metal = static_cast<KdTexture_Mtl*>(texture);
    if (metal->screenStorage) {
        screen = true;
        GraphicsDriver_Mtl* driver = GraphicsDriver_Mtl::instance();
        MtlDrawable* drawable = driver ? driver->currentDrawable() : nullptr;
        return drawable ? drawable->texture() : nullptr;
    }
    if (!metal->texture()) metal->allocateStorage();
    return metal->texture();
}

void KdFramebuffer_Mtl::keepInMemory(KdTexture* texture) {
    auto* metal = static_cast<KdTexture_Mtl*>(texture);
    if (metal->makeStored()) {
        KELD_LOG_ERROR("texture %u: a pass loads or stores its memoryless storage; it is made again in memory",
                       unsigned(texture->registryId));
    }
}

void KdFramebuffer_Mtl::beginPass(bool keepDepth) {
    KdFramebuffer* previous = KdFramebuffer::current();
    KdTexture* previousDepth = keepDepth && previous ? previous->depthAttachment() : nullptr;
    if (auto* open = dynamic_cast<KdFramebuffer_Mtl*>(previous); open && open->passOpen()) open->endPass();
    GraphicsDriver_Mtl* driver = GraphicsDriver_Mtl::instance();
    MtlCommandBuffer* commands = driver ? driver->commandBuffer() : nullptr;
    attachTextures();
    if (keepDepth && previousDepth && depthAttachment() && commands) {
        auto* from = static_cast<KdTexture_Mtl*>(previousDepth);
        auto* to = static_cast<KdTexture_Mtl*>(depthAttachment());
        if (!from->texture() || !to->texture() || from->isMemoryless() || to->isMemoryless()) {
            KELD_LOG_ERROR("framebuffer %s: the kept depth is memoryless or missing: nothing is copied", name.c_str());
        } else {
            MtlRef<MtlBlitCommandEncoder> blit = commands->blitCommandEncoder();
            blit->copyFromTexture(from->texture(), to->texture());
            blit->endEncoding();
        }
    }
    MtlRenderPassDescriptor d;
    bool screen = false, haveTarget = true;
    uint32_t arrayLength = 0;
    for (int i = 0; i < kColorAttachments; ++i) {
        KdTexture* texture = colorAttachment(i);
        if (!texture) continue;
        const Attachment& a = attachments[i];
        if (loadAction(a.loadAction) == mtl::kLoadActionLoad || storeAction(a.storeAction) == mtl::kStoreActionStore)
            keepInMemory(texture);
        MtlTexture* metal = attachmentTexture(texture, screen);
        if (!metal) haveTarget = false;
        MtlRenderPassAttachment& out = d.colorAttachments[i];
        out.texture = MtlRef<MtlTexture>::retain(metal);
        out.loadAction = loadAction(a.loadAction);
        out.storeAction = storeAction(a.storeAction);
        d.clearColors[i] = {clearColor[0], clearColor[1], clearColor[2], clearColor[3]};
        if (texture->kind == KdTexture::kKind2DArray) arrayLength = std::max<uint32_t>(arrayLength, texture->layers);
        if (out.storeAction == mtl::kStoreActionMultisampleResolve) {
            if (KdFramebuffer* resolve = resolveFramebuffer(i)) {
                if (auto* target = static_cast<KdTexture_Mtl*>(resolve->colorAttachment(0)))
                    out.resolveTexture = MtlRef<MtlTexture>::retain(target->texture());
            }
        }
    }
    if (KdTexture* depth = depthAttachment()) {
        const Attachment& a = attachments[kDepthAttachment];
        const uint32_t load = keepDepth ? mtl::kLoadActionLoad : loadAction(a.loadAction);
        const uint32_t store = storeAction(a.storeAction);
        if (load == mtl::kLoadActionLoad || store == mtl::kStoreActionStore) keepInMemory(depth);
        bool ignored = false;
        MtlTexture* metal = attachmentTexture(depth, ignored);
        if (depth->kind == KdTexture::kKind2DArray) arrayLength = std::max<uint32_t>(arrayLength, depth->layers);
        if (depth->format == 61 || depth->format == 62) {
            d.depthAttachment.texture = MtlRef<MtlTexture>::retain(metal);
            d.depthAttachment.loadAction = load;
            d.depthAttachment.storeAction = store;
            d.clearDepth = 1.0;
        }
        if (depth->format == 61 || depth->format == 63) {
            d.stencilAttachment.texture = MtlRef<MtlTexture>::retain(metal);
            d.stencilAttachment.loadAction = load;
            d.stencilAttachment.storeAction = store;
            d.clearStencil = 0;
        }
    }
    if (arrayLength >= 1) d.renderTargetArrayLength = arrayLength;
    const PixelRect full = fullRect();
    targetWidth_ = uint32_t(std::max(full.width, 0));
    targetHeight_ = uint32_t(std::max(full.height, 0));
    // No drawable (a late layer): the screen pass draws nothing this frame.
    if (commands && haveTarget && !(screen && !driver->currentDrawable())) {
        encoder_ = commands->renderCommandEncoder(d);
        if (winding_ != 1) {
            encoder_->setFrontFacingWinding(mtl::kWindingCounterClockwise);
            winding_ = 1;
        }
    }
    KdFramebuffer::setCurrent(this);
    if (driver) {
        driver->invalidateViewportCache();
        driver->invalidateScissorCache();
        driver->setViewport(full.x, full.y, full.width, full.height, 0.0f, 1.0f);
    }
}

void KdFramebuffer_Mtl::finish() {
    if (passOpen()) endPass();
}

void KdFramebuffer_Mtl::endPass() {
    if (encoder_) encoder_->endEncoding();
    const ReadbackRequest request = takeReadback();
    GraphicsDriver_Mtl* driver = GraphicsDriver_Mtl::instance();
    if (request.attachment >= 0 && request.target && driver && driver->commandBuffer()) {
        KdTexture* texture = colorAttachment(request.attachment);
        bool screen = false;
        MtlTexture* source = texture ? attachmentTexture(texture, screen) : nullptr;
        const PixelRect r = request.rect;
        const size_t rowBytes = size_t(request.channels) * size_t(std::max(r.width, 0));
        const size_t total = rowBytes * size_t(std::max(r.height, 0));
        if (source && total > 0) {
            MtlBuffer* buffer = driver->createReadbackBuffer(total, size_t(r.height), request.target);
            if (buffer) {
                const uint32_t height = source->descriptor().height;
                MtlRef<MtlBlitCommandEncoder> blit = driver->commandBuffer()->blitCommandEncoder();
                blit->copyFromTexture(source, 0, 0, {uint32_t(r.x), uint32_t(int64_t(height) - (r.y + r.height)), 0},
                                      {uint32_t(r.width), uint32_t(r.height), 1}, buffer, 0, rowBytes, total);
                blit->endEncoding();
            }
        }
    }
    encoder_.reset();
    clearCache();
    if (KdFramebuffer::current() == this) KdFramebuffer::setCurrent(nullptr);
}

void KdFramebuffer_Mtl::clearCache() {
    pipelineState_ = nullptr;
    cullMode_ = 0;
    winding_ = 0;
    depthStencilState_ = nullptr;
    stencilReference_ = 0;
    std::fill(vertexTextures_.begin(), vertexTextures_.end(), nullptr);
    std::fill(fragmentTextures_.begin(), fragmentTextures_.end(), nullptr);
    std::fill(fragmentSamplers_.begin(), fragmentSamplers_.end(), nullptr);
    std::fill(fragmentBuffers_.begin(), fragmentBuffers_.end(), BufferEntry());
    std::fill(vertexBuffers_.begin(), vertexBuffers_.end(), BufferEntry());
}

// --- Cached setters ---------------------------------------------------------------

void KdFramebuffer_Mtl::setRenderPipelineState(MtlRenderPipelineState* state) {
    if (!encoder_ || state == pipelineState_) return;
    pipelineState_ = state;
    encoder_->setRenderPipelineState(state);
}

void KdFramebuffer_Mtl::setCullMode(uint32_t mode) {
    if (!encoder_ || int64_t(mode) == cullMode_) return;
    cullMode_ = mode;
    encoder_->setCullMode(mode);
}

void KdFramebuffer_Mtl::disableCulling() {
    if (!encoder_ || cullMode_ == mtl::kCullModeNone) return;
    cullMode_ = mtl::kCullModeNone;
    encoder_->setCullMode(mtl::kCullModeNone);
}

void KdFramebuffer_Mtl::setDepthStencilState(MtlDepthStencilState* state) {
    if (!encoder_ || state == depthStencilState_) return;
    depthStencilState_ = state;
    encoder_->setDepthStencilState(state);
}

void KdFramebuffer_Mtl::setStencilReferenceValue(uint32_t value) {
    if (!encoder_ || value == stencilReference_) return;
    stencilReference_ = value;
    encoder_->setStencilReferenceValue(value);
}

void KdFramebuffer_Mtl::setVertexTexture(MtlTexture* texture, uint32_t index) {
    if (!encoder_) return;
    MtlTexture*& cached = slot(vertexTextures_, index);
    if (cached == texture) return;
    cached = texture;
    encoder_->setVertexTexture(texture, index);
}

void KdFramebuffer_Mtl::setFragmentTexture(MtlTexture* texture, uint32_t index) {
    if (!encoder_) return;
    MtlTexture*& cached = slot(fragmentTextures_, index);
    if (cached == texture) return;
    cached = texture;
    encoder_->setFragmentTexture(texture, index);
}

void KdFramebuffer_Mtl::setFragmentSamplerState(MtlSamplerState* sampler, uint32_t index) {
    if (!encoder_) return;
    MtlSamplerState*& cached = slot(fragmentSamplers_, index);
    if (cached == sampler) return;
    cached = sampler;
    encoder_->setFragmentSamplerState(sampler, index);
}

void KdFramebuffer_Mtl::setFragmentBuffer(MtlBuffer* buffer, size_t offset, uint32_t index) {
    if (!encoder_) return;
    BufferEntry& e = slot(fragmentBuffers_, index);
    if (e.buffer != buffer) encoder_->setFragmentBuffer(buffer, offset, index);
    else if (e.offset != offset) encoder_->setFragmentBufferOffset(offset, index);
    e = {buffer, offset};
}

void KdFramebuffer_Mtl::setVertexBuffer(MtlBuffer* buffer, size_t offset, uint32_t index) {
    if (!encoder_) return;
    BufferEntry& e = slot(vertexBuffers_, index);
    if (e.buffer != buffer) encoder_->setVertexBuffer(buffer, offset, index);
    else if (e.offset != offset) encoder_->setVertexBufferOffset(offset, index);
    e = {buffer, offset};
}

void KdFramebuffer_Mtl::setVertexBytes(const void* bytes, size_t length, uint32_t index) {
    if (!encoder_) return;
    encoder_->setVertexBytes(bytes, length, index);
    slot(vertexBuffers_, index) = BufferEntry();
}

void KdFramebuffer_Mtl::setFragmentBytes(const void* bytes, size_t length, uint32_t index) {
    if (!encoder_) return;
    encoder_->setFragmentBytes(bytes, length, index);
    slot(fragmentBuffers_, index) = BufferEntry();
}

}  // namespace keld
