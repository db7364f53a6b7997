#include "engine/graphics/passes/RenderPassTexture.h"

#include <vector>

#include "engine/core/os/Log.h"
#include "engine/core/string/PathNames.h"
#include "engine/files/FileLocations.h"
#include "engine/files/KeldWriteFile.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

RenderPassTexture::RenderPassTexture(KdTexture* target) : RenderPass("RenderPass"), target_(target) {
    // The queues keep their batches: the layer drawn may be one of the
    // application's, whose queues the main pass draws after this pass in the
    // same frame. The queues' next prepare or their clear at the end of the
    // frame lets the batches go.
    releaseBatches_ = false;
    GraphicsFactory* factory = graphicsFactory();
    if (!factory || !target) return;
    GraphicsLockGuard hold;
    depth_ = factory->createTexture();
    depth_->setup(KdTexture::kUsageSampled | KdTexture::kUsageRenderTarget, KdTexture::kKind2D, KdTexture::kFormatDepthStencil,
                  target->width, target->height, 1, 0);
    framebuffer_ = factory->createFramebuffer(kFramebufferKind);
    framebuffer_->name = "rendertexturefbo";
    framebuffer_->setColorAttachment(0, target, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    framebuffer_->setDepthAttachment(depth_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreNothing);
    framebuffer_->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

RenderPassTexture::~RenderPassTexture() {
    IGraphics* graphics = graphicsInstance();
    if (graphics) {
        if (framebuffer_) graphics->releaseFramebuffer(framebuffer_);
        if (depth_) graphics->releaseTexture(depth_);
        return;
    }
    GraphicsLockGuard hold;
    delete framebuffer_;
    delete depth_;
}

void RenderPassTexture::setClearColor(int red, int green, int blue, float alpha) {
    if (!framebuffer_) return;
    framebuffer_->setClearColor(float(double(red) / 255.0), float(double(green) / 255.0),
                                float(double(blue) / 255.0), alpha);
}

void RenderPassTexture::prepare() {
    RenderPass::prepare();
    if (!framebuffer_) return;
    // The target may have been resized since the last request.
    if (depth_->width != target_->width || depth_->height != target_->height) {
        depth_->resize(target_->width, target_->height);
    }
    framebuffer_->attachTextures();
}

void RenderPassTexture::render() {
    if (!framebuffer_) return;
    framebuffer_->bindForDrawing();
    if (hasVisibleQueues()) renderQueueLists(-1, -1);
    if (!outputFile_.empty()) writeOutputFile();
}

void RenderPassTexture::writeOutputFile() {
    KdGraphicsDriver* driver = graphicsDriver();
    if (!driver) return;
    const int32_t width = target_->width;
    const int32_t height = target_->height;
    const std::vector<uint8_t> pixels = driver->readTexturePixels(target_);
    // The writers read width x height x 4 bytes: anything else would be read
    // past or be a different picture.
    if (pixels.empty() || pixels.size() != size_t(width) * size_t(height) * 4) {
        KELD_LOG_ERROR("render to texture \"%s\": the read-back gave %zu bytes for %d x %d pixels; no file written",
                       outputFile_.c_str(), pixels.size(), int(width), int(height));
        return;
    }
    KeldWriteFile file(outputFile_, kLocationDocuments, false);
    const std::string extension = fileExtensionLowerCase(outputFile_);
    int32_t written = 1;
    if (extension == "png") written = file.writePng(pixels.data(), width, height);
    else if (extension == "bmp") written = file.writeBmp(pixels.data(), width, height);
    else if (extension == "jpg") written = file.writeJpeg(pixels.data(), width, height);
    if (!file.close() || !written) KELD_LOG_ERROR("render to texture: writing \"%s\" failed", outputFile_.c_str());
}

void RenderPassTexture::releaseTargets() {
    if (framebuffer_) framebuffer_->detachTextures();
    if (depth_) depth_->release();
    if (target_) target_->release();
}

}  // namespace keld
