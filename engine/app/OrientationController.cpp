#include "engine/app/OrientationController.h"

#include <atomic>

#include "engine/app/KeldApplication.h"

namespace keld {

namespace {
std::atomic<OrientationController*> installed{nullptr};

bool isPortrait(int bits) { return (bits & 1) != 0 && (bits & 6) == 0; }
}  // namespace

OrientationController::OrientationController(int defaultOrientation)
    : preferred_(defaultOrientation), default_(defaultOrientation) {
    className_ = "OrientationController";
}

OrientationController::~OrientationController() {
    OrientationController* self = this;
    installed.compare_exchange_strong(self, nullptr);
}

OrientationController* OrientationController::current() { return installed.load(); }
void OrientationController::setCurrent(OrientationController* controller) { installed.store(controller); }

int OrientationController::getCurrentOrientation() const {
    ScopedLock hold(lock_);
    return current_;
}

int OrientationController::getPreferredOrientation() const {
    ScopedLock hold(lock_);
    return preferred_;
}

int OrientationController::getSupportedOrientations() const {
    ScopedLock hold(lock_);
    return supported_;
}

void OrientationController::setPreferredOrientation(int bits) {
    {
        ScopedLock hold(lock_);
        preferred_ = bits;
        rotationPending_ = true;
    }
    savePreference(bits);
}

int OrientationController::initPreference(int saved, int supported) {
    ScopedLock hold(lock_);
    supported_ = supported;
    if (saved != -1 && (saved & supported) != 0) preferred_ = saved;
    else if (default_ == 7) preferred_ = supported;
    else if ((default_ & supported) != 0) preferred_ = default_;
    else preferred_ = supported;
    return preferred_;
}

void OrientationController::queueOrientationChange(int bits) {
    ScopedLock hold(lock_);
    if (queue_.size() < 64) queue_.push_back(bits);
}

void OrientationController::processOrientationChanges() {
    std::deque<int> changes;
    {
        ScopedLock hold(lock_);
        changes.swap(queue_);
    }
    for (int bits : changes) {
        int before;
        {
            ScopedLock hold(lock_);
            before = current_;
            current_ = bits;
        }
        if (isPortrait(before) != isPortrait(bits)) {
            if (KeldApplication* app = KeldApplication::current()) app->onOrientationChanged(bits);
        }
    }
}

bool OrientationController::isRotationPending() const { return rotationPending_.load(); }

float OrientationController::screenAngle() const {
    ScopedLock hold(lock_);
    return screenAngle_;
}

void OrientationController::setScreenAngle(float degrees) {
    ScopedLock hold(lock_);
    screenAngle_ = degrees;
}

void OrientationController::setCurrentOrientation(int bits) {
    ScopedLock hold(lock_);
    current_ = bits;
}

void OrientationController::requestRotation() { rotationPending_.store(true); }

void OrientationController::applyRotationRequest() { rotationPending_.store(false); }

}  // namespace keld
