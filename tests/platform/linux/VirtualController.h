#pragma once
// A virtual SDL game controller for the platform tests: plugged in with the
// added event handed to the desktop plug-in (or its game pads), unplugged
// with the removed event, closed and detached when it goes.

#include <SDL2/SDL.h>

#include <functional>

namespace keld::testing {

class VirtualController {
public:
    using Send = std::function<void(const SDL_Event&)>;

    explicit VirtualController(Send send) : send_(std::move(send)) {}
    ~VirtualController() { release(); }
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    // Every axis and button of a controller, under that name.
    static SDL_VirtualJoystickDesc describe(const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        return desc;
    }

    // False, with SDL's reason in SDL_GetError, where SDL makes none.
    bool plug(const SDL_VirtualJoystickDesc& desc) {
        deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
        if (deviceIndex < 0) return false;
        instanceId = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        SDL_Event added{};
        added.type = SDL_CONTROLLERDEVICEADDED;
        added.cdevice.which = deviceIndex;
        send_(added);
        joystick = SDL_JoystickOpen(deviceIndex);
        return joystick != nullptr;
    }
    void sendRemoved() {
        SDL_Event removed{};
        removed.type = SDL_CONTROLLERDEVICEREMOVED;
        removed.cdevice.which = instanceId;
        send_(removed);
    }
    // Closed and detached; before the controller subsystem quits.
    void release() {
        if (joystick) SDL_JoystickClose(joystick);
        if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
        joystick = nullptr;
        deviceIndex = -1;
    }
    // The axis set and read by SDL's controllers at once.
    void setAxis(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
        SDL_GameControllerUpdate();
    }

    int deviceIndex = -1;
    SDL_JoystickID instanceId = -1;
    SDL_Joystick* joystick = nullptr;

private:
    Send send_;
};

}  // namespace keld::testing
