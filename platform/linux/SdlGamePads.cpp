#include "platform/linux/SdlGamePads.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/Analytics.h"
#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/FrameClock.h"
#include "engine/input/Accelerometer.h"

namespace keld::linux_platform {

namespace {

// Strengths rise with the kind's weight; lengths stay short enough to read as
// a tap, not a buzz.
const RumbleKind kRumbleTable[] = {
    {0, 0x2000, 0x4000, 30},   // selection
    {1, 0x6000, 0x6000, 120},  // notification
    {4, 0x4000, 0x4000, 40},   // impact light
    {5, 0x9000, 0x9000, 60},   // impact medium
    {6, 0xFFFF, 0xFFFF, 90},   // impact heavy
};

// Beyond half travel a trigger counts as pressed.
constexpr int kTriggerPressed = 16384;

// The frame's read, in order: buttons and triggers, then the direction pad,
// the sticks, the stick clicks, Start and Back.
struct ButtonRead {
    int button;
    int sdlButton;  // -1 for a trigger
    SDL_GameControllerAxis trigger;
};
const ButtonRead kFirstButtons[] = {
    {kPadA, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_AXIS_INVALID},
    {kPadB, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_AXIS_INVALID},
    {kPadX, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_AXIS_INVALID},
    {kPadY, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_AXIS_INVALID},
    {kPadLeftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_AXIS_INVALID},
    {kPadLeftTrigger, -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {kPadRightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_AXIS_INVALID},
    {kPadRightTrigger, -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
};
const ButtonRead kLastButtons[] = {
    {kPadLeftStickClick, SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_AXIS_INVALID},
    {kPadRightStickClick, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_AXIS_INVALID},
    {kPadStart, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_AXIS_INVALID},
    {kPadBack, SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_AXIS_INVALID},
};

// -1..1; SDL's axes run -32768..32767.
float axisValue(SDL_GameController* c, SDL_GameControllerAxis axis) {
    return std::max(-1.0f, float(SDL_GameControllerGetAxis(c, axis)) / 32767.0f);
}

// SDL's joystick state is written by the main thread's pump.
struct JoystickHold {
    JoystickHold() { SDL_LockJoysticks(); }
    ~JoystickHold() { SDL_UnlockJoysticks(); }
    JoystickHold(const JoystickHold&) = delete;
    JoystickHold& operator=(const JoystickHold&) = delete;
};

}  // namespace

int ShakeCounter::feed(float x, float y, float z, double seconds) {
    const float strength = std::sqrt(x * x + y * y + z * z);
    const bool above = std::fabs(strength - 1.0f) > kThreshold;
    const bool shake = above && !above_;
    above_ = above;
    if (!shake) return 0;
    count_ = seconds - lastShake_ < kBurstGap ? count_ + 1 : 1;
    lastShake_ = seconds;
    return count_;
}

const RumbleKind* rumbleForKind(int kind) {
    for (const RumbleKind& r : kRumbleTable) {
        if (r.kind == kind) return &r;
    }
    return nullptr;
}

SdlGamePads::SdlGamePads() {
    controllersAvailable = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    supported = controllersAvailable;
    if (supported) {
        // This instance's own listeners: a replacement made before this one
        // goes keeps its own.
        GlobalEvents::addEventListener(GlobalEvents::UPDATE_LATE, SpecificFunctor(this, &SdlGamePads::onLateUpdate));
        GlobalEvents::addEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                       SpecificFunctor(this, &SdlGamePads::onMainThreadUpdate));
    }
}

SdlGamePads::~SdlGamePads() {
    if (supported) {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE_LATE,
                                          SpecificFunctor(this, &SdlGamePads::onLateUpdate));
        GlobalEvents::removeEventListener(GlobalEvents::MAIN_THREAD_UPDATE,
                                          SpecificFunctor(this, &SdlGamePads::onMainThreadUpdate));
    }
    {
        ScopedLock guard(padLock_);
        for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
        pads_.clear();
    }
    if (controllersAvailable) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (Device* device = Device::instance()) device->hasHapticsOs = false;
}

SdlGamePads* SdlGamePads::current() { return dynamic_cast<SdlGamePads*>(IGamePad::current()); }

bool SdlGamePads::isForwarded(const char* name) { return !name || std::strstr(name, "Forwarded") != nullptr; }

bool SdlGamePads::hasControllers() {
    ScopedLock guard(padLock_);
    return !pads_.empty();
}

bool SdlGamePads::isConnected(int pad) {
    ScopedLock guard(padLock_);
    return supported && enabled && pad >= 0 && pad < controllerCount_;
}

bool SdlGamePads::startDiscovery() {
    if (supported) {
        ScopedLock guard(padLock_);
        startDiscoveryRequested_ = true;
    }
    return supported;
}

void SdlGamePads::stopDiscovery() {
    if (!supported) return;
    ScopedLock guard(padLock_);
    stopDiscoveryRequested_ = true;
}

int SdlGamePads::playerIndexOf(int instanceId) {
    ScopedLock guard(padLock_);
    for (const Pad& pad : pads_) {
        if (pad.instanceId == instanceId) return pad.player;
    }
    return -1;
}

int SdlGamePads::listedCount() {
    ScopedLock guard(padLock_);
    return int(pads_.size());
}

int SdlGamePads::controllerCount() {
    ScopedLock guard(padLock_);
    return controllerCount_;
}

void SdlGamePads::refreshControllerCount() {
    // The controllers this machine has: the attached ones SDL opened for us
    // (the rest are not game controllers or are never used).
    ScopedLock guard(padLock_);
    controllerCount_ = int(pads_.size());
}

bool SdlGamePads::playerIndexHeld(int player) const {
    for (const Pad& pad : pads_) {
        if (pad.player == player) return true;
    }
    return false;
}

int SdlGamePads::freePlayerIndex() const {
    // The list's size while no pad left a gap; a gap is filled first, so two
    // pads never share an index.
    int player = 0;
    while (playerIndexHeld(player)) ++player;
    return player;
}

void SdlGamePads::controllerConnected(int deviceIndex) {
    if (!enabled || !controllersAvailable || !SDL_IsGameController(deviceIndex)) return;
    if (isForwarded(SDL_GameControllerNameForIndex(deviceIndex))) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL may report a controller twice (its added event and a rescan).
    for (const Pad& pad : pads_) {
        if (pad.instanceId == id) return;
    }
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    if (!multiplePads) {
        // A replacement: the disconnected notice comes before the connected one.
        while (!pads_.empty()) removeController(pads_.front().instanceId);
    }
    Pad pad;
    pad.controller = c;
    pad.instanceId = id;
    pad.player = freePlayerIndex();
    pads_.push_back(pad);
    SDL_GameControllerSetPlayerIndex(c, pad.player);
    if (pads_.size() == 1) {
        IAnalytics::getInstance()->logNamedEvent("Controller Connected");
        if (Device* device = Device::instance()) device->setIdleTimerEnabled(false);
        queueNotification(GAME_PAD_CONNECTED);
    }
    refreshControllerCount();
    updateHaptics();
}

void SdlGamePads::removeController(int instanceId) {
    if (!enabled) return;
    auto it = std::find_if(pads_.begin(), pads_.end(), [instanceId](const Pad& p) { return p.instanceId == instanceId; });
    if (it != pads_.end()) {
        if (sensorOn_ == it->controller) sensorOn_ = nullptr;
        SDL_GameControllerClose(it->controller);
        pads_.erase(it);
        if (pads_.empty()) {
            queueNotification(GAME_PAD_DISCONNECTED);
            if (Device* device = Device::instance()) device->setIdleTimerEnabled(true);
        }
    }
    refreshControllerCount();
    updateHaptics();
}

bool SdlGamePads::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            ScopedLock guard(padLock_);
            controllerConnected(event.cdevice.which);
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            ScopedLock guard(padLock_);
            removeController(event.cdevice.which);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            if (event.cbutton.button >= 32) return true;
            ScopedLock guard(padLock_);
            for (Pad& pad : pads_) {
                if (pad.instanceId == event.cbutton.which) pad.latched |= 1u << event.cbutton.button;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            // Read each frame instead.
            return true;
        default:
            return false;
    }
}

void SdlGamePads::mainThreadUpdate() {
    bool rescan = false;
    {
        ScopedLock guard(padLock_);
        if (stopDiscoveryRequested_) {
            stopDiscoveryRequested_ = false;
            discovering = false;
        }
        if (startDiscoveryRequested_) {
            startDiscoveryRequested_ = false;
            discovering = true;
            rescan = true;
        }
    }
    if (rescan) {
        // This machine's discovery: every attached controller not yet listed.
        ScopedLock guard(padLock_);
        const int n = SDL_NumJoysticks();
        for (int i = 0; i < n; ++i) controllerConnected(i);
        discovering = false;
    }
}

void SdlGamePads::tick() {
    ScopedLock guard(padLock_);
    readAccelerometer(pads_.empty() ? nullptr : pads_.front().controller);
}

// --- The frame's read (game thread) -----------------------------------------------------------

void SdlGamePads::update() {
    discoveryClock_ += frameStep();
    ScopedLock guard(padLock_);
    JoystickHold hold;
    if (enabled) {
        // A controller SDL no longer has went without its removal.
        for (size_t i = pads_.size(); i-- > 0;) {
            if (!SDL_GameControllerGetAttached(pads_[i].controller)) removeController(pads_[i].instanceId);
        }
    }
    if (enabled && !isConnected(0)) {
        if (autoDiscovery && !discovering && discoveryClock_ > 1.0) {
            startDiscovery();
            discoveryClock_ = 0.0;
        }
    }
    // One take of the event lock for the whole read; the checks below read
    // the queue and the button table under it.
    ScopedLock events(eventLock());
    for (Pad& pad : pads_) {
        readPad(pad);
        if (!multiplePads) break;
    }
    releaseVanishedPads();
}

bool SdlGamePads::full() const { return queuedCount >= kQueueCapacity; }

bool SdlGamePads::downOn(int player, int button) const {
    return size_t(player) < buttonStates.size() && buttonStates[size_t(player)][size_t(button)] != 0;
}

bool SdlGamePads::pressed(Pad& pad, int sdlButton) const {
    return SDL_GameControllerGetButton(pad.controller, SDL_GameControllerButton(sdlButton)) != 0 ||
           (pad.latched & (1u << sdlButton)) != 0;
}

void SdlGamePads::readButton(Pad& pad, int button, bool down) {
    if (full() || (pad.player >= 1 && !multiplePads)) return;
    const bool wasDown = downOn(pad.player, button);
    if (down) {
        pushEvent(button, wasDown ? kInputPadAxis : kInputPadButtonDown, 0.0f, 0.0f, pad.player);
    } else if (wasDown) {
        pushEvent(button, kInputPadButtonUp, 0.0f, 0.0f, pad.player);
    }
}

void SdlGamePads::readStick(const Pad& pad, int button, float x, float y) {
    if (full() || (pad.player >= 1 && !multiplePads)) return;
    const bool wasDown = downOn(pad.player, button);
    if (x != 0.0f || y != 0.0f) {
        pushEvent(button, wasDown ? kInputPadAxis : kInputPadButtonDown, x, y, pad.player);
    } else if (wasDown) {
        pushEvent(button, kInputPadButtonUp, 0.0f, 0.0f, pad.player);
    }
}

void SdlGamePads::readDirectionPad(Pad& pad) {
    if (pad.player >= 1 && !multiplePads) return;
    const float x = float(int(pressed(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) -
                          int(pressed(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)));
    const float y = float(int(pressed(pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) -
                          int(pressed(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN)));
    // A direction goes down when it begins and up only once its axis is back
    // at 0: straight from left to right, left stays down. Each push checks
    // the room, so no state changes without its record.
    const struct {
        float value;
        int negative, positive;
    } axes[] = {{x, kPadDpadLeft, kPadDpadRight}, {y, kPadDpadDown, kPadDpadUp}};
    for (const auto& a : axes) {
        for (int b : {a.negative, a.positive}) {
            if (full()) return;
            const bool wasDown = downOn(pad.player, b);
            if (a.value == 0.0f) {
                if (wasDown) pushEvent(b, kInputPadButtonUp, x, y, pad.player);
            } else if (!wasDown && (b == a.negative ? a.value < 0.0f : a.value > 0.0f)) {
                pushEvent(b, kInputPadButtonDown, x, y, pad.player);
            }
        }
    }
}

void SdlGamePads::readPad(Pad& pad) {
    SDL_GameController* c = pad.controller;
    for (const ButtonRead& r : kFirstButtons) {
        const bool down = r.sdlButton >= 0 ? pressed(pad, r.sdlButton)
                                           : SDL_GameControllerGetAxis(c, r.trigger) > kTriggerPressed;
        readButton(pad, r.button, down);
    }
    readDirectionPad(pad);
    // SDL's y grows downward; the engine's upward.
    readStick(pad, kPadLeftStick, axisValue(c, SDL_CONTROLLER_AXIS_LEFTX), -axisValue(c, SDL_CONTROLLER_AXIS_LEFTY));
    readStick(pad, kPadRightStick, axisValue(c, SDL_CONTROLLER_AXIS_RIGHTX),
              -axisValue(c, SDL_CONTROLLER_AXIS_RIGHTY));
    for (const ButtonRead& r : kLastButtons) readButton(pad, r.button, pressed(pad, r.sdlButton));
    pad.latched = 0;
}

void SdlGamePads::releaseVanishedPads() {
    // The rows of player indices no listed pad holds: their buttons go up,
    // as far as the frame has room (the rest wait for the next frame), and
    // rows past the last used index are cut once empty.
    for (size_t player = 0; player < padStates.size(); ++player) {
        if (playerIndexHeld(int(player))) continue;
        for (int b = 0; b < kGamePadButtonCount; ++b) {
            if (padStates[player][b] == 0) continue;
            if (full()) break;
            pushEvent(b, kInputPadButtonUp, 0.0f, 0.0f, int(player));
        }
    }
    while (!padStates.empty() && !playerIndexHeld(int(padStates.size()) - 1)) {
        const ButtonRow& row = padStates.back();
        if (std::any_of(row.begin(), row.end(), [](int32_t v) { return v != 0; })) break;
        padStates.pop_back();
    }
}

void SdlGamePads::readAccelerometer(SDL_GameController* c) {
    const bool wanted = c && accelerometerWanted() && SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL);
    if (sensorOn_ && (!wanted || sensorOn_ != c)) {
        SDL_GameControllerSetSensorEnabled(sensorOn_, SDL_SENSOR_ACCEL, SDL_FALSE);
        sensorOn_ = nullptr;
    }
    if (!wanted) return;
    if (!sensorOn_) {
        if (SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE) != 0) return;
        sensorOn_ = c;
    }
    float data[3] = {0.0f, 0.0f, 0.0f};
    if (SDL_GameControllerGetSensorData(c, SDL_SENSOR_ACCEL, data, 3) != 0) return;
    for (float& v : data) {
        if (!std::isfinite(v)) return;
        v /= SDL_STANDARD_GRAVITY;
    }
    reportAccelerometerReading(data[0], data[1], data[2]);
    if (const int count = shakes_.feed(data[0], data[1], data[2], processClock().steadySeconds())) {
        reportShakes(count);
    }
}

bool SdlGamePads::hasRumble() {
    ScopedLock guard(padLock_);
    for (const Pad& pad : pads_) {
        if (SDL_GameControllerHasRumble(pad.controller)) return true;
    }
    return false;
}

bool SdlGamePads::rumble(int kind) {
    const RumbleKind* r = rumbleForKind(kind);
    if (!r) return false;
    ScopedLock guard(padLock_);
    for (const Pad& pad : pads_) {
        if (SDL_GameControllerHasRumble(pad.controller)) {
            return SDL_GameControllerRumble(pad.controller, r->lowFrequency, r->highFrequency, r->milliseconds) == 0;
        }
    }
    return false;
}

void SdlGamePads::updateHaptics() {
    if (Device* device = Device::instance()) device->hasHapticsOs = hasRumble();
}

}  // namespace keld::linux_platform
