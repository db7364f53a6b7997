#include "engine/input/HapticController.h"

#include <atomic>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"

namespace keld {

namespace {

std::atomic<HapticController*> current{nullptr};

void onInitializeStatics(Event*) { HapticController::ensureInstance(); }

void addHapticControllerListeners() {
    GlobalEvents::addEventListener(GlobalEvents::INITIALIZE_STATICS, FunctionFunctor<Event*>(&onInitializeStatics));
}

void removeHapticControllerListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::INITIALIZE_STATICS,
                                      FunctionFunctor<Event*>(&onInitializeStatics));
}

INITIALIZER(addHapticControllerListeners, removeHapticControllerListeners);

}  // namespace

HapticController::HapticController() {
    className_ = "HapticController";
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &HapticController::onUpdateScene));
}

HapticController::~HapticController() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                      SpecificFunctor(this, &HapticController::onUpdateScene));
    HapticController* self = this;
    current.compare_exchange_strong(self, nullptr);
}

HapticController* HapticController::instance() { return current.load(); }

HapticController* HapticController::ensureInstance() {
    if (HapticController* made = current.load()) return made;
    auto* made = new HapticController();
    current.store(made);
    return made;
}

void HapticController::destroyInstance() {
    if (HapticController* made = current.exchange(nullptr)) made->destroy();
}

void HapticController::schedule(int kind, double delaySeconds) {
    requests_.push_back({kind, clock_ + delaySeconds});
}

void HapticController::advance(double seconds) {
    clock_ += seconds;
    Device* device = Device::instance();
    for (auto it = requests_.begin(); it != requests_.end();) {
        if (it->dueTime <= clock_) {
            if (device) device->playHaptic(it->kind);
            it = requests_.erase(it);
        } else {
            ++it;
        }
    }
}

void HapticController::onUpdateScene(Event*) { advance(frameStep()); }

}  // namespace keld
