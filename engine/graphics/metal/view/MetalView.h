#pragma once
// The Metal view without the platform's window: the renderer's start-up on
// Metal under the graphics lock (as the OpenGL ES view does), then its
// layer: the platform's device, BGRA8 pixels, framebuffer-only, the
// drawable size, handed to the driver before the lock is let go. Resizing
// gives the layer and the screen the new drawable size.

#include <cstdint>
#include <functional>

#include "engine/graphics/context/ViewMeasure.h"
#include "engine/graphics/metal/api/MetalApi.h"

namespace keld {

class MetalView {
public:
    MetalView(std::function<ViewMeasure()> measure, MtlRef<MtlLayer> layer)
        : measure_(std::move(measure)), layer_(std::move(layer)) {}

    // Under the graphics lock: initGraphics(1, 9, 61), the device screen
    // size, the UI bounds' safe area, the pending size applied,
    // viewInitialised; then the layer. Once.
    void startUp();
    bool started() const { return started_; }
    // The drawable in pixels (packViewDims of the measure).
    uint64_t getDims() const { return packViewDims(measure_()); }
    // The layer's drawable size and the pending screen size from getDims.
    void resizeSurface();
    MtlLayer* layer() const { return layer_.get(); }

private:
    std::function<ViewMeasure()> measure_;
    MtlRef<MtlLayer> layer_;
    bool started_ = false;
};

}  // namespace keld
