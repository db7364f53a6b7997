#include "engine/graphics/renderer/ScreenQueuesPass.h"

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

ScreenQueuesPass::ScreenQueuesPass() : RenderPass("ScreenQueuesPass") {}

void ScreenQueuesPass::setClearColor(float r, float g, float b, float a) {
    clearColor[0] = r;
    clearColor[1] = g;
    clearColor[2] = b;
    clearColor[3] = a;
}

void ScreenQueuesPass::render() {
    KdGraphicsDriver* driver = graphicsDriver();
    KdFramebuffer* screen = driver ? driver->currentScreenFramebuffer() : nullptr;
    if (!screen) return;
    // The screen's attachments load by clearing: binding clears them.
    screen->setClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    screen->bindForDrawing();
    const uint32_t size = screen->size();
    driver->setViewport(0, 0, int32_t(size & 0xFFFF), int32_t(size >> 16), 0.0f, 1.0f);
    renderQueueLists(0, kQueueLists);
}

std::unique_ptr<ScreenQueuesPass> ScreenQueuesPass::install() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return nullptr;
    auto pass = std::make_unique<ScreenQueuesPass>();
    graphics->passChain().append(pass.get());
    graphics->setMainPass(pass.get());
    return pass;
}

void ScreenQueuesPass::uninstall(std::unique_ptr<ScreenQueuesPass>& pass) {
    if (!pass) return;
    if (IGraphics* graphics = graphicsInstance()) {
        if (graphics->mainPass() == pass.get()) graphics->setMainPass(nullptr);
        graphics->passChain().remove(pass.get());
    }
    pass.reset();
}

}  // namespace keld
