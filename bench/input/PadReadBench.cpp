// The frame's read of four SDL controllers with every button held (buttons,
// triggers, the direction pad and both sticks into pad events, handed on)
// against its peer: the same SDL reads written into a flat array of records.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <array>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "platform/linux/SdlGamePads.h"

namespace {

using namespace keld;
using keld::linux_platform::SdlGamePads;

constexpr int kBenchPads = 4;

struct BenchPads {
    std::vector<SDL_Joystick*> joysticks;
    std::vector<SDL_GameController*> controllers;

    // Four virtual pads with every button held and the sticks pushed; the
    // added events go to `pads` when given, else the controllers open here.
    explicit BenchPads(SdlGamePads* pads) {
        for (int i = 0; i < kBenchPads; ++i) {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.name = "Bench pad";
            const int index = SDL_JoystickAttachVirtualEx(&desc);
            if (index < 0) continue;
            if (pads) {
                SDL_Event added{};
                added.type = SDL_CONTROLLERDEVICEADDED;
                added.cdevice.which = index;
                pads->handle(added);
            } else {
                controllers.push_back(SDL_GameControllerOpen(index));
            }
            SDL_Joystick* j = SDL_JoystickOpen(index);
            joysticks.push_back(j);
            for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
                const bool opposite = b == SDL_CONTROLLER_BUTTON_DPAD_RIGHT || b == SDL_CONTROLLER_BUTTON_DPAD_DOWN;
                SDL_JoystickSetVirtualButton(j, b, opposite ? SDL_RELEASED : SDL_PRESSED);
            }
            for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) SDL_JoystickSetVirtualAxis(j, a, 20000);
        }
        SDL_GameControllerUpdate();
    }
    ~BenchPads() {
        for (SDL_GameController* c : controllers) SDL_GameControllerClose(c);
        for (SDL_Joystick* j : joysticks) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(j);
            SDL_JoystickClose(j);
            for (int i = 0; i < SDL_NumJoysticks(); ++i) {
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
            }
        }
        SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
    }
};

void BM_PadRead_Keld(benchmark::State& state) {
    inputEventBuffer().clear();
    SdlGamePads pads;
    BenchPads attached(&pads);
    if (pads.listedCount() != kBenchPads) {
        state.SkipWithError("no virtual SDL controllers here");
        return;
    }
    for (auto _ : state) {
        pads.update();
        pads.flush();
        inputEventBuffer().swap();
        benchmark::DoNotOptimize(inputEventBuffer().readEvents());
    }
    state.SetItemsProcessed(state.iterations() * kBenchPads);
    inputEventBuffer().clear();
}
BENCHMARK(BM_PadRead_Keld);

void BM_PadRead_Flat(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        state.SkipWithError("no SDL controller subsystem");
        return;
    }
    {
        BenchPads attached(nullptr);
        static std::array<InputEvent, 128> records;
        static std::array<InputEvent, 128> handedOn;
        std::array<std::array<bool, 18>, kBenchPads> down{};
        for (auto _ : state) {
            int n = 0;
            SDL_LockJoysticks();
            for (size_t p = 0; p < attached.controllers.size(); ++p) {
                SDL_GameController* c = attached.controllers[p];
                for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && n < 128; ++b) {
                    if (!SDL_GameControllerGetButton(c, SDL_GameControllerButton(b))) continue;
                    InputEvent& r = records[size_t(n++)];
                    r.set(kInputDeviceGamePad, down[p][size_t(b % 18)] ? kInputPadAxis : kInputPadButtonDown, false,
                          0.0f, 0.0f);
                    r.index = b;
                    r.player = int32_t(p);
                    down[p][size_t(b % 18)] = true;
                }
                for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX && n < 128; ++a) {
                    InputEvent& r = records[size_t(n++)];
                    r.set(kInputDeviceGamePad, kInputPadAxis, true, float(SDL_GameControllerGetAxis(c, SDL_GameControllerAxis(a))) / 32767.0f, 0.0f);
                    r.index = a;
                    r.player = int32_t(p);
                }
            }
            SDL_UnlockJoysticks();
            for (int i = 0; i < n; ++i) handedOn[size_t(i)] = records[size_t(i)];
            benchmark::DoNotOptimize(handedOn.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBenchPads);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
BENCHMARK(BM_PadRead_Flat);

}  // namespace
