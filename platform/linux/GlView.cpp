#include "platform/linux/GlView.h"

#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/providers/UIBounds.h"
#include "platform/linux/LinuxDevice.h"

namespace keld::linux_platform {

namespace {

void updateUIBounds() {
    if (IUIBounds* bounds = uiBounds()) bounds->applySafeArea();
}

}  // namespace


bool chooseGraphicsInterface(int contextVersion) {
    for (int api : bootUpGraphicsApiOrder()) {
        if (!isGraphicsApiSupported(api) || api != kGraphicsApiOpenGlEs) continue;
        setGraphicsApi(api, contextVersion >= 30 ? 30 : 20);
        if (Device* device = Device::instance()) {
            device->graphicsApi = api;
            device->graphicsApiVersion = graphicsApiVersion();
        }
        return true;
    }
    return false;
}

void GlView::startUp() {
    if (started_) return;
    GraphicsLockGuard lock;
    initGraphics(1, 9, 61);
    const uint64_t dims = getDims();
    const int32_t width = dimsWidth(dims);
    const int32_t height = dimsHeight(dims);
    setDeviceScreenSize(width, height, width > height);
    updateUIBounds();
    setPendingScreenSize(width, height);
    applyPendingScreenSize(false);
    setViewInitialised(true);
    started_ = true;
}

void GlView::resizeSurface() {
    (void)getDims();
    updateUIBounds();
}

void GlView::publishSize(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return;
    setPendingScreenSize(width, height);
    if (viewInitialised()) setPlatformSizeChangePending(true);
}

void GlView::serveHandshake() {
    if (!screenSizeHandshake().isWaiting() || !platformSizeChangePending()) return;
    updateUIBounds();
    setPlatformSizeChangePending(false);
    screenSizeHandshake().post(0);
}

void GlView::cancelHandshake() {
    if (screenSizeHandshake().isWaiting()) {
        setCancelScreenResize(true);
        setPlatformSizeChangePending(false);
        screenSizeHandshake().post(0);
    }
}

void GlView::blitScreenToWindow(int32_t width, int32_t height) {
    KdGraphicsDriver* driver = graphicsDriver();
    auto* screen = driver ? static_cast<KdFramebuffer_Gl*>(driver->currentScreenFramebuffer()) : nullptr;
    GraphicsDriver_Gl* glDriver = GraphicsDriver_Gl::instance();
    if (!screen || !glDriver || screen->glName() == 0 || screen->glName() == KdFramebuffer_Gl::kUnknownName) return;
    GraphicsLockGuard lock;
    const uint32_t size = screen->size();
    GlFunctions& g = gl();
    glDriver->bindReadFramebuffer(screen->glName());
    glDriver->bindDrawFramebuffer(0);
    g.glBlitFramebuffer(0, 0, GLint(size & 0xFFFF), GLint(size >> 16), 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    glDriver->bindFramebuffer(0);
}

bool GlView::readScreen(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) {
    KdGraphicsDriver* driver = graphicsDriver();
    auto* screen = driver ? static_cast<KdFramebuffer_Gl*>(driver->currentScreenFramebuffer()) : nullptr;
    GraphicsDriver_Gl* glDriver = GraphicsDriver_Gl::instance();
    if (!screen || !glDriver || screen->glName() == 0 || screen->glName() == KdFramebuffer_Gl::kUnknownName) return false;
    GraphicsLockGuard lock;
    const uint32_t size = screen->size();
    width = int32_t(size & 0xFFFF);
    height = int32_t(size >> 16);
    if (width < 1 || height < 1) return false;
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    GlFunctions& g = gl();
    glDriver->bindReadFramebuffer(screen->glName());
    g.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    g.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}

}  // namespace keld::linux_platform
