#pragma once
// Captures one frame as an RGB image of a requested size and publishes it on
// the renderer's event dispatcher. A request only arms the controller; the
// pass that draws the final image starts the capture (beginCapture), or fills
// it with its clear colour when it drew nothing (fillCapture). The back end
// reads the region into readbackBuffer and calls finishCapture, which scales
// it; the next scene update publishes it as a DataEvent of type 3 ("pixels",
// "width", "height"), whose pixels live only during the dispatch.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/Mutex.h"
#include "engine/graphics/objects/ReadbackTarget.h"
#include "engine/graphics/renderer/ScreenshotScaler.h"

namespace keld {

class KdFramebuffer;

class ScreenshotController : public EventDispatcher, public ReadbackTarget {
public:
    // The finished screenshot's event type on graphicsEventDispatcher.
    static constexpr int EVENT_SCREENSHOT = 3;
    // A largest output side for when no driver says its texture limit.
    static constexpr int32_t kDefaultMaxSize = 4096;

    // What the capture geometry reads besides the request.
    struct CaptureInputs {
        int32_t attachmentWidth = 0;
        int32_t attachmentHeight = 0;
        int32_t attachmentFormat = 0;
        bool rotated = false;   // the screen turned by 90 degrees
        bool flipRows = false;  // read-back rows run bottom-up (OpenGL ES)
        float boundsX = 0.0f;   // the UI bounds' left and top edges and scale
        float boundsY = 0.0f;
        float boundsScale = 1.0f;
        float layoutWidth = 480.0f;  // the layout units the region is in
        float layoutHeight = 320.0f;
    };
    // Where a capture reads and what it makes.
    struct CaptureGeometry {
        int32_t captureWidth = 0;   // the image: the output size, swapped
        int32_t captureHeight = 0;  // when the screen is turned
        PixelRect source;           // in the attachment's pixels
        int32_t pixelSize = 3;      // bytes per read-back pixel
        bool flipRows = false;
    };

    ScreenshotController() = default;
    // Cancels a read-back still waiting on a framebuffer.
    ~ScreenshotController() override;

    // Arms a capture of the region (layout units) scaled to the output size.
    // Dropped (and any armed one with it) when the output's aspect is 0.01
    // or more off the region's, when a side is not positive or above the
    // largest texture, or when the region is not finite.
    void request(int32_t outputWidth, int32_t outputHeight, float x, float y, float width, float height);
    // A capture is requested and not yet started.
    bool pending() const { return pending_.load(); }
    // Starts the capture of the framebuffer's colour attachment at the end of
    // its pass; nothing unless pending. A region outside the attachment
    // publishes nothing.
    void beginCapture(KdFramebuffer* framebuffer, int attachment);
    // The image is one colour (0xRRGGBBAA, alpha ignored); nothing unless
    // pending.
    void fillCapture(uint32_t color);

    // ReadbackTarget.
    uint8_t* readbackBuffer(size_t size) override;
    void finishCapture() override;

    // The scene update's handler: dispatches a finished image, once.
    void publishScreenshot(Event* event);

    // The geometry of the request against these inputs: the source region
    // clamped into the attachment, empty (zero width or height) when none of
    // it is inside.
    CaptureGeometry captureGeometry(const CaptureInputs& inputs) const;
    // beginCapture with the inputs given: true when a read-back of
    // `geometry()` is due. Nothing unless pending.
    bool startCapture(const CaptureInputs& inputs);
    CaptureGeometry geometry() const;
    // Bytes of the finished image waiting for publication (0 when none).
    size_t outputBytes() const;

protected:
    std::atomic<bool> pending_{false};

private:
    // The image waits for the next scene update.
    void schedulePublication();

    mutable Mutex lock_;
    int32_t outputWidth_ = 0;
    int32_t outputHeight_ = 0;
    int32_t regionX_ = 0;
    int32_t regionY_ = 0;
    int32_t regionWidth_ = 0;
    int32_t regionHeight_ = 0;
    CaptureGeometry geometry_;
    // The size the event reports for the image in output_.
    int32_t imageWidth_ = 0;
    int32_t imageHeight_ = 0;
    std::vector<uint8_t> readback_;
    std::vector<uint8_t> output_;
    ScreenshotScaler scaler_;
    DataEvent event_{EVENT_SCREENSHOT};
    std::atomic<bool> listening_{false};
    Reference framebuffer_;
};

}  // namespace keld
