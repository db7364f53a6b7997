#include "platform/linux/LinuxOrientationController.h"

#include <memory>

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/os/Mutex.h"
#include "engine/files/File.h"
#include "platform/linux/LinuxPlugin.h"
#include "platform/linux/WindowConfig.h"

namespace keld::linux_platform {

namespace {

constexpr int kAllOrientations = 7;

Mutex& instanceLock() {
    static auto* const lock = new Mutex();
    return *lock;
}
std::unique_ptr<LinuxOrientationController>& instanceSlot() {
    static auto* const slot = new std::unique_ptr<LinuxOrientationController>();
    return *slot;
}

LinuxPlugin* currentLinuxPlugin() { return dynamic_cast<LinuxPlugin*>(OSPlugin::current()); }

}  // namespace

LinuxOrientationController* LinuxOrientationController::ensureInstance() {
    ScopedLock hold(instanceLock());
    std::unique_ptr<LinuxOrientationController>& slot = instanceSlot();
    if (!slot) {
        ApplicationBootUpInterface* bootUp = KeldApplication::bootUpInterface();
        slot.reset(new LinuxOrientationController(bootUp ? bootUp->getDefaultOrientation() : 6));
        OrientationController::setCurrent(slot.get());
    }
    return slot.get();
}

void LinuxOrientationController::destroyInstance() {
    ScopedLock hold(instanceLock());
    std::unique_ptr<LinuxOrientationController>& slot = instanceSlot();
    if (slot && OrientationController::current() == slot.get()) OrientationController::setCurrent(nullptr);
    slot.reset();
}

LinuxOrientationController::LinuxOrientationController(int defaultOrientation)
    : OrientationController(defaultOrientation) {
    className_ = "LinuxOrientationController";
    const int preferred = initPreference(loadPreferredOrientation(File::documentsDirectory()), kAllOrientations);
    int width = 0, height = 0;
    LinuxPlugin* plugin = currentLinuxPlugin();
    if (!plugin || !plugin->windowShape(width, height)) {
        setCurrentOrientation(preferred);
        return;
    }
    const int shape = shapeOrientation(width, height, preferred);
    setCurrentOrientation((shape & preferred) ? shape : preferred);
    // A window of a shape the player does not want turns at the first tick.
    if (!(shape & preferred)) requestRotation();
}

int LinuxOrientationController::shapeOrientation(int width, int height, int preferred) {
    if (height > width) return 1;
    if (preferred & 4) return 4;
    if (preferred & 2) return 2;
    return 4;
}

void LinuxOrientationController::applyRotationRequest() {
    if (!isRotationPending()) return;
    int width = 0, height = 0;
    LinuxPlugin* plugin = currentLinuxPlugin();
    const int preferred = getPreferredOrientation();
    if (plugin && plugin->windowShape(width, height) && !(shapeOrientation(width, height, preferred) & preferred)) {
        plugin->swapWindowShape();
        queueOrientationChange(shapeOrientation(height, width, preferred));
    }
    OrientationController::applyRotationRequest();
}

void LinuxOrientationController::savePreference(int bits) {
    savePreferredOrientation(File::documentsDirectory(), bits);
}

bool LinuxOrientationController::hasSavedPreference() const {
    return loadPreferredOrientation(File::documentsDirectory()) != -1;
}

void LinuxOrientationController::clearSavedPreference() { savePreferredOrientation(File::documentsDirectory(), -1); }

}  // namespace keld::linux_platform
