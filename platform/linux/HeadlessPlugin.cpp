#include "platform/linux/HeadlessPlugin.h"

#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/WorkQueues.h"
#include "platform/linux/HeadlessEglContext.h"

namespace keld::linux_platform {

HeadlessPlugin::HeadlessPlugin(std::string bundlePath, std::string documentsPath)
    : LinuxPlugin(std::move(bundlePath), std::move(documentsPath)) {}

HeadlessPlugin::~HeadlessPlugin() {
    if (inStepMode()) stopStepMode();
}

void HeadlessPlugin::setDrawableSize(int width, int height) {
    if (width >= 1 && height >= 1) {
        width_ = width;
        height_ = height;
    }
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
    const int width = width_, height = height_;
    startView(recordedVersion_ ? recordedVersion_ : context->version(), [width, height] { return ViewMeasure{double(width), double(height), 1.0}; });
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
