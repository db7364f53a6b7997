#include "platform/linux/HeadlessPlugin.h"

#include "engine/core/os/FrameClock.h"
#include "engine/core/os/WorkQueues.h"

namespace keld::linux_platform {

HeadlessPlugin::HeadlessPlugin(std::string bundlePath, std::string documentsPath)
    : LinuxPlugin(std::move(bundlePath), std::move(documentsPath)) {}

HeadlessPlugin::~HeadlessPlugin() {
    if (inStepMode()) stopStepMode();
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
