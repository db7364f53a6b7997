// Render-to-texture requests of texture resources: made by their owners,
// started in the draw phase right after the renderer's frame begins (the
// frame-start hook installed here, since the renderer stands below), ended
// by the renderer after each pass's finish step.
#include <algorithm>
#include <utility>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/passes/RenderPassTexture.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/resources/texture/TextureRenderSource.h"

namespace keld {

namespace {


// Walks the textures in request order: each pending request with a source
// updates the source's camera and starts; its pass joins the frame.
void startRequests() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    // By index: filling a layer may make another render target.
    std::vector<TextureData*>& targets = TextureData::renderTargetTextures();
    for (size_t i = 0; i < targets.size(); ++i) {
        TextureData* texture = targets[i];
        const RenderToTextureRequest& request = texture->renderRequest();
        if (!request.pending || !request.source || request.pass) continue;
        texture->beginRenderToTexture();
        if (RenderPass* pass = texture->renderRequest().pass) graphics->renderToTexturePasses().push_back(pass);
    }
}

void endRequest(RenderPass* pass) {
    for (TextureData* texture : TextureData::renderTargetTextures()) {
        if (texture->renderRequest().pass == pass) {
            texture->endRenderToTexture();
            return;
        }
    }
}

void installHooks() {
    setFrameStartHook(&startRequests);
    setRenderToTextureEndHook(&endRequest);
}

void removeHooks() {
    setFrameStartHook(nullptr);
    setRenderToTextureEndHook(nullptr);
}

INITIALIZER(installHooks, removeHooks);

}  // namespace

bool TextureData::makeRenderTarget(int32_t width, int32_t height) {
    KdTexture* texture = ensureTexture();
    if (!texture || width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) return false;
    {
        GraphicsLockGuard hold;
        texture->setup(KdTexture::kUsageSampled | KdTexture::kUsageRenderTarget, KdTexture::kKind2D, KdTexture::kFormatRgba8,
                       uint16_t(width), uint16_t(height), 1, 0);
    }
    setSizes(width, height);
    fromMemory = true;
    loaded = true;
    return true;
}

void TextureData::requestRenderToTexture(std::unique_ptr<TextureRenderSource> source, std::string outputFile,
                                         bool destroySourceWhenDone) {
    // A request that is running this frame keeps its source until it ends.
    if (renderRequest_.pass) {
        KELD_LOG_ERROR("texture \"%s\": a render to texture is running; the new request is dropped", name.c_str());
        return;
    }
    if (renderRequest_.source && renderRequest_.destroySourceWhenDone && renderRequest_.source->alive() &&
        renderRequest_.source != source) {
        renderRequest_.source->destroyLater();
    }
    renderRequest_.source = std::move(source);
    renderRequest_.outputFile = std::move(outputFile);
    renderRequest_.destroySourceWhenDone = destroySourceWhenDone;
    renderRequest_.pending = renderRequest_.source != nullptr;
    std::vector<TextureData*>& targets = renderTargetTextures();
    if (std::find(targets.begin(), targets.end(), this) == targets.end()) targets.push_back(this);
}

void TextureData::setRenderClearColor(int32_t red, int32_t green, int32_t blue, float alpha) {
    renderRequest_.clearRed = red;
    renderRequest_.clearGreen = green;
    renderRequest_.clearBlue = blue;
    renderRequest_.clearAlpha = alpha;
}

void TextureData::beginRenderToTexture() {
    RenderToTextureRequest& request = renderRequest_;
    if (!request.pending || !request.source || request.pass) return;
    if (!request.source->alive() || !texture_) {
        // The display object went before its turn: nothing to draw.
        logMessage("texture \"%s\": the render to texture lost its display object", name.c_str());
        request.source.reset();
        request.pending = false;
        return;
    }
    request.source->updateCamera();
    request.pass = new RenderPassTexture(texture_);
    request.pass->setOutputFile(request.outputFile);
    request.pass->setClearColor(request.clearRed, request.clearGreen, request.clearBlue, request.clearAlpha);
    request.source->linkQueuesAndFill(request.pass);
}

void TextureData::endRenderToTexture() {
    RenderToTextureRequest& request = renderRequest_;
    if (request.source && request.source->alive() && request.pass) request.source->unlinkQueues(request.pass);
    delete request.pass;
    request.pass = nullptr;
    if (request.source && request.destroySourceWhenDone && request.source->alive()) request.source->destroyLater();
    request.source.reset();
    request.pending = false;
}

void TextureData::dropRenderRequest() {
    if (renderRequest_.pass) {
        if (IGraphics* graphics = graphicsInstance()) std::erase(graphics->renderToTexturePasses(), renderRequest_.pass);
        endRenderToTexture();
    }
    renderRequest_.source.reset();
    renderRequest_.pending = false;
}

}  // namespace keld
