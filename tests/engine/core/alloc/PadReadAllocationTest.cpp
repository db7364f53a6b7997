// The frame's read of SDL's controllers (every button of four pads held)
// touches no heap once each pad's row of the button table exists.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "AllocationCounter.h"

#include "engine/app/InputEventBuffer.h"
#include "platform/linux/SdlGamePads.h"

namespace keld::linux_platform {
namespace {

TEST(PadReadAllocation, ReadingFourPadsWithEveryButtonHeldDoesNotAllocate) {
    inputEventBuffer().clear();
    SdlGamePads pads;
    if (!pads.controllersAvailable) GTEST_SKIP() << "no SDL controller subsystem";
    std::vector<SDL_Joystick*> sticks;
    for (int i = 0; i < 4; ++i) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Allocation pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        SDL_Event added{};
        added.type = SDL_CONTROLLERDEVICEADDED;
        added.cdevice.which = index;
        pads.handle(added);
        sticks.push_back(SDL_JoystickOpen(index));
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) SDL_JoystickSetVirtualButton(sticks.back(), b, SDL_PRESSED);
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) SDL_JoystickSetVirtualAxis(sticks.back(), a, 32767);
    }
    SDL_GameControllerUpdate();
    ASSERT_EQ(pads.listedCount(), 4);
    EXPECT_EQ(countAllocations([&] {
                  pads.update();
                  pads.flush();
                  inputEventBuffer().swap();
              }),
              0);
    EXPECT_GT(inputEventBuffer().readCount(), 4 * 10);
    for (SDL_Joystick* s : sticks) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(s);
        SDL_JoystickClose(s);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
    }
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
    inputEventBuffer().clear();
}

}  // namespace
}  // namespace keld::linux_platform
