// Starting and stopping the renderer and its draw phase in the application
// frame (declared with the renderer's hooks in context/GraphicsStartup.h).
#include "engine/graphics/context/GraphicsStartup.h"

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/RendererHooks.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

void initGraphics(int screenFramebufferCount, int colorFormat, int depthFormat) {
    if (graphicsInstance()) return;
    if (graphicsApi() == kGraphicsApiNone) {
        KELD_LOG_ERROR("initGraphics before a graphics interface was chosen");
        fatalAssert(false);
    }
    GraphicsLockGuard hold;
    graphicsBootEvents().dispatchEvent(GraphicsBootEvents::GRAPHICS_CREATE_FACTORY);
    graphicsBootEvents().dispatchEvent(GraphicsBootEvents::GRAPHICS_CREATE_DRIVER);
    KdGraphicsDriver* driver = graphicsDriver();
    if (!graphicsFactory() || !driver) {
        KELD_LOG_ERROR("no graphics back end answered interface %d version %d", graphicsApi(), graphicsApiVersion());
        fatalAssert(false);
    }
    driver->initDevice();
    driver->createScreenFramebuffers(screenFramebufferCount, uint8_t(colorFormat), uint8_t(depthFormat));
    setGraphicsInstance(new IGraphics());
    runTextureProbeHook();
    if (!graphicsCapabilities.hasStencilBuffer || !graphicsCapabilities.hasDepthTextures) {
        if (Device* device = Device::instance()) device->gpuPower = 1;
    }
    graphicsBootEvents().dispatchEvent(GraphicsBootEvents::GRAPHICS_READY);
    IGraphics* graphics = graphicsInstance();
    graphics->resetFrameState();
    graphics->init();
    setRendererHooks(&drawFrameWithRenderer, &shutdownGraphics);
}

void shutdownGraphics() {
    if (!graphicsInstance() && !graphicsDriver() && !graphicsFactory()) return;
    GraphicsLockGuard hold;
    graphicsBootEvents().dispatchEvent(GraphicsBootEvents::GRAPHICS_SHUTDOWN);
    setRendererHooks(nullptr, nullptr);
    IGraphics* graphics = graphicsInstance();
    KdGraphicsDriver* driver = graphicsDriver();
    if (driver) driver->releaseScreenFramebuffers();
    if (graphics) {
        graphics->releaseDeviceResources();
        graphics->endFrame();
    }
    // Every GPU object is freed while the renderer's rings and the back end
    // that made it still exist: the shaders (their pipelines go to the
    // rings), then what the driver owns, then the rings with IGraphics.
    KdShader::deleteAllShaders();
    if (driver) driver->releaseOwnedObjects();
    delete graphics;
    setGraphicsInstance(nullptr);
    delete driver;
    setGraphicsDriver(nullptr);
    delete graphicsFactory();
    setGraphicsFactory(nullptr);
    clearCameraFrameList();
}

void drawFrameWithRenderer(KeldApplication& app) {
    IGraphics* graphics = graphicsInstance();
    if (!graphics || graphics->deviceResourcesLost()) {
        // No frame may run while the device resources are released; the
        // queues and the frame's cameras are let go all the same.
        app.fillLayerQueues();
        runEndOfDrawHook();
        clearCameraFrameList();
        app.afterLayersRendered();
        GlobalEvents::dispatchEvent(GlobalEvents::DRAW_END);
        return;
    }
    graphics->beginFrame(frameStep());
    runFrameStartHook();
    app.fillLayerQueues();
    GraphicsLockGuard hold;
    graphics->finalRender();
    graphics->endFrame();
    runEndOfDrawHook();
    app.afterLayersRendered();
    graphics->afterFrame();
    GlobalEvents::dispatchEvent(GlobalEvents::DRAW_END);
}

}  // namespace keld
