// The renderer's uniforms and lights: fog, the global and ambient colours,
// the forward lights, the reflection map, the light draws' shadow cascade
// and stencil bit, and the uniform linkers with the shared block bindings.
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

std::atomic<IGraphics::ReflectionMapLoader> reflectionLoader{nullptr};

// Below this share of an object showing through, it is lost in the fog.
constexpr double kFogOpaque = 1.0 / 255.0;

void unpackRgb(uint32_t rgb, float out[4]) {
    out[0] = float((rgb >> 16) & 0xFF) / 255.0f;
    out[1] = float((rgb >> 8) & 0xFF) / 255.0f;
    out[2] = float(rgb & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

void refreshDisplayMaterials() {
    if (DisplayObjectWalker* walker = displayObjectWalker()) walker->refreshMaterials();
}

}  // namespace

// --- Fog, colours and lights ------------------------------------------------------

void IGraphics::setLinearFog(uint32_t rgb, float start, float end) {
    unpackRgb(rgb, uniformValues.fogColor);
    uniformValues.fogParams[0] = start;
    uniformValues.fogParams[1] = end;
    // A zero-length fog is all fog from its start on.
    const float range = end - start;
    uniformValues.fogParams[2] = range != 0.0f ? 1.0f / range : 0.0f;
    fogEnd = end;
    switchFogOn();
}

void IGraphics::switchFogOn() {
    lightingSettings.fog = 1;
    if (settings_.fogEnabled) return;
    settings_.fogEnabled = true;
    refreshDisplayMaterials();
    dispatchEvent(EVENT_FOG_CHANGED);
}

void IGraphics::setExponentialFog(uint32_t rgb, bool squared, float density) {
    unpackRgb(rgb, uniformValues.fogColor);
    uniformValues.fogParams[0] = squared ? 3.0f : 2.0f;
    uniformValues.fogParams[1] = density;
    uniformValues.fogParams[2] = 0.0f;
    // exp(-d x) or exp(-(d x)^2) falls below 1/255 here.
    const double opaque = -std::log(kFogOpaque);
    if (density > 0.0f && std::isfinite(density)) {
        fogEnd = float((squared ? std::sqrt(opaque) : opaque) / double(density));
    } else {
        fogEnd = std::numeric_limits<float>::max();
    }
    switchFogOn();
}

void IGraphics::disableFog() {
    if (!settings_.fogEnabled) return;
    settings_.fogEnabled = false;
    lightingSettings.fog = 0;
    refreshDisplayMaterials();
    dispatchEvent(EVENT_FOG_CHANGED);
}

void IGraphics::setGlobalColor(int r, int g, int b, float a) {
    globalColor[0] = float(r) / 255.0f;
    globalColor[1] = float(g) / 255.0f;
    globalColor[2] = float(b) / 255.0f;
    globalColor[3] = a;
}

void IGraphics::setGlobalColorPacked(uint32_t rgba) {
    for (int i = 0; i < 4; ++i) globalColor[i] = float((rgba >> (24 - 8 * i)) & 0xFF) / 255.0f;
}

void IGraphics::setAmbientColor(float r, float g, float b) {
    ambientColor[0] = r;
    ambientColor[1] = g;
    ambientColor[2] = b;
}

void IGraphics::addLight(const ForwardLight& light, bool shadowed, int index) {
    if (shadowed) {
        KdGraphicsDriver* driver = graphicsDriver();
        const uint32_t unit = driver ? uint32_t(driver->alignedUniformBlockSize(kBlockLight)) : 0;
        setBlockBinding(kBlockLight, lightBlock_, light.recordOffset + uint32_t(std::max(index, 0)) * unit);
        std::memcpy(forwardLights.shadowedParameters, light.parameters, sizeof light.parameters);
        std::memcpy(forwardLights.shadowedMatrix, light.matrix, sizeof light.matrix);
        return;
    }
    if (forwardLights.count >= ForwardLights::kMaxLights) return;
    const int slot = forwardLights.count++;
    std::memcpy(forwardLights.parameters[slot], light.parameters, sizeof light.parameters);
    std::memcpy(forwardLights.matrices[slot], light.matrix, sizeof light.matrix);
}

void IGraphics::setLightMapModifier(float x) {
    // NaN is held too: it would otherwise reach every light-mapped draw.
    if (!(x >= 0.001f)) x = 0.001f;
    uniformValues.lightMapModifier[0] = x <= 0.999f ? 1.0f / x - 1.0f : 0.0f;
    uniformValues.lightMapModifier[1] = x;
}

void IGraphics::setReflectionMap(const std::string& name) {
    if (name == reflectionMapName_) return;
    reflectionTexture_ = nullptr;
    reflectionMapName_.clear();
    environmentCubeTexture = nullptr;
    environmentMapCount = 0;
    ReflectionMapLoader load = reflectionLoader.load();
    KdTexture* texture = nullptr;
    ReferenceObject* loaded = !name.empty() && load ? load(name, &texture) : nullptr;
    if (loaded && texture) {
        reflectionTexture_ = loaded;
        reflectionMapName_ = name;
        environmentCubeTexture = texture;
        environmentMapCount = 1;
    }
    runEnvironmentReflectionHook();
}

void IGraphics::releaseTexture(KdTexture* texture) {
    if (texture && texture == environmentCubeTexture) {
        // The models reading the map drop it with it: once the ring frees
        // the texture nothing may point at it.
        reflectionTexture_ = nullptr;
        reflectionMapName_.clear();
        environmentCubeTexture = nullptr;
        environmentMapCount = 0;
        runEnvironmentReflectionHook();
    }
    textureRing_.release(texture);
}

void IGraphics::setReflectionMapLoader(ReflectionMapLoader loader) { reflectionLoader.store(loader); }

// --- Light draws ----------------------------------------------------------------

void IGraphics::setShadowCascade(int index, const float viewProjection[16], const float scale[3],
                                 const float offset[3]) {
    shadowCascadeIndex = index;
    if (viewProjection) std::memcpy(shadowCascadeMatrix, viewProjection, sizeof shadowCascadeMatrix);
    if (scale) std::memcpy(shadowCascadeScale, scale, sizeof shadowCascadeScale);
    if (offset) std::memcpy(shadowCascadeOffset, offset, sizeof shadowCascadeOffset);
}

int IGraphics::reserveStencilBit() {
    if (reservedStencilBit_ >= 0) return reservedStencilBit_;
    const KdFramebuffer* framebuffer = KdFramebuffer::current();
    const int bit = framebuffer ? framebuffer->getIndex() : 0;
    reservedStencilBit_ = std::clamp(bit, 0, 7);
    return reservedStencilBit_;
}

// --- Uniforms ------------------------------------------------------------------

KdShaderUniformLinker* IGraphics::createUniformLinker(int uniformId, int typeCode) {
    GraphicsFactory* factory = graphicsFactory();
    KdShaderUniformLinker* linker = factory ? factory->createUniformLinker(typeCode) : nullptr;
    if (!linker) return nullptr;
    linker->uniformId = uniformId;
    linker->valueSourceCode = KdShaderUniformLinker::kNoBlockSource;
    const UniformSource source = uniformSource(uniformId);
    switch (source.kind) {
        case UniformSource::Value:
            linker->sourceValue = reinterpret_cast<const uint8_t*>(&uniformValues) + source.offset;
            linker->sourceBytes = source.bytes;
            break;
        case UniformSource::GlobalColor:
            linker->sourceValue = globalColor;
            linker->sourceBytes = sizeof globalColor;
            break;
        case UniformSource::Block:
            linker->valueSourceCode = source.block;
            linker->blockPosition = int32_t(source.offset) + 1;
            break;
        case UniformSource::None: break;
    }
    return linker;
}

void IGraphics::setBlockBinding(int blockId, KdUniformBuffer* buffer, uint32_t offset) {
    if (blockId < 0 || blockId >= kUniformBlockCount) return;
    blockBindings_[blockId].buffer = buffer;
    blockBindings_[blockId].offset = offset;
}

void IGraphics::forgetUniformBuffer(KdUniformBuffer* buffer) {
    for (BlockBinding& binding : blockBindings_) {
        if (binding.buffer == buffer) {
            binding.buffer = nullptr;
            binding.offset = 0;
        }
    }
    if (currentTransformBlock == buffer) currentTransformBlock = nullptr;
    if (cameraBlock_.buffer == buffer) cameraBlock_.buffer = nullptr;
    if (lightBlock_ == buffer) lightBlock_ = nullptr;
    if (identityBlock_ == buffer) identityBlock_ = nullptr;
    if (blurBlock_ == buffer) blurBlock_ = nullptr;
}

}  // namespace keld
