#include "engine/graphics/recording/RecordingDriver.h"

#include <cmath>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/TextureSet.h"
#include "engine/graphics/recording/RecordingBuffers.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/recording/RecordingShaders.h"
#include "engine/graphics/recording/RecordingTextures.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

namespace {

int64_t milli(float v) { return std::isfinite(v) ? int64_t(std::lround(double(v) * 1000.0)) : 0; }

}  // namespace

// --- Factory -------------------------------------------------------------------

KdBuffer* GraphicsFactory_Rec::createBuffer(uint32_t usage) {
    auto* buffer = new KdBuffer_Rec(usage);
    recordingLog().add(RecOp::FactoryBuffer, {buffer->registryId, usage});
    return buffer;
}

KdIndexBuffer* GraphicsFactory_Rec::createIndexBuffer(uint32_t usage) {
    auto* buffer = new KdIndexBuffer_Rec(usage);
    recordingLog().add(RecOp::FactoryIndexBuffer, {buffer->registryId, usage});
    return buffer;
}

KdShaderPipeline* GraphicsFactory_Rec::createPipeline() { return new KdShaderPipeline_Rec(); }

KdRenderableObject* GraphicsFactory_Rec::createRenderable() {
    auto* renderable = new KdRenderableObject_Rec();
    recordingLog().add(RecOp::FactoryRenderable, {renderable->registryId});
    return renderable;
}

KdFramebuffer* GraphicsFactory_Rec::createFramebuffer(int32_t kind) {
    auto* framebuffer = new KdFramebuffer_Rec(kind);
    recordingLog().add(RecOp::FactoryFramebuffer, {framebuffer->registryId, kind});
    return framebuffer;
}

KdTexture* GraphicsFactory_Rec::createTexture() {
    auto* texture = new KdTexture_Rec();
    recordingLog().add(RecOp::FactoryTexture, {texture->registryId});
    return texture;
}

TextureSet* GraphicsFactory_Rec::createTextureSet() {
    TextureSet* set = GraphicsFactory::createTextureSet();
    recordingLog().add(RecOp::FactoryTextureSet, {set->registryId});
    return set;
}

KdUniformBuffer* GraphicsFactory_Rec::createUniformBuffer(uint32_t usage) {
    auto* buffer = new KdUniformBuffer_Rec(usage);
    recordingLog().add(RecOp::FactoryUniformBuffer, {buffer->registryId, usage});
    return buffer;
}

KdShader* GraphicsFactory_Rec::createShader(const std::string& name, const ShaderStateKey& key) {
    auto* shader = new KdShader_Rec(name, key);
    recordingLog().add(RecOp::FactoryShader, {shader->registryId, key.family(), key.isFamilyOnly() ? 1 : 0});
    return shader;
}

KdShaderUniformLinker* GraphicsFactory_Rec::createUniformLinker(int typeCode) {
    recordingLog().add(RecOp::FactoryLinker, {typeCode});
    return new KdShaderUniformLinker_Rec();
}

// --- Driver --------------------------------------------------------------------

GraphicsDriver_Rec::GraphicsDriver_Rec(RecordingProfile profile)
    : profile_(profile), values_(recordingProfileValues(profile)) {}

GraphicsDriver_Rec::~GraphicsDriver_Rec() { recordingLog().add(RecOp::DriverDelete); }

void GraphicsDriver_Rec::initDevice() {
    GraphicsLockGuard hold;
    recordingLog().add(RecOp::DriverInitDevice);
    applyRecordingProfile(profile_, *this);
}

void GraphicsDriver_Rec::drawCommand(const QueuedDrawCommand& command) {
    recordingLog().add(RecOp::DriverDrawCommand, {int64_t(command.values[0]), int64_t(command.values[1])});
}

void GraphicsDriver_Rec::setDepthRange(float nearValue, float farValue) {
    if (nearValue == depthRange_[0] && farValue == depthRange_[1]) return;
    depthRange_[0] = nearValue;
    depthRange_[1] = farValue;
    recordingLog().add(RecOp::DriverDepthRange, {milli(nearValue), milli(farValue)});
}

void GraphicsDriver_Rec::setViewports(const ViewportRect* rects, int count) {
    if (count >= 16) {
        KELD_LOG_ERROR("%d viewports at once: at most 15", count);
        fatalAssert(false);
    }
    for (int i = 0; i < count; ++i) {
        recordingLog().add(RecOp::DriverViewport, {rects[i].x, rects[i].y, rects[i].width, rects[i].height});
    }
    // Matches no real call: the next single viewport reaches the device.
    resetStateCache({222222, 333333, 0, 0}, 0, lineWidth());
}

void GraphicsDriver_Rec::applyViewport(const ViewportRect& rect) {
    recordingLog().add(RecOp::DriverViewport, {rect.x, rect.y, rect.width, rect.height});
}

void GraphicsDriver_Rec::applyScissor(uint64_t packedRect) {
    recordingLog().add(RecOp::DriverScissor, {int16_t(packedRect & 0xFFFF), int16_t((packedRect >> 16) & 0xFFFF),
                                              int64_t((packedRect >> 32) & 0xFFFF), int64_t(packedRect >> 48)});
}

void GraphicsDriver_Rec::bindTexture(KdShader* program, int unit, KdTexture* texture) {
    recordingLog().add(RecOp::DriverBindTexture, {unit, texture ? texture->registryId : -1});
}

void GraphicsDriver_Rec::applyLineWidth(int32_t width) { recordingLog().add(RecOp::DriverLineWidth, {width}); }

void GraphicsDriver_Rec::releaseDeviceResources() { recordingLog().add(RecOp::DriverReleaseDeviceResources); }

void GraphicsDriver_Rec::precompileShaders(const std::vector<ShaderRequest>& requests) {
    GraphicsLockGuard hold;
    for (const ShaderRequest& request : requests) precompileShader(request.name, request.key);
}

std::vector<uint8_t> GraphicsDriver_Rec::readTexturePixels(KdTexture* texture) {
    recordingLog().add(RecOp::DriverReadPixels, {texture ? texture->registryId : -1});
    const auto* recorded = dynamic_cast<const KdTexture_Rec*>(texture);
    return recorded ? recorded->image(0) : std::vector<uint8_t>();
}

void GraphicsDriver_Rec::finishCurrentPass() { recordingLog().add(RecOp::DriverFinishPass); }
void GraphicsDriver_Rec::onBeginFrame() { recordingLog().add(RecOp::DriverBeginFrame); }
void GraphicsDriver_Rec::onBeginCommands() { recordingLog().add(RecOp::DriverBeginCommands); }
void GraphicsDriver_Rec::onEndFrame() { recordingLog().add(RecOp::DriverEndFrame); }

}  // namespace keld
