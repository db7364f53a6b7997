#include "engine/graphics/renderer/ScreenshotController.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/providers/UIBounds.h"

namespace keld {

namespace {


// Truncated towards zero; NaN is 0 and values beyond int32 saturate, so no
// conversion is undefined.
int32_t truncated(double v) {
    if (!(v == v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return int32_t(v);
}

bool fitsInt(float v) { return v > -2147483648.0f && v < 2147483648.0f; }

bool screenTurned() { return std::fabs(std::fabs(screenAngleDegrees()) - 90.0f) < 0.01f; }

// [origin, origin + length) inside [0, extent); length 0 when nothing is.
void clampSpan(int64_t origin, int64_t length, int64_t extent, int32_t& outOrigin, int32_t& outLength) {
    const int64_t from = std::clamp<int64_t>(origin, 0, std::max<int64_t>(extent, 0));
    const int64_t to = std::min(origin + length, extent);
    outOrigin = int32_t(from);
    outLength = int32_t(std::max<int64_t>(to - from, 0));
}

}  // namespace

ScreenshotController::~ScreenshotController() {
    if (listening_.load()) {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                          SpecificFunctor<ScreenshotController, Event*>(
                                              this, &ScreenshotController::publishScreenshot));
    }
    // A framebuffer still holding our read-back must not call into us.
    if (auto* framebuffer = framebuffer_.as<KdFramebuffer>()) {
        if (framebuffer->readbackPending() && framebuffer->readbackRequest().target == this)
            framebuffer->requestReadback(ReadbackRequest{});
    }
}

void ScreenshotController::request(int32_t outputWidth, int32_t outputHeight, float x, float y, float width,
                                   float height) {
    const KdGraphicsDriver* driver = graphicsDriver();
    const int32_t maxSize = driver && driver->maxTextureSize > 0 ? driver->maxTextureSize : kDefaultMaxSize;
    ScopedLock hold(lock_);
    pending_.store(true);
    if (outputWidth < 1 || outputHeight < 1 || outputWidth > maxSize || outputHeight > maxSize) {
        pending_.store(false);
        logMessage("screenshot of %d x %d dropped: each side must be 1 to %d", outputWidth, outputHeight, maxSize);
        return;
    }
    if (!fitsInt(x) || !fitsInt(y) || !fitsInt(width) || !fitsInt(height)) {
        pending_.store(false);
        logMessage("screenshot dropped: its region is not a finite rectangle");
        return;
    }
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    regionX_ = int32_t(x);
    regionY_ = int32_t(y);
    regionWidth_ = int32_t(width);
    regionHeight_ = int32_t(height);
    // The image must have the region's shape.
    const double outputAspect = double(outputWidth) / double(outputHeight);
    const double regionAspect = regionHeight_ != 0 ? double(regionWidth_) / double(regionHeight_) : HUGE_VAL;
    if (!(std::fabs(outputAspect - regionAspect) < 0.01)) pending_.store(false);
}

ScreenshotController::CaptureGeometry ScreenshotController::captureGeometry(const CaptureInputs& in) const {
    ScopedLock hold(lock_);
    CaptureGeometry g;
    g.flipRows = in.flipRows;
    g.pixelSize = in.attachmentFormat == KdTexture::kFormatRgba8 ? 4 : 3;
    g.captureWidth = in.rotated ? outputHeight_ : outputWidth_;
    g.captureHeight = in.rotated ? outputWidth_ : outputHeight_;
    const double tw = in.attachmentWidth;
    const double th = in.attachmentHeight;
    const double layoutW = in.layoutWidth;
    const double layoutH = in.layoutHeight;
    if (!(layoutW > 0.0 && layoutH > 0.0) || tw <= 0.0 || th <= 0.0) return g;
    const double xs = truncated(double(regionX_) + double(in.boundsX) * double(in.boundsScale));
    const double ys = truncated(double(regionY_) + double(in.boundsY) * double(in.boundsScale));
    int64_t sx, sy, sw, sh, extentX, extentY;
    if (!in.rotated) {
        sx = truncated(xs / layoutW * tw);
        sy = truncated(ys / layoutH * th);
        sw = truncated(regionWidth_ / layoutW * tw);
        sh = truncated(regionHeight_ / layoutH * th);
        extentX = in.attachmentWidth;
        extentY = in.attachmentHeight;
    } else {
        // The screen is turned: layout y runs along the attachment's x.
        sx = truncated(ys / layoutH * th);
        sy = truncated(xs / layoutW * tw);
        sw = truncated(regionHeight_ / layoutH * th);
        sh = truncated(regionWidth_ / layoutW * tw);
        extentX = in.attachmentHeight;
        extentY = in.attachmentWidth;
    }
    // Never past the attachment itself either: back ends read exactly this.
    extentX = std::min<int64_t>(extentX, in.attachmentWidth);
    extentY = std::min<int64_t>(extentY, in.attachmentHeight);
    clampSpan(sx, sw, extentX, g.source.x, g.source.width);
    clampSpan(sy, sh, extentY, g.source.y, g.source.height);
    if (g.source.width == 0 || g.source.height == 0) g.source.width = g.source.height = 0;
    return g;
}

bool ScreenshotController::startCapture(const CaptureInputs& inputs) {
    ScopedLock hold(lock_);
    if (!pending_.exchange(false)) return false;
    geometry_ = captureGeometry(inputs);
    if (geometry_.source.width == 0) {
        logMessage("screenshot not taken: its region lies outside the %d x %d image", inputs.attachmentWidth,
                   inputs.attachmentHeight);
        return false;
    }
    return true;
}

void ScreenshotController::beginCapture(KdFramebuffer* framebuffer, int attachment) {
    if (!pending_.load()) return;
    CaptureInputs in;
    if (const KdTexture* texture = framebuffer ? framebuffer->colorAttachment(attachment) : nullptr) {
        in.attachmentWidth = texture->width;
        in.attachmentHeight = texture->height;
        in.attachmentFormat = texture->format;
    }
    in.rotated = screenTurned();
    in.flipRows = graphicsApi() == kGraphicsApiOpenGlEs;
    if (const IUIBounds* bounds = uiBounds()) {
        in.boundsX = bounds->getX();
        in.boundsY = bounds->getY();
        in.boundsScale = bounds->scale();
    }
    in.layoutWidth = stageWidth();
    in.layoutHeight = stageHeight();
    if (!startCapture(in)) return;
    framebuffer_.reset(framebuffer);
    const CaptureGeometry g = geometry();
    framebuffer->requestReadback(ReadbackRequest{attachment, g.source, g.pixelSize, this});
}

void ScreenshotController::fillCapture(uint32_t color) {
    if (!pending_.load()) return;
    const bool rotated = screenTurned();
    {
        ScopedLock hold(lock_);
        if (!pending_.exchange(false)) return;
        geometry_ = CaptureGeometry{};
        geometry_.captureWidth = rotated ? outputHeight_ : outputWidth_;
        geometry_.captureHeight = rotated ? outputWidth_ : outputHeight_;
        imageWidth_ = outputWidth_;
        imageHeight_ = outputHeight_;
        readback_.clear();
        const size_t pixels = size_t(geometry_.captureWidth) * size_t(geometry_.captureHeight);
        output_.resize(pixels * 3);
        const uint8_t rgb[3] = {uint8_t(color >> 24), uint8_t(color >> 16), uint8_t(color >> 8)};
        uint8_t* to = output_.data();
        for (size_t i = 0; i < pixels; ++i, to += 3) {
            to[0] = rgb[0];
            to[1] = rgb[1];
            to[2] = rgb[2];
        }
    }
    schedulePublication();
}

uint8_t* ScreenshotController::readbackBuffer(size_t size) {
    ScopedLock hold(lock_);
    readback_.resize(size);
    return readback_.data();
}

void ScreenshotController::finishCapture() {
    {
        ScopedLock hold(lock_);
        const CaptureGeometry& g = geometry_;
        const size_t need = size_t(g.source.width) * size_t(g.source.height) * size_t(g.pixelSize);
        const size_t bytes = size_t(std::max(g.captureWidth, 0)) * size_t(std::max(g.captureHeight, 0)) * 3;
        const size_t got = readback_.size();
        bool scaled = false;
        if (need != 0 && bytes != 0 && got >= need) {
            output_.resize(bytes);
            scaled = scaler_.scale(readback_.data(), g.source.width, g.source.height, g.pixelSize, output_.data(),
                                   g.captureWidth, g.captureHeight, g.flipRows);
        }
        readback_.clear();
        if (!scaled) {
            output_.clear();
            logMessage("screenshot not taken: %zu bytes read back for a %d x %d region", got, g.source.width,
                       g.source.height);
            return;
        }
        imageWidth_ = outputWidth_;
        imageHeight_ = outputHeight_;
    }
    schedulePublication();
}

void ScreenshotController::schedulePublication() {
    // Registered once and kept: adding a listener allocates, and the handler
    // does nothing while no image waits.
    if (listening_.exchange(true)) return;
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor<ScreenshotController, Event*>(
                                                                   this, &ScreenshotController::publishScreenshot));
}

void ScreenshotController::publishScreenshot(Event*) {
    // Held through the dispatch, so a read-back on another thread cannot
    // move the pixels while listeners copy them.
    ScopedLock hold(lock_);
    if (output_.empty()) return;
    event_.target = nullptr;
    event_.propagate = true;
    event_.setPointer("pixels", output_.data());
    event_.setInt("width", imageWidth_);
    event_.setFloat("width", float(imageWidth_));
    event_.setInt("height", imageHeight_);
    event_.setFloat("height", float(imageHeight_));
    graphicsEventDispatcher().dispatch(event_);
    output_.clear();
}

ScreenshotController::CaptureGeometry ScreenshotController::geometry() const {
    ScopedLock hold(lock_);
    return geometry_;
}

size_t ScreenshotController::outputBytes() const {
    ScopedLock hold(lock_);
    return output_.size();
}

}  // namespace keld
