// The screenshot controller from request to finished image, with the back
// end's part played here. Input: a flags byte (bit 0 the screen turned, bit 1
// rows bottom-up, bit 2 the region's height made to fit the output's shape,
// bit 3 the one-colour fill instead of a read-back, bit 4 an RGBA8
// attachment, bits 5-6 a read-back buffer of the asked size, shorter or
// longer), the output width and height (int16 each; 1024-4096 folded below
// 1024 to keep images small), the region (four floats), the attachment's
// width and height (uint16 each, up to 1024), the UI bounds' corner and scale
// and the layout size (five floats), the read-back size difference (a byte),
// then the pixel bytes, repeated. Never a crash or an over-read; a finished
// image is exactly capture width x height x 3 bytes, and none is made from a
// short read-back.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/os/Log.h"
#include "fuzz/ByteReader.h"
#include "engine/graphics/renderer/ScreenshotController.h"
#include "fuzz/FuzzTarget.h"

namespace {

using namespace keld;

int32_t outputSide(int16_t raw) {
    const int32_t side = raw;
    return side >= 1024 && side <= 4096 ? side % 1024 : side;
}

void screenshotCaptureCheck(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "screenshot_capture: %s\n", what);
    std::abort();
}

}  // namespace

KELD_FUZZ_TARGET(screenshot_capture)(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    fuzz::ByteReader in{data, size};
    const uint8_t flags = in.take<uint8_t>();
    const int32_t outputWidth = outputSide(in.take<int16_t>());
    const int32_t outputHeight = outputSide(in.take<int16_t>());
    const float x = in.take<float>();
    const float y = in.take<float>();
    const float width = in.take<float>();
    float height = in.take<float>();
    if ((flags & 4) && outputWidth != 0) height = width * float(outputHeight) / float(outputWidth);
    ScreenshotController::CaptureInputs inputs;
    inputs.attachmentWidth = in.take<uint16_t>() % 1025;
    inputs.attachmentHeight = in.take<uint16_t>() % 1025;
    inputs.attachmentFormat = (flags & 16) ? 9 : 8;
    inputs.rotated = flags & 1;
    inputs.flipRows = flags & 2;
    inputs.boundsX = in.take<float>();
    inputs.boundsY = in.take<float>();
    inputs.boundsScale = in.take<float>();
    inputs.layoutWidth = in.take<float>();
    inputs.layoutHeight = in.take<float>();
    const size_t difference = in.take<uint8_t>();
    const uint8_t* pixels = data + in.at;
    const size_t pixelBytes = size - in.at;

    ScreenshotController controller;
    controller.request(outputWidth, outputHeight, x, y, width, height);
    if (!controller.pending()) return 0;
    screenshotCaptureCheck(outputWidth >= 1 && outputHeight >= 1, "armed without an output size");
    bool finished = true;
    if (flags & 8) {
        controller.fillCapture(0x336699FF);
    } else if (controller.startCapture(inputs)) {
        const ScreenshotController::CaptureGeometry g = controller.geometry();
        screenshotCaptureCheck(g.source.x >= 0 && g.source.y >= 0 && g.source.width > 0 && g.source.height > 0,
              "a region outside the attachment");
        screenshotCaptureCheck(int64_t(g.source.x) + g.source.width <= inputs.attachmentWidth &&
                  int64_t(g.source.y) + g.source.height <= inputs.attachmentHeight,
              "a region past the attachment");
        const size_t asked = size_t(g.source.width) * size_t(g.source.height) * size_t(g.pixelSize);
        size_t given = asked;
        const int mode = (flags >> 5) & 3;
        if (mode == 1) given = asked > difference ? asked - difference - 1 : 0;
        if (mode == 2) given = asked + difference;
        finished = given >= asked;
        uint8_t* to = controller.readbackBuffer(given);
        for (size_t i = 0; i < given && pixelBytes; ++i) to[i] = pixels[i % pixelBytes];
        controller.finishCapture();
    } else {
        finished = false;
    }
    const ScreenshotController::CaptureGeometry g = controller.geometry();
    const size_t expected = finished ? size_t(g.captureWidth) * size_t(g.captureHeight) * 3 : 0;
    screenshotCaptureCheck(controller.outputBytes() == expected, "the image is not capture width x height x 3 bytes");
    controller.publishScreenshot(nullptr);
    screenshotCaptureCheck(controller.outputBytes() == 0, "the image outlived its publication");
    return 0;
}
