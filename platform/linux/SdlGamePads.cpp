#include "platform/linux/SdlGamePads.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Clock.h"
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

int buttonOf(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return kPadA;
        case SDL_CONTROLLER_BUTTON_B: return kPadB;
        case SDL_CONTROLLER_BUTTON_X: return kPadX;
        case SDL_CONTROLLER_BUTTON_Y: return kPadY;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return kPadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return kPadRightShoulder;
        case SDL_CONTROLLER_BUTTON_START: return kPadStart;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return kPadDpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kPadDpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kPadDpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kPadDpadRight;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return kPadLeftStickClick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return kPadRightStickClick;
        case SDL_CONTROLLER_BUTTON_BACK: return kPadBack;
        default: return -1;
    }
}

// -1..1; SDL's axes run -32768..32767.
float axisValue(SDL_GameController* c, SDL_GameControllerAxis axis) {
    return std::max(-1.0f, float(SDL_GameControllerGetAxis(c, axis)) / 32767.0f);
}

bool isHeldEachTick(int button) {
    // Sticks report their values, the d-pad only its changes.
    return button != kPadLeftStick && button != kPadRightStick && button != kPadLeftTrigger &&
           button != kPadRightTrigger && !(button >= kPadDpadUp && button <= kPadDpadRight);
}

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
}

SdlGamePads::~SdlGamePads() {
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
    controllers_.clear();
    if (controllersAvailable) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (Device* device = Device::instance()) device->hasHapticsOs = false;
}

SdlGamePads* SdlGamePads::current() { return dynamic_cast<SdlGamePads*>(IGamePad::current()); }

bool SdlGamePads::hasControllers() {
    ScopedLock guard(lock);
    return !controllers_.empty();
}

bool SdlGamePads::isConnected(int pad) {
    ScopedLock guard(lock);
    return pad >= 0 && static_cast<size_t>(pad) < controllers_.size();
}

void SdlGamePads::add(int deviceIndex) {
    if (!controllersAvailable || !SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    {
        ScopedLock guard(lock);
        for (SDL_GameController* c : controllers_) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
        }
    }
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    bool first = false;
    {
        ScopedLock guard(lock);
        controllers_.push_back(c);
        first = controllers_.size() == 1;
    }
    if (first) queueNotification(GAME_PAD_CONNECTED);
    updateHaptics();
}

void SdlGamePads::remove(int instanceId) {
    bool last = false;
    {
        ScopedLock guard(lock);
        auto it = std::find_if(controllers_.begin(), controllers_.end(), [instanceId](SDL_GameController* c) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == instanceId;
        });
        if (it == controllers_.end()) return;
        if (sensorOn_ == *it) sensorOn_ = nullptr;
        SDL_GameControllerClose(*it);
        controllers_.erase(it);
        last = controllers_.empty();
    }
    if (last) {
        // The game sees the buttons let go before the pad goes.
        for (int b = 0; b < kGamePadButtonCount; ++b) {
            if (isButtonDown(0, b)) addPadEvent(b, kInputPadButtonUp, 0.0f, 0.0f);
        }
        queueNotification(GAME_PAD_DISCONNECTED);
    }
    updateHaptics();
}

void SdlGamePads::setButton(int button, bool down) {
    if (button < 0) return;
    const bool wasDown = isButtonDown(0, button);
    if (down && !wasDown) {
        addPadEvent(button, kInputPadButtonDown, 0.0f, 0.0f);
    } else if (!down && wasDown) {
        addPadEvent(button, kInputPadButtonUp, 0.0f, 0.0f);
    }
}

bool SdlGamePads::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            add(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            remove(event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool known = false;
            {
                ScopedLock guard(lock);
                for (SDL_GameController* c : controllers_) {
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == event.cbutton.which) known = true;
                }
            }
            if (known) setButton(buttonOf(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
            // Read each tick instead.
            return true;
        default:
            return false;
    }
}

void SdlGamePads::tick() {
    SDL_GameController* c = nullptr;
    {
        ScopedLock guard(lock);
        if (!controllers_.empty()) c = controllers_.front();
    }
    readAccelerometer(c);
    if (!c) return;
    for (int b = 0; b < kGamePadButtonCount; ++b) {
        if (isHeldEachTick(b) && isButtonDown(0, b)) addPadEvent(b, kInputPadAxis, 0.0f, 0.0f);
    }
    const struct {
        int button;
        SDL_GameControllerAxis axis;
    } triggers[] = {{kPadLeftTrigger, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
                    {kPadRightTrigger, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}};
    for (const auto& t : triggers) {
        const bool pressed = SDL_GameControllerGetAxis(c, t.axis) > kTriggerPressed;
        if (pressed && isButtonDown(0, t.button)) {
            addPadEvent(t.button, kInputPadAxis, 0.0f, 0.0f);
        } else {
            setButton(t.button, pressed);
        }
    }
    const struct {
        int button;
        SDL_GameControllerAxis x, y;
    } sticks[] = {{kPadLeftStick, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY},
                  {kPadRightStick, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY}};
    for (const auto& s : sticks) {
        // SDL's y grows downward; the engine's upward.
        const float x = axisValue(c, s.x);
        const float y = -axisValue(c, s.y);
        const bool down = isButtonDown(0, s.button);
        if (x != 0.0f || y != 0.0f) {
            addPadEvent(s.button, down ? kInputPadAxis : kInputPadButtonDown, x, y);
        } else if (down) {
            addPadEvent(s.button, kInputPadButtonUp, 0.0f, 0.0f);
        }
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
    ScopedLock guard(lock);
    for (SDL_GameController* c : controllers_) {
        if (SDL_GameControllerHasRumble(c)) return true;
    }
    return false;
}

bool SdlGamePads::rumble(int kind) {
    const RumbleKind* r = rumbleForKind(kind);
    if (!r) return false;
    ScopedLock guard(lock);
    for (SDL_GameController* c : controllers_) {
        if (SDL_GameControllerHasRumble(c)) {
            return SDL_GameControllerRumble(c, r->lowFrequency, r->highFrequency, r->milliseconds) == 0;
        }
    }
    return false;
}

void SdlGamePads::updateHaptics() {
    if (Device* device = Device::instance()) device->hasHapticsOs = hasRumble();
}

}  // namespace keld::linux_platform
