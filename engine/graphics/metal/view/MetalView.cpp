#include "engine/graphics/metal/view/MetalView.h"

#include "engine/app/Device.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/metal/driver/GraphicsDriver_Mtl.h"
#include "engine/graphics/providers/UIBounds.h"

namespace keld {

void MetalView::startUp() {
    if (started_) return;
    GraphicsLockGuard lock;
    initGraphics(1, 9, 61);
    const uint64_t dims = getDims();
    const int32_t width = dimsWidth(dims);
    const int32_t height = dimsHeight(dims);
    setDeviceScreenSize(width, height, width > height);
    if (IUIBounds* bounds = uiBounds()) bounds->applySafeArea();
    setPendingScreenSize(width, height);
    applyPendingScreenSize(false);
    setViewInitialised(true);
    if (layer_) {
        layer_->setDevice(platformMetalDevice());
        layer_->setPixelFormat(mtl::kPixelFormatBGRA8Unorm);
        layer_->setFramebufferOnly(true);
        layer_->setDrawableSize(uint32_t(width), uint32_t(height));
        if (GraphicsDriver_Mtl* driver = GraphicsDriver_Mtl::instance()) driver->setLayer(layer_);
    }
    started_ = true;
}

void MetalView::resizeSurface() {
    const uint64_t dims = getDims();
    const int32_t width = dimsWidth(dims);
    const int32_t height = dimsHeight(dims);
    if (layer_) layer_->setDrawableSize(uint32_t(width), uint32_t(height));
    if (width > 0 && height > 0) setPendingScreenSize(width, height);
    if (IUIBounds* bounds = uiBounds()) bounds->applySafeArea();
}

}  // namespace keld
