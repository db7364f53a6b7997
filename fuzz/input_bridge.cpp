// Random SDL event sequences through the desktop input bridge and the SDL
// game pads, mixed with raw key and pad reports: nothing may crash or write
// outside its table, the pad queue stays within 128 events and a frame
// within 256 records.
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/app/InputEventBuffer.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "fuzz/ByteReader.h"
#include "platform/linux/SdlGamePads.h"
#include "platform/linux/SdlInputBridge.h"
#include "fuzz/FuzzTarget.h"

namespace {

using keld::linux_platform::SdlGamePads;
using keld::linux_platform::SdlInputBridge;

using Reader = keld::fuzz::ByteReader;

void checkFrame() {
    keld::InputEventBuffer& buffer = keld::inputEventBuffer();
    if (buffer.pendingCount() > keld::InputEventBuffer::kCapacity) std::abort();
    if (keld::IGamePad::current()->getQueuedCount() > keld::IGamePad::kQueueCapacity) std::abort();
}

}  // namespace

KELD_FUZZ_TARGET(input_bridge)(const uint8_t* data, size_t size) {
    static SdlInputBridge* bridge = new SdlInputBridge();
    static SdlGamePads* pads = [] {
        auto* p = new SdlGamePads();
        keld::IGamePad::setCurrent(p);
        return p;
    }();
    keld::inputEventBuffer().clear();
    keld::resetKeyState();
    keld::setKeyboardPresent(true);

    Reader in{data, size};
    while (in.more()) {
        SDL_Event e{};
        const uint8_t op = in.take<uint8_t>();
        switch (op % 10) {
            case 0:
                e.type = in.take<uint8_t>() & 1 ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.keysym.scancode = SDL_Scancode(in.take<uint16_t>() % SDL_NUM_SCANCODES);
                break;
            case 1:
                e.type = in.take<uint8_t>() & 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.button = in.take<uint8_t>() % 4;
                e.button.which = in.take<uint8_t>() == 0 ? SDL_TOUCH_MOUSEID : 0;
                e.button.x = in.take<int32_t>();
                e.button.y = in.take<int32_t>();
                break;
            case 2:
                e.type = SDL_MOUSEMOTION;
                e.motion.x = in.take<int32_t>();
                e.motion.y = in.take<int32_t>();
                break;
            case 3:
                e.type = SDL_MOUSEWHEEL;
                e.wheel.y = in.take<int32_t>();
                e.wheel.direction = in.take<uint8_t>() & 1;
                break;
            case 4: {
                const uint8_t kind = in.take<uint8_t>() % 3;
                e.type = kind == 0 ? SDL_FINGERDOWN : kind == 1 ? SDL_FINGERMOTION : SDL_FINGERUP;
                e.tfinger.touchId = in.take<uint8_t>() == 0 ? SDL_MOUSE_TOUCHID : 1;
                e.tfinger.fingerId = in.take<uint8_t>();
                e.tfinger.x = in.take<float>();
                e.tfinger.y = in.take<float>();
                e.tfinger.pressure = in.take<float>();
                break;
            }
            case 5: {
                const uint8_t kind = in.take<uint8_t>() % 4;
                const uint32_t types[] = {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP, SDL_CONTROLLERDEVICEADDED,
                                          SDL_CONTROLLERDEVICEREMOVED};
                e.type = types[kind];
                if (kind < 2) {
                    e.cbutton.which = in.take<int32_t>();
                    e.cbutton.button = in.take<uint8_t>();
                } else {
                    // Only device indices past any real controller are added.
                    e.cdevice.which = kind == 2 ? 1000 + (in.take<uint8_t>()) : in.take<int32_t>();
                }
                pads->handle(e);
                checkFrame();
                continue;
            }
            case 6: {
                e.type = SDL_TEXTINPUT;
                for (char& c : e.text.text) c = char(in.take<uint8_t>());
                break;
            }
            case 7: {
                const int key = in.take<int32_t>();
                keld::setKeyState(key, in.take<uint8_t>() & 1);
                checkFrame();
                continue;
            }
            case 8: {
                const int button = in.take<int32_t>();
                const int type = in.take<int32_t>();
                const float x = in.take<float>();
                const float y = in.take<float>();
                pads->addPadEvent(button, type, x, y);
                checkFrame();
                continue;
            }
            default:
                // The game thread's frame.
                pads->tick();
                pads->update();
                pads->flush();
                keld::inputEventBuffer().swap();
                keld::swapKeyStateBuffers();
                if (keld::inputEventBuffer().readCount() > keld::InputEventBuffer::kCapacity) std::abort();
                continue;
        }
        bridge->handle(e);
        checkFrame();
    }
    pads->flush();
    keld::inputEventBuffer().clear();
    return 0;
}
