#include "engine/graphics/renderer/ScreenshotController.h"

namespace keld {

void ScreenshotController::request(int32_t, int32_t, float, float, float, float) { pending_ = true; }

void ScreenshotController::beginCapture(KdFramebuffer*, int) { pending_ = false; }

void ScreenshotController::fillCapture(uint32_t) { pending_ = false; }

uint8_t* ScreenshotController::readbackBuffer(size_t) { return nullptr; }

void ScreenshotController::finishCapture() {}

}  // namespace keld
