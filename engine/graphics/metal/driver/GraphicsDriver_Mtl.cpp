#include "engine/graphics/metal/driver/GraphicsDriver_Mtl.h"

#include "engine/core/object/Functor.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"

namespace keld {

namespace {

GraphicsDriver_Mtl* theDriver = nullptr;

[[maybe_unused]] const bool registered = [] {
    graphicsBootEvents().addEventListener(GraphicsBootEvents::GRAPHICS_CREATE_DRIVER,
                                          FunctionFunctor<Event*>(&GraphicsDriver_Mtl::create));
    return true;
}();

uint32_t field(uint32_t key, int first, int count) { return (key >> first) & ((1u << count) - 1); }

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

// The frame and the encoder state come with the command side.
void GraphicsDriver_Mtl::onBeginCommands() {}
void GraphicsDriver_Mtl::onEndFrame() {}
void GraphicsDriver_Mtl::finishCurrentPass() {}
void GraphicsDriver_Mtl::setDepthRange(float nearValue, float farValue) {
    nearValue_ = nearValue;
    farValue_ = farValue;
}
void GraphicsDriver_Mtl::setViewports(const ViewportRect*, int) {}
void GraphicsDriver_Mtl::bindTexture(KdShader*, int, KdTexture*) {}
void GraphicsDriver_Mtl::applyViewport(const ViewportRect&) {}
void GraphicsDriver_Mtl::applyScissor(uint64_t) {}

}  // namespace keld
