#include "engine/input/KeyState.h"

#include <atomic>

#include "engine/app/InputEventBuffer.h"
#include "engine/app/InputHooks.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Mutex.h"

namespace keld {

namespace {

// The most reports a frame holds without the lists growing.
constexpr size_t kListCapacity = 256;

struct KeyModule {
    KeyModule() {
        for (KeyStateBuffer& buffer : buffers) {
            buffer.pressedKeys.reserve(kListCapacity);
            buffer.releasedKeys.reserve(kListCapacity);
        }
    }
    Mutex keyLock;
    KeyStateBuffer buffers[2];
    KeyStateBuffer* read = &buffers[0];
    KeyStateBuffer* write = &buffers[1];
    int32_t frame = 0;
    std::atomic<bool> present{false};

    Mutex heldLock;
    std::array<double, kKeyCount> held{};
    std::atomic<HeldKeyHandler> handler{nullptr};
};

// Built on first use and never destroyed: reports may come from static
// initialisers and from the platform while statics are torn down.
KeyModule& module() {
    static KeyModule* state = new KeyModule();
    return *state;
}

bool isKeyCode(int key) { return key >= 0 && key < kKeyCount; }

void onPreBootUp(Event*) {
    KeyModule& m = module();
    ScopedLock hold(m.keyLock);
    m.read = &m.buffers[0];
    m.write = &m.buffers[1];
}

void onInputBegin(Event*) { swapKeyStateBuffers(); }

void addKeyStateListeners() {
    module();
    GlobalEvents::addEventListener(GlobalEvents::PRE_BOOT_UP, FunctionFunctor<Event*>(&onPreBootUp));
    GlobalEvents::addEventListener(GlobalEvents::INPUT_BEGIN, FunctionFunctor<Event*>(&onInputBegin));
    addFocusLossStep(&releaseAllKeys);
}

void removeKeyStateListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::PRE_BOOT_UP, FunctionFunctor<Event*>(&onPreBootUp));
    GlobalEvents::removeEventListener(GlobalEvents::INPUT_BEGIN, FunctionFunctor<Event*>(&onInputBegin));
    removeFocusLossStep(&releaseAllKeys);
}

INITIALIZER(addKeyStateListeners, removeKeyStateListeners);

}  // namespace

void setKeyState(int key, bool down) {
    if (!isKeyCode(key)) return;
    KeyModule& m = module();
    {
        ScopedLock hold(m.keyLock);
        KeyState& state = m.write->keys[key];
        if (state.down != down) {
            if (down) {
                state.pressTime = currentTime();
                state.pressFrame = m.frame;
                m.write->pressedKeys.push_back(key);
            } else {
                state.releaseFrame = m.frame;
                m.write->releasedKeys.push_back(key);
            }
            state.down = down;
        }
    }
    InputEvent* record = acquireInputEvent();
    if (!record) return;
    record->set(kInputDeviceKeyboard, down ? kInputKeyDown : kInputKeyUp, false, 0.0f, 0.0f);
    record->index = key;
    record->tapCount = 1;
}

void releaseAllKeys() {
    KeyModule& m = module();
    const bool toHandler = m.handler.load() != nullptr;
    for (int key = 0; key < kKeyCount; ++key) {
        bool down;
        {
            ScopedLock hold(m.keyLock);
            down = m.write->keys[key].down;
        }
        if (!down) continue;
        if (toHandler) {
            clearHeldKey(key);
        } else {
            setKeyState(key, false);
        }
    }
}

const KeyStateBuffer& readKeys() { return *module().read; }

bool readKeyState(int key, KeyState& out) {
    if (!isKeyCode(key)) return false;
    out = module().read->keys[key];
    return true;
}

int32_t keyFrame() {
    KeyModule& m = module();
    ScopedLock hold(m.keyLock);
    return m.frame;
}

bool keyboardPresent() { return module().present.load(); }
void setKeyboardPresent(bool present) { module().present.store(present); }

void swapKeyStateBuffers() {
    KeyModule& m = module();
    if (!m.present.load()) return;
    ScopedLock hold(m.keyLock);
    ++m.frame;
    m.read->keys = m.write->keys;
    // The buffer just written is read with its frame's lists; the other one
    // already holds the current state and starts empty lists.
    KeyStateBuffer* written = m.write;
    m.write = m.read;
    m.read = written;
    m.write->pressedKeys.clear();
    m.write->releasedKeys.clear();
}

void resetKeyState() {
    KeyModule& m = module();
    {
        ScopedLock hold(m.keyLock);
        for (KeyStateBuffer& buffer : m.buffers) {
            buffer.keys.fill(KeyState{});
            buffer.pressedKeys.clear();
            buffer.releasedKeys.clear();
        }
        m.read = &m.buffers[0];
        m.write = &m.buffers[1];
        m.frame = 0;
        m.present.store(false);
    }
    ScopedLock hold(m.heldLock);
    m.held.fill(0.0);
}

double heldKeyValue(int key) {
    if (!isKeyCode(key)) return 0.0;
    KeyModule& m = module();
    ScopedLock hold(m.heldLock);
    return m.held[key];
}

void setHeldKeyValue(int key, double value) {
    if (!isKeyCode(key)) return;
    KeyModule& m = module();
    ScopedLock hold(m.heldLock);
    m.held[key] = value;
}

bool isShiftHeld() { return heldKeyValue(kKeyShift) != 0.0; }

void clearHeldKey(int key) { setHeldKeyValue(key, 0.0); }

void setHeldKeyHandler(HeldKeyHandler handler) { module().handler.store(handler); }
HeldKeyHandler heldKeyHandler() { return module().handler.load(); }

}  // namespace keld
