#include "platform/linux/HeadlessPlugin.h"

#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "platform/linux/HeadlessEglContext.h"

namespace keld::linux_platform {

HeadlessPlugin::HeadlessPlugin(std::string bundlePath, std::string documentsPath, std::string accountPath)
    : LinuxPlugin(std::move(bundlePath), std::move(documentsPath), std::move(accountPath)) {}

HeadlessPlugin::~HeadlessPlugin() {
    if (inStepMode()) stopStepMode();
}

void HeadlessPlugin::setDrawableSize(int width, int height) {
    if (width >= 1 && height >= 1) {
        width_.store(width);
        height_.store(height);
    }
}

bool HeadlessPlugin::windowShape(int& width, int& height) const {
    width = width_.load();
    height = height_.load();
    return true;
}

void HeadlessPlugin::swapWindowShape() {
    const int width = height_.load(), height = width_.load();
    width_.store(width);
    height_.store(height);
    if (viewRunning()) runOnThread(kWorkGameThread, [width, height] { setPendingScreenSize(width, height); });
}

void HeadlessPlugin::makeGraphicsContextCurrent() {
    if (!rendererEnabled() || noContext_) return;
    HeadlessEglContext* context = HeadlessEglContext::get();
    if (!context || !context->makeCurrent()) {
        noContext_ = true;
        logMessage("HeadlessPlugin: no EGL display (%s): running without a renderer",
                   HeadlessEglContext::failure().c_str());
        return;
    }
    if (view_) return;
    context->loadFunctions();
    startView(recordedVersion_ ? recordedVersion_ : context->version(),
              [this] { return ViewMeasure{double(width_.load()), double(height_.load()), 1.0}; });
}

void HeadlessPlugin::shutDownApplication() {
    LinuxPlugin::shutDownApplication();
    // In step mode the caller's thread keeps the context, as it found it.
    if (!inStepMode() && rendererEnabled() && !noContext_) {
        if (HeadlessEglContext* context = HeadlessEglContext::get()) context->releaseCurrent();
    }
}

bool HeadlessPlugin::startStepMode() {
    if (inStepMode()) return false;
    stepClock_ = std::make_unique<FakeClock>(1000.0);
    setProcessClock(stepClock_.get());
    bootUp();
    initMainThread();
    recordGameThread();
    return startApplication();
}

void HeadlessPlugin::step(int frames) {
    if (!inStepMode()) return;
    for (int i = 0; i < frames; ++i) {
        mainThreadTick();
        runFrame();
        const double frameTime = frameTimeMicroseconds() / 1e6;
        stepClock_->advance(frameTime > 0 ? frameTime : 1.0 / 60.0);
    }
}

void HeadlessPlugin::stopStepMode() {
    if (!inStepMode()) return;
    shutDownApplication();
    clearGameThread();
    setProcessClock(nullptr);
    stepClock_.reset();
}

}  // namespace keld::linux_platform
