#include "engine/graphics/metal/driver/GraphicsDriver_Mtl.h"

#include <algorithm>
#include <cstring>

#include "engine/app/KeldApplication.h"
#include "engine/app/OSPlugin.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/metal/objects/KdFramebuffer_Mtl.h"
#include "engine/graphics/metal/shader/MetalTextureSlots.h"
#include "engine/graphics/metal/textures/KdTexture_Mtl.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/ReadbackTarget.h"

namespace keld {

namespace {

GraphicsDriver_Mtl* theDriver = nullptr;

[[maybe_unused]] const bool registered = [] {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_CREATE_DRIVER,
                                          FunctionFunctor<Event*>(&GraphicsDriver_Mtl::create));
    return true;
}();

uint32_t field(uint32_t key, int first, int count) { return (key >> first) & ((1u << count) - 1); }

// The frame time of the frame-rate setting: 1/30 s before any is set, a
// frame of 60 when unpaced.
double frameSeconds() {
    if (!frameRateIsSet()) return 1.0 / 30.0;
    const int32_t micros = frameTimeMicroseconds();
    return micros > 0 ? micros / 1e6 : 1.0 / 60.0;
}

}  // namespace

GraphicsDriver_Mtl* GraphicsDriver_Mtl::instance() { return theDriver; }

void GraphicsDriver_Mtl::create(Event*) {
    if (!graphicsBackEndChosen(kGraphicsApiMetal)) return;
    MtlDevice* device = platformMetalDevice();
    if (!device) return;
    setGraphicsDriver(new GraphicsDriver_Mtl(device));
}

GraphicsDriver_Mtl::GraphicsDriver_Mtl(MtlDevice* device) : device_(MtlRef<MtlDevice>::retain(device)) {
    theDriver = this;
    queue_ = device_->newCommandQueue();
    const bool familyQuestions = device_->osMajorVersion() >= kFamilyVersion;
    hasMultipleViewports = familyQuestions
                               ? device_->supportsFamily(mtl::kGpuFamilyDesktop) || device_->supportsFamily(5)
                               : device_->supportsFeatureSet(5);
    rasterOrderGroups_ = device_->areRasterOrderGroupsSupported();
    formats_[0] = device_->supportsBcTextureCompression();
    formats_[1] = device_->supportsFeatureSet(2);
    formats_[2] = device_->supportsFeatureSet(1);
    formats_[3] = false;
    formats_[4] = false;
    formats_[5] = device_->supportsFeatureSet(1);
    formats_[6] = device_->supportsFeatureSet(1);
    GraphicsCapabilities& caps = graphicsCapabilities;
    caps.hasStencilBuffer = true;
    caps.hasDepthTextures = true;
    caps.hasManyTextureUnits = true;
    caps.hasShaderTextureLod = true;
    caps.hasRgTextures = true;
    caps.hasPackedDepthStencil = true;
    caps.hasFramebufferFetch = true;
    caps.hasDiscardFramebuffer = true;
    caps.hasNonlinearDepth = false;
    caps.hasVersion31 = true;
    // The keyframe texture is sampled in the vertex stage.
    caps.hasVertexTextures = true;
    hasShadowSamplers = true;
    hasShadowSamplerCompanion = true;
    // Casters reach every cascade in one pass (instancing or repetition).
    hasLayeredDrawing = true;
    maxTextureSize = 4096;
    if (familyQuestions) {
        if (device_->supportsFamily(7)) maxTextureSize = 16384;
        else if (device_->supportsFamily(2)) maxTextureSize = 8192;
    }
    uniformOffsetAlignment = 32;
    frameHandoverMode = 2;
    alignUniformBlockSizes();
}

GraphicsDriver_Mtl::~GraphicsDriver_Mtl() {
    // The default objects die while the driver they reach is still whole.
    releaseOwnedObjects();
    samplers_.clear();
    depthStencil_.clear();
    if (theDriver == this) theDriver = nullptr;
}

MtlSamplerDescriptor samplerDescriptor(uint32_t key) {
    MtlSamplerDescriptor d;
    d.minFilter = field(key, 0, 1);
    d.magFilter = field(key, 1, 1);
    d.mipFilter = field(key, 2, 2);
    d.rAddressMode = field(key, 4, 3);
    d.sAddressMode = field(key, 7, 3);
    d.tAddressMode = field(key, 10, 3);
    d.compareFunction = field(key, 13, 3);
    if (field(key, 18, 5) > 1) d.maxAnisotropy = field(key, 18, 5);
    return d;
}

MtlSamplerState* GraphicsDriver_Mtl::samplerState(uint32_t key) {
    for (const SamplerEntry& entry : samplers_) {
        if (entry.key == key) return entry.state.get();
    }
    samplers_.push_back({key, device_->newSamplerState(samplerDescriptor(key))});
    return samplers_.back().state.get();
}

void GraphicsDriver_Mtl::precompileShaders(const std::vector<ShaderRequest>& requests) {
    GraphicsLockGuard hold;
    for (const ShaderRequest& request : requests) precompileShader(request.name, request.key);
}

void GraphicsDriver_Mtl::onBeginFrame() { frameHandoverMode = 2; }

void GraphicsDriver_Mtl::createScreenFramebuffers(int count, uint8_t colorFormat, uint8_t depthFormat) {
    KdGraphicsDriver::createScreenFramebuffers(count, colorFormat, depthFormat);
    for (int i = 0; i < screenFramebufferCount(); ++i) {
        if (KdTexture* color = screenFramebuffer(i)->colorAttachment(0)) color->useScreenStorage();
    }
}

void GraphicsDriver_Mtl::onBeginCommands() {
    commandBuffer_ = queue_ ? queue_->commandBuffer() : MtlRef<MtlCommandBuffer>();
    drawable_.reset();
    drawableRefused_ = false;
}

MtlDrawable* GraphicsDriver_Mtl::currentDrawable() {
    if (drawable_ || drawableRefused_ || !layer_) return drawable_.get();
    const Clock& clock = processClock();
    const double start = clock.steadySeconds();
    double waited = 0.0;
    for (int ask = 0; ask < kDrawableAsks && !drawable_; ++ask) {
        drawable_ = layer_->nextDrawable();
        waited = clock.steadySeconds() - start;
        if (!drawable_ && waited >= kDrawableWaitSeconds) break;
    }
    if (!drawable_) drawableRefused_ = true;
    if (!drawable_ || waited > 0.2 * frameSeconds()) {
        if (OSPlugin* platform = OSPlugin::current()) platform->drawableLate.store(true);
    }
    return drawable_.get();
}

MtlBuffer* GraphicsDriver_Mtl::createReadbackBuffer(size_t length, size_t rows, ReadbackTarget* target) {
    readback_ = device_->newBuffer(length, 0);
    readbackRows_ = rows;
    readbackTarget_ = readback_ ? target : nullptr;
    return readback_.get();
}

void GraphicsDriver_Mtl::finishCurrentPass() {
    if (auto* framebuffer = dynamic_cast<KdFramebuffer_Mtl*>(KdFramebuffer::current())) framebuffer->endPass();
}

void GraphicsDriver_Mtl::onEndFrame() {
    finishCurrentPass();
    if (!isQuitRequested() && commandBuffer_) {
        if (drawable_) commandBuffer_->presentDrawable(drawable_.get());
        commandBuffer_->commit();
        if (readback_ && readbackTarget_) {
            commandBuffer_->waitUntilCompleted();
            // The blit gives the region's rows top down; the target takes
            // them bottom up, as GL reads them.
            const size_t length = readback_->length();
            const size_t rows = std::max<size_t>(readbackRows_, 1);
            const size_t rowBytes = length / rows;
            if (uint8_t* out = readbackTarget_->readbackBuffer(length)) {
                const auto* in = static_cast<const uint8_t*>(readback_->contents());
                for (size_t row = 0; row < rows; ++row)
                    std::memcpy(out + row * rowBytes, in + (rows - 1 - row) * rowBytes, rowBytes);
            }
            readbackTarget_->finishCapture();
        }
    }
    readback_.reset();
    readbackTarget_ = nullptr;
    commandBuffer_.reset();
    drawable_.reset();
    depthStencil_.endFrame();
}

void GraphicsDriver_Mtl::invalidateViewportCache() { resetStateCache(ViewportRect{0, 0, 0, 0}, getScissor(), lineWidth()); }

void GraphicsDriver_Mtl::invalidateScissorCache() { resetStateCache(getViewport(), 0, lineWidth()); }

void GraphicsDriver_Mtl::setDepthRange(float nearValue, float farValue) {
    if (nearValue == nearValue_ && farValue == farValue_) return;
    nearValue_ = nearValue;
    farValue_ = farValue;
    if (!viewportLocked) applyViewport(getViewport());
}

void GraphicsDriver_Mtl::applyViewport(const ViewportRect& r) {
    auto* framebuffer = dynamic_cast<KdFramebuffer_Mtl*>(KdFramebuffer::current());
    if (!framebuffer || !framebuffer->encoder()) return;
    framebuffer->encoder()->setViewport({double(r.x), double(r.y), double(r.width), double(r.height),
                                         double(nearValue_), double(farValue_)});
}

void GraphicsDriver_Mtl::setViewports(const ViewportRect* rects, int count) {
    if (count >= 16) KELD_LOG_ERROR("setViewports: %d viewports, at most 15", count);
    fatalAssert(count < 16);
    auto* framebuffer = dynamic_cast<KdFramebuffer_Mtl*>(KdFramebuffer::current());
    if (framebuffer && framebuffer->encoder() && count > 0) {
        MtlViewport viewports[16];
        MtlScissorRect scissors[16];
        for (int i = 0; i < count; ++i) {
            const ViewportRect& r = rects[i];
            viewports[i] = {double(r.x), double(r.y), double(r.width), double(r.height), 0.0, 1.0};
            scissors[i] = {uint32_t(std::max(r.x, 0)), uint32_t(std::max(r.y, 0)), uint32_t(std::max(r.width, 0)),
                           uint32_t(std::max(r.height, 0))};
        }
        framebuffer->encoder()->setViewports(viewports, size_t(count));
        framebuffer->encoder()->setScissorRects(scissors, size_t(count));
    }
    // A cache no single call matches: the next ones always reach the encoder.
    resetStateCache(ViewportRect{222222, 333333, 0, 0}, 0, lineWidth());
}

void GraphicsDriver_Mtl::applyScissor(uint64_t packed) {
    auto* framebuffer = dynamic_cast<KdFramebuffer_Mtl*>(KdFramebuffer::current());
    if (!framebuffer || !framebuffer->encoder()) return;
    // The rectangle within the target: Metal refuses one reaching past it.
    const int64_t x = int16_t(packed & 0xFFFF), y = int16_t(packed >> 16 & 0xFFFF);
    const int64_t w = int64_t(packed >> 32 & 0xFFFF), h = int64_t(packed >> 48 & 0xFFFF);
    const int64_t left = std::clamp<int64_t>(x, 0, framebuffer->targetWidth());
    const int64_t top = std::clamp<int64_t>(y, 0, framebuffer->targetHeight());
    const int64_t right = std::clamp<int64_t>(x + w, left, framebuffer->targetWidth());
    const int64_t bottom = std::clamp<int64_t>(y + h, top, framebuffer->targetHeight());
    MtlScissorRect rect{uint32_t(left), uint32_t(top), uint32_t(right - left), uint32_t(bottom - top)};
    if (rect.width == 0 || rect.height == 0) rect = MtlScissorRect{0, 0, 0, 0};
    framebuffer->encoder()->setScissorRect(rect);
}

void GraphicsDriver_Mtl::bindTexture(KdShader* program, int unit, KdTexture* texture) {
    auto* framebuffer = dynamic_cast<KdFramebuffer_Mtl*>(KdFramebuffer::current());
    if (!framebuffer || unit < 0 || unit >= KdShader::kTextureUnits) return;
    if (!texture || texture->levels == 0 || texture->uploadedImages == 0) texture = defaultTexture();
    auto* metal = static_cast<KdTexture_Mtl*>(texture);
    if (!metal) return;
    if (!metal->texture()) metal->allocateStorage();
    MtlSamplerState* sampler = samplerState(metal->samplerKey());
    if (program && program->textureSlotOfUnit[size_t(unit)] == 19) {
        framebuffer->setVertexTexture(metal->texture(), kMetalKeyframeTextureIndex);
        return;
    }
    framebuffer->setFragmentTexture(metal->texture(), uint32_t(unit));
    framebuffer->setFragmentSamplerState(sampler, uint32_t(unit));
}

}  // namespace keld
