#pragma once
// Captures one frame as an RGB image of a requested size and publishes it on
// the renderer's event dispatcher. A request only arms the controller; the
// pass that draws the final image starts the capture (beginCapture), or fills
// it with its clear colour when it drew nothing (fillCapture).

#include <cstddef>
#include <cstdint>

#include "engine/core/object/EventDispatcher.h"
#include "engine/graphics/objects/ReadbackTarget.h"

namespace keld {

class KdFramebuffer;

class ScreenshotController : public EventDispatcher, public ReadbackTarget {
public:
    ScreenshotController() = default;
    ~ScreenshotController() override = default;

    // Arms a capture of the region (layout units) scaled to the output size.
    void request(int32_t outputWidth, int32_t outputHeight, float x, float y, float width, float height);
    // A capture is requested and not yet started.
    bool pending() const { return pending_; }
    // Starts the capture of the framebuffer's colour attachment at the end of
    // its pass; nothing unless pending.
    void beginCapture(KdFramebuffer* framebuffer, int attachment);
    // The image is one colour (0xRRGGBBAA, alpha ignored); nothing unless
    // pending.
    void fillCapture(uint32_t color);

    // ReadbackTarget.
    uint8_t* readbackBuffer(size_t size) override;
    void finishCapture() override;

protected:
    bool pending_ = false;
};

}  // namespace keld
