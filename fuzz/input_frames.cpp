// Random frames (up to 256 records of any device, index, type, values and
// names) through the input-action controller, between random stack changes,
// queued actions (unknown names too), flag changes, key and pad states and
// bindings forced past the saved-binding checks: nothing may crash, read or
// write outside the frame or the key and pad tables, and the frame's count
// never passes 256.
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/os/Log.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "engine/input/Mouse.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "fuzz/ByteReader.h"
#include "fuzz/FuzzTarget.h"

namespace {

using Reader = keld::fuzz::ByteReader;
using keld::InputAction;

struct Bindings {
    int32_t key, padButton, mouseButton, mouseKind;
    std::array<int32_t, 4> keyDirections, padDirections;
    std::set<int32_t> extraKeys, extraPadButtons;
    uint8_t directional;
};

struct FramesRig {
    std::vector<InputAction*> actions;
    std::vector<Bindings> defaults;
    std::array<keld::InputEvent, keld::InputActionController::kFrameCapacity> frame{};
};

void addMouseLayer(int id, std::initializer_list<std::pair<const char*, std::pair<int, int>>> rows) {
    auto* layer = new keld::ActionLayer(id);
    keld::registerActionLayer(id, layer);
    for (const auto& [name, binding] : rows) {
        InputAction* a = layer->addAction(name, -1, id == keld::kMouseModeActionLayer ? keld::kPadA : -1, 0);
        a->mouseButton = binding.first;
        a->mouseKind = binding.second;
    }
}

FramesRig& framesRig() {
    static FramesRig* r = [] {
        auto* made = new FramesRig();
        keld::setLogSink([](const std::string&) {});
        keld::registerDefaultInputActions();
        addMouseLayer(keld::kMouseModeActionLayer, {{"GenericMouseModeMove", {-1, keld::kMouseBindDrag}},
                                                    {"GenericMouseModeClick", {0, keld::kMouseBindClick}},
                                                    {"GenericMouseModeEnable", {-1, -1}}});
        addMouseLayer(10, {{"Tap", {0, keld::kMouseBindTap}}, {"Click", {0, keld::kMouseBindClick}},
                           {"Drag", {1, keld::kMouseBindDrag}}, {"Wheel", {2, keld::kMouseBindWheel}},
                           {"Any", {1, keld::kMouseBindAny}}});
        for (keld::ActionLayer* layer : keld::registeredActionLayers()) {
            for (InputAction* a : layer->actions()) {
                made->actions.push_back(a);
                made->defaults.push_back({a->key, a->padButton, a->mouseButton, a->mouseKind, a->keyDirections,
                                          a->padDirections, a->extraKeys, a->extraPadButtons, a->directional});
            }
        }
        keld::setKeyboardPresent(true);
        return made;
    }();
    return *r;
}

void restore(FramesRig& r) {
    for (size_t i = 0; i < r.actions.size(); ++i) {
        InputAction& a = *r.actions[i];
        const Bindings& b = r.defaults[i];
        a.key = b.key;
        a.padButton = b.padButton;
        a.mouseButton = b.mouseButton;
        a.mouseKind = b.mouseKind;
        a.keyDirections = b.keyDirections;
        a.padDirections = b.padDirections;
        a.extraKeys = b.extraKeys;
        a.extraPadButtons = b.extraPadButtons;
        a.directional = b.directional;
        a.active = a.activeByPad = a.activeByKey = a.activeByMouse = a.suppressed = 0;
    }
}

// Values past every range check, and the ordinary ones.
int32_t bindingValue(Reader& in) {
    static const int32_t kOdd[] = {-1, -2, 0, 5000, -5000, INT32_MAX, INT32_MIN, 102, 103, 17, 18, 63, 64, 6, 7};
    const uint8_t pick = in.take<uint8_t>();
    if (pick < sizeof kOdd / sizeof kOdd[0]) return kOdd[pick];
    return pick < 200 ? pick - 20 : in.take<int32_t>();
}

void forceBinding(FramesRig& r, Reader& in) {
    InputAction& a = *r.actions[in.take<uint8_t>() % r.actions.size()];
    const int32_t v = bindingValue(in);
    switch (in.take<uint8_t>() % 9) {
        case 0: a.key = v; break;
        case 1: a.padButton = v; break;
        case 2: a.mouseButton = v; break;
        case 3: a.mouseKind = v; break;
        case 4: a.keyDirections[in.take<uint8_t>() % 4] = v; break;
        case 5: a.padDirections[in.take<uint8_t>() % 4] = v; break;
        case 6: a.extraKeys.insert(v); break;
        case 7: a.extraPadButtons.insert(v); break;
        default: a.directional = in.take<uint8_t>() & 1; break;
    }
}

const std::string& recordName(FramesRig& r, Reader& in, std::string& scratch) {
    static const std::string kNames[] = {"", "", "", "GenericMouseModeMove", "GenericMouseModeClick",
                                         "GenericMouseModeEnable", "legacy_A", "Nothing"};
    const uint8_t pick = in.take<uint8_t>();
    if (pick < 160) return kNames[0];
    if (pick < 200) return kNames[pick % 8];
    if (pick < 240) return r.actions[pick % r.actions.size()]->name;
    const size_t length = in.take<uint8_t>() % 24;
    scratch.assign(length, static_cast<char>(in.take<uint8_t>()));
    return scratch;
}

void runFrame(FramesRig& r, Reader& in) {
    keld::InputActionController* c = keld::InputActionController::instance();
    const int low = in.take<uint8_t>();
    int count = low + (in.take<uint8_t>() & 1);  // 0 .. 256
    std::string scratch;
    for (int i = 0; i < count; ++i) {
        keld::InputEvent& e = r.frame[i];
        static const int kDevices[] = {keld::kInputDevicePointer, keld::kInputDeviceKeyboard,
                                       keld::kInputDeviceGamePad, keld::kInputDeviceTouch, keld::kInputDeviceRay};
        // One value per statement: the same bytes mean the same frame
        // whatever order a compiler evaluates arguments in.
        const int device = kDevices[in.take<uint8_t>() % 5];
        const int type = in.take<int8_t>() % 30;
        const std::string& name = recordName(r, in, scratch);
        const uint8_t id = in.take<uint8_t>();
        const bool axis = in.take<uint8_t>() & 1;
        const float x = static_cast<float>(in.take<int8_t>()) / 16.0f;
        const float y = static_cast<float>(in.take<int8_t>()) / 16.0f;
        e.setNamed(name, id, device, type, axis, x, y);
        const int8_t small = in.take<int8_t>();
        e.index = small < 100 ? small : in.take<int32_t>();
        e.consumed = (in.take<uint8_t>() & 7) == 0;
    }
    c->processFrameEvents(r.frame.data(), count);
    if (count < 0 || count > keld::InputActionController::kFrameCapacity) std::abort();
    keld::inputEventBuffer().swap();
}

}  // namespace

KELD_FUZZ_TARGET(input_frames)(const uint8_t* data, size_t size) {
    FramesRig& r = framesRig();
    Reader in{data, size};
    keld::InputActionController* c = keld::InputActionController::instance();
    c->reset();
    restore(r);
    keld::inputEventBuffer().clear();
    keld::setMouseModeTogglePending(false);
    keld::IGamePad::current()->buttonStates.assign(1, keld::IGamePad::ButtonRow{});
    c->setBaseLayer(keld::kBaseActionLayer);
    static const void* const kOwners[] = {reinterpret_cast<const void*>(0x10), reinterpret_cast<const void*>(0x20), c};
    for (int steps = 0; steps < 64 && in.more(); ++steps) {
        switch (in.take<uint8_t>() % 10) {
            case 0: {
                const int layer = in.take<int8_t>() % 12;
                const void* owner = kOwners[in.take<uint8_t>() % 3];
                c->acquireLayer(layer, owner, in.take<int8_t>());
                break;
            }
            case 1: {
                const int layer = in.take<int8_t>() % 12;
                c->releaseLayer(layer, kOwners[in.take<uint8_t>() % 3]);
                break;
            }
            case 2: {
                std::string scratch;
                const std::string& name = recordName(r, in, scratch);
                const int type = in.take<int8_t>() % 14;
                const float x = static_cast<float>(in.take<int8_t>()) / 64.0f;
                const float y = static_cast<float>(in.take<int8_t>()) / 64.0f;
                c->queueAction(name, type, false, x, y);
                break;
            }
            case 3:
                forceBinding(r, in);
                break;
            case 4:
                c->setSuspended(in.take<uint8_t>() & 1);
                break;
            case 5: {
                const uint8_t bits = in.take<uint8_t>();
                c->mouseMode = bits & 1;
                c->legacyPadEvents = (bits >> 1) & 1;
                c->capturePointer = (bits >> 2) & 1;
                c->captureKeys = (bits >> 3) & 1;
                c->capturePad = (bits >> 4) & 1;
                keld::setPointerInputMode((bits >> 5) & 1);
                keld::setMouseModeTogglePending((bits >> 6) & 1);
                keld::Mouse::current()->hiddenForNavigation = (bits >> 7) & 1;
                break;
            }
            case 6:
                if (in.take<uint8_t>() & 1) {
                    c->enterMouseMode();
                } else {
                    c->exitMouseMode();
                }
                break;
            case 7: {
                const int key = in.take<uint8_t>() % keld::kKeyCount;
                keld::setKeyState(key, in.take<uint8_t>() & 1);
                const int button = in.take<uint8_t>() % keld::kGamePadButtonCount;
                keld::IGamePad::current()->buttonStates[0][button] = in.take<uint8_t>() & 1;
                keld::swapKeyStateBuffers();
                break;
            }
            case 8:
                c->setBaseLayer(in.take<int8_t>() % 12);
                break;
            default:
                runFrame(r, in);
                break;
        }
    }
    runFrame(r, in);
    return 0;
}
