#include "engine/input/GamePad.h"

#include <atomic>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/LocalisationHooks.h"

namespace keld {

namespace {

// Null while the default is current.
std::atomic<IGamePad*> installedPad{nullptr};

const char* const kButtonNames[kGamePadButtonCount] = {
    "A", "B", "X", "Y", "LB", "LT", "RB", "RT", "L", "R", "Pause", "D-Up", "D-Down", "D-Left", "D-Right",
    "L", "R", "Select"};

bool validButton(int button) { return button >= 0 && button < kGamePadButtonCount; }

void installLocalisationHook() {
    localisationHooks().isGamePadConnected = [](int pad) { return IGamePad::current()->isConnected(pad); };
}

void onTestInterfaces(Event*) {
    IGamePad::defaultInstance();
    installLocalisationHook();
}

void onUpdateAnimations(Event*) { IGamePad::current()->flush(); }

void addGamePadListeners() {
    IGamePad::defaultInstance();
    installLocalisationHook();
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onTestInterfaces));
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_ANIMATIONS, FunctionFunctor<Event*>(&onUpdateAnimations));
}

void removeGamePadListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onTestInterfaces));
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_ANIMATIONS,
                                      FunctionFunctor<Event*>(&onUpdateAnimations));
}

INITIALIZER(addGamePadListeners, removeGamePadListeners);

void switchForNotice(int32_t id) {
    if (id == GAME_PAD_CONNECTED) {
        Device::switchToGamePadInput();
    } else if (id == GAME_PAD_DISCONNECTED) {
        Device::switchToDefaultInput();
    }
}

}  // namespace

IGamePad::IGamePad() = default;
IGamePad::~IGamePad() = default;

IGamePad* IGamePad::defaultInstance() {
    // Never destroyed: platform callbacks may still reach it at exit.
    static IGamePad* const pad = new IGamePad();
    return pad;
}

IGamePad* IGamePad::current() {
    IGamePad* pad = installedPad.load(std::memory_order_acquire);
    return pad ? pad : defaultInstance();
}

void IGamePad::resetCurrent() {
    defaultInstance();
    IGamePad* previous = installedPad.exchange(nullptr, std::memory_order_acq_rel);
    delete previous;
}

void IGamePad::setCurrent(IGamePad* pad) {
    if (pad == installedPad.load(std::memory_order_acquire)) return;
    resetCurrent();
    if (pad && pad != defaultInstance()) installedPad.store(pad, std::memory_order_release);
}

const char* IGamePad::getButtonName(int button) { return validButton(button) ? kButtonNames[button] : ""; }

std::string IGamePad::getButtonDisplayName(int button) {
    if (button == kPadStart) return getLabel(201);
    return getButtonName(button);
}

void IGamePad::setActive(bool on) {
    if (on == active) return;
    active = on;
    const int32_t id = on ? GAME_PAD_CONNECTED : GAME_PAD_DISCONNECTED;
    switchForNotice(id);
    queueNotification(id);
}

void IGamePad::queueNotification(int32_t id) {
    ScopedLock guard(lock);
    notifications.push_back(id);
}

float IGamePad::getHoldTime(int button, float* pressTime) {
    float pressed = 0.0f;
    {
        ScopedLock guard(lock);
        auto it = pressTimes.find(button);
        if (it != pressTimes.end()) pressed = it->second;
    }
    if (pressTime) *pressTime = pressed;
    if (pressed == 0.0f) return 0.0f;
    return static_cast<float>(currentTime() - pressed);
}

bool IGamePad::isButtonDown(int pad, int button) {
    if (!validButton(button)) return false;
    ScopedLock guard(lock);
    if (pad < 0) {
        for (const ButtonRow& row : buttonStates) {
            if (row[button] > 0) return true;
        }
        return false;
    }
    if (static_cast<size_t>(pad) >= buttonStates.size()) return false;
    return buttonStates[pad][button] > 0;
}

bool IGamePad::isAxisButton(int button) {
    return button == kPadLeftStick || button == kPadRightStick || (button >= kPadDpadUp && button <= kPadDpadRight);
}

int IGamePad::getQueuedCount() {
    ScopedLock guard(lock);
    return queuedCount;
}

int IGamePad::getLastQueuedType() {
    ScopedLock guard(lock);
    return queuedCount > 0 ? queued[queuedCount - 1].type : -1;
}

int IGamePad::getLastQueuedButton() {
    ScopedLock guard(lock);
    return queuedCount > 0 ? queued[queuedCount - 1].index : -1;
}

void IGamePad::addPadEvent(int button, int type, float x, float y) { pushEvent(button, type, x, y, 0); }

void IGamePad::pushEvent(int button, int type, float x, float y, int pad) {
    if (!std::isfinite(x) || !std::isfinite(y) || pad < 0 || pad >= kMaxPads) return;
    if (stickDeadZone > 0.0 && type == kInputPadAxis && (button == kPadLeftStick || button == kPadRightStick)) {
        const double d = stickDeadZone;
        const double length = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
        if (length < d) {
            x = 0.0f;
            y = 0.0f;
        } else {
            const double scale = (1.0 - d / length) / (1.0 - d);
            x = static_cast<float>(x * scale);
            y = static_cast<float>(y * scale);
        }
    }

    ScopedLock guard(lock);
    if (queuedCount < kQueueCapacity) {
        InputEvent& record = queued[queuedCount++];
        record.reset();
        record.device = kInputDeviceGamePad;
        record.index = button;
        record.type = type;
        record.tapCount = 1;
        record.x = x;
        record.y = y;
        record.deltaX = x;
        record.deltaY = y;
        record.player = pad;
    }

    if (!validButton(button)) return;
    if (buttonStates.size() <= static_cast<size_t>(pad)) buttonStates.resize(static_cast<size_t>(pad) + 1);
    if (type == kInputPadButtonDown || type == kInputPadAxis) {
        buttonStates[pad][button] = 1;
        if (type == kInputPadButtonDown) pressTimes[button] = static_cast<float>(currentTime());
    } else if (type == kInputPadButtonUp) {
        buttonStates[pad][button] = 0;
    }
}

void IGamePad::flush() {
    for (;;) {
        int32_t id = 0;
        {
            ScopedLock guard(lock);
            if (notifications.empty()) break;
            id = notifications.front();
            notifications.pop_front();
        }
        events.dispatchEvent(id);
        if (id == GAME_PAD_CONNECTED || id == GAME_PAD_DISCONNECTED) {
            switchForNotice(id);
            if (KeldApplication* app = KeldApplication::current()) app->onGamePadChanged();
        }
    }

    ScopedLock guard(lock);
    pressedCount_ = 0;
    lastPressed_ = -1;
    if (active) {
        for (int i = 0; i < queuedCount; ++i) {
            if (queued[i].type != kInputPadButtonDown) continue;
            ++pressedCount_;
            lastPressed_ = queued[i].index;
        }
        // One take of the buffer's lock for the whole copy.
        InputEventBuffer& buffer = inputEventBuffer();
        ScopedLock hold(buffer.lock());
        for (int i = 0; i < queuedCount; ++i) {
            InputEvent* record = buffer.acquire();
            if (!record) break;
            *record = queued[i];
        }
    }
    queuedCount = 0;
}

}  // namespace keld
