#include "platform/linux/SdlInputBridge.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <limits>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/os/Clock.h"
#include "engine/input/KeyNames.h"
#include "engine/input/KeyState.h"
#include "engine/input/TextEntry.h"
#include "platform/linux/LinuxInputTextField.h"

namespace keld::linux_platform {

namespace {

constexpr int64_t kMouseId = std::numeric_limits<int64_t>::min();

float clampTo(float v, float high) { return std::min(std::max(v, 0.0f), high); }

// A finger's record of `type` at (x, y) with its pressure in `value`.
void writeFingerRecord(int slot, int type, int tapCount, float x, float y, float pressure) {
    if (InputEvent* r = acquireInputEvent()) {
        r->reset();
        r->index = slot;
        r->type = type;
        r->tapCount = tapCount;
        r->x = x;
        r->y = y;
        r->value = pressure;
    }
}

}  // namespace

int SdlInputBridge::keyCodeOfScancode(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return kKeyA + (sc - SDL_SCANCODE_A);
    // SDL orders the digit row 1-9 then 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return kKey0 + 1 + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return kKey0;
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return kKeyF1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F19) return kKeyF1 + 12 + (sc - SDL_SCANCODE_F13);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return kKeyNumpad0 + 1 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return kKeyShift;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: return kKeyCtrl;
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI: return kKeyCmd;
        case SDL_SCANCODE_SPACE: return kKeySpace;
        case SDL_SCANCODE_GRAVE: return kKeyTilde;
        case SDL_SCANCODE_TAB: return kKeyTab;
        case SDL_SCANCODE_MINUS: return kKeyMinus;
        case SDL_SCANCODE_EQUALS: return kKeyPlus;
        case SDL_SCANCODE_LEFTBRACKET: return kKeyLeftBrace;
        case SDL_SCANCODE_RIGHTBRACKET: return kKeyRightBrace;
        case SDL_SCANCODE_BACKSLASH: return kKeyBackslash;
        case SDL_SCANCODE_SEMICOLON: return kKeySemicolon;
        case SDL_SCANCODE_APOSTROPHE: return kKeyQuote;
        case SDL_SCANCODE_COMMA: return kKeyComma;
        case SDL_SCANCODE_PERIOD: return kKeyPeriod;
        case SDL_SCANCODE_SLASH: return kKeySlash;
        case SDL_SCANCODE_RETURN: return kKeyEnter;
        case SDL_SCANCODE_BACKSPACE: return kKeyBackspace;
        case SDL_SCANCODE_ESCAPE: return kKeyEscape;
        case SDL_SCANCODE_LEFT: return kKeyLeft;
        case SDL_SCANCODE_RIGHT: return kKeyRight;
        case SDL_SCANCODE_UP: return kKeyUp;
        case SDL_SCANCODE_DOWN: return kKeyDown;
        case SDL_SCANCODE_HOME: return kKeyHome;
        case SDL_SCANCODE_END: return kKeyEnd;
        case SDL_SCANCODE_DELETE: return kKeyDelete;
        case SDL_SCANCODE_PAGEUP: return kKeyPageUp;
        case SDL_SCANCODE_PAGEDOWN: return kKeyPageDown;
        case SDL_SCANCODE_KP_0: return kKeyNumpad0;
        case SDL_SCANCODE_KP_PERIOD: return kKeyNumpadPeriod;
        case SDL_SCANCODE_KP_ENTER: return kKeyNumpadEnter;
        case SDL_SCANCODE_KP_PLUS: return kKeyNumpadPlus;
        case SDL_SCANCODE_KP_MINUS: return kKeyNumpadMinus;
        case SDL_SCANCODE_KP_MULTIPLY: return kKeyNumpadAsterisk;
        case SDL_SCANCODE_KP_DIVIDE: return kKeyNumpadSlash;
        case SDL_SCANCODE_KP_EQUALS: return kKeyNumpadEquals;
        case SDL_SCANCODE_NUMLOCKCLEAR:
        case SDL_SCANCODE_KP_CLEAR: return kKeyNumpadClear;
        default: return kKeyUndefined;
    }
}

int SdlInputBridge::scancodeOfKeyCode(int code) {
    if (code == kKeyUndefined) return SDL_SCANCODE_UNKNOWN;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        if (keyCodeOfScancode(sc) == code) return sc;
    }
    return SDL_SCANCODE_UNKNOWN;
}

void SdlInputBridge::setWindowSize(int width, int height) {
    windowWidth_ = std::max(width, 1);
    windowHeight_ = std::max(height, 1);
}

bool SdlInputBridge::mouseToStage(int px, int py, float& x, float& y) const {
    const float sw = stageWidth(), sh = stageHeight();
    x = clampTo(float(px) / float(windowWidth_) * sw, sw);
    y = clampTo(sh - float(py) / float(windowHeight_) * sh, sh);
    return true;
}

bool SdlInputBridge::touchToStage(float nx, float ny, float& x, float& y) {
    if (!std::isfinite(nx) || !std::isfinite(ny)) return false;
    const float sw = stageWidth(), sh = stageHeight();
    x = clampTo(nx * sw, sw);
    y = clampTo(sh - ny * sh, sh);
    return true;
}

double SdlInputBridge::now() const { return timeSource_ ? timeSource_() : processClock().steadySeconds(); }

int SdlInputBridge::slotOf(int64_t touchId) const {
    for (int i = 0; i < kSlotCount; ++i) {
        if (fingers_[i].active && fingers_[i].touchId == touchId) return i;
    }
    return -1;
}

void SdlInputBridge::press(int64_t touchId, float x, float y, float pressure) {
    int slot = kSlotCount - 1;
    for (int i = 0; i < kSlotCount - 1; ++i) {
        if (!fingers_[i].active) {
            slot = i;
            break;
        }
    }
    Finger& f = fingers_[slot];
    const double t = now();
    if (f.tapCount >= 2 &&
        (t - f.pressTime > kTapDelaySeconds || std::fabs(x - f.x) > kTapDistance || std::fabs(y - f.y) > kTapDistance)) {
        f.tapCount = 1;
    }
    f.active = true;
    f.moved = false;
    f.dragStarted = false;
    f.pressTime = t;
    f.touchId = touchId;
    f.dragRecord = nullptr;
    writeFingerRecord(slot, kInputPress, f.tapCount, x, y, pressure);
    f.x = f.startX = x;
    f.y = f.startY = y;
}

void SdlInputBridge::move(int64_t touchId, float x, float y, float dx, float dy, float pressure, bool hasPressure) {
    const int slot = slotOf(touchId);
    if (slot < 0) return;
    Finger& f = fingers_[slot];
    if (dx == 0.0f && dy == 0.0f) {
        if (!hasPressure) return;
        // A resting finger pressing harder or softer: where it rests becomes
        // its press position too.
        writeFingerRecord(slot, kInputPressure, f.tapCount, x, y, pressure);
        f.x = f.startX = x;
        f.y = f.startY = y;
        return;
    }
    if (!f.dragStarted) {
        // The first move only arms the drag.
        f.dragStarted = true;
        f.x = x;
        f.y = y;
        return;
    }
    if (std::fabs(f.x - f.startX) > kMoveSlop || std::fabs(f.y - f.startY) > kMoveSlop) f.moved = true;
    InputEventBuffer& buffer = inputEventBuffer();
    {
        // Under the buffer's lock, so a swap cannot come between the check
        // and the update of a record taken earlier this frame.
        ScopedLock hold(buffer.lock());
        InputEvent* r = static_cast<InputEvent*>(f.dragRecord);
        if (r && f.dragSwap == buffer.swapCount()) {
            r->stampTime();
            r->deltaX += dx;
            r->deltaY += dy;
        } else {
            r = buffer.acquire();
            f.dragRecord = r;
            f.dragSwap = buffer.swapCount();
            if (r) {
                r->reset();
                r->deltaX = dx;
                r->deltaY = dy;
            }
        }
        if (r) {
            r->index = slot;
            r->type = kInputDrag;
            r->x = x;
            r->y = y;
            r->value = pressure;
        }
    }
    f.x = x;
    f.y = y;
}

void SdlInputBridge::release(int64_t touchId, float pressure) {
    const int slot = slotOf(touchId);
    if (slot < 0) return;
    Finger& f = fingers_[slot];
    f.active = false;
    f.dragRecord = nullptr;
    if (f.moved || now() - f.pressTime >= kTapDelaySeconds) {
        f.tapCount = 1;
    } else {
        ++f.tapCount;
    }
    const int taps = f.tapCount - 1;
    writeFingerRecord(slot, taps >= 1 ? kInputTap : kInputRelease, taps, f.x, f.y, pressure);
}

void SdlInputBridge::wheel(float amount) {
    if (!std::isfinite(amount) || amount == 0.0f) return;
    if (InputEvent* r = acquireInputEvent()) {
        r->reset();
        r->device = kInputDevicePointer;
        r->type = kInputWheel;
        r->index = 2;
        r->x = mouseX_;
        r->y = mouseY_;
        r->deltaY = amount;
    }
}

bool SdlInputBridge::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int code = keyCodeOfScancode(event.key.keysym.scancode);
            if (LinuxInputTextField* view = LinuxInputTextField::focusedView()) {
                // The focused text view takes every key. Only the release of
                // a key held since before it took the focus still reaches
                // the key state, which would otherwise keep it down.
                if (event.type == SDL_KEYDOWN) {
                    view->pressKey(event.key.keysym.scancode, event.key.keysym.mod);
                } else if (code > kKeyUndefined && code < kKeyCount && keysDown_[size_t(code)]) {
                    keysDown_[size_t(code)] = false;
                    setKeyState(code, false);
                }
                return true;
            }
            if (code != kKeyUndefined) {
                if (code > kKeyUndefined && code < kKeyCount) keysDown_[size_t(code)] = event.type == SDL_KEYDOWN;
                setKeyState(code, event.type == SDL_KEYDOWN);
            }
            return true;
        }
        case SDL_TEXTINPUT: {
            // SDL's text is a fixed field; never read past it.
            const char* text = event.text.text;
            const std::string_view typed(text, ::strnlen(text, sizeof(event.text.text)));
            if (LinuxInputTextField* view = LinuxInputTextField::focusedView()) {
                view->typeText(typed);
            } else {
                queueTextEntry(typed);
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as finger events themselves.
            if (event.button.which == SDL_TOUCH_MOUSEID) return true;
            if (event.button.button == SDL_BUTTON_MIDDLE && event.type == SDL_MOUSEBUTTONDOWN) {
                // The desktop's paste of the primary selection.
                if (LinuxInputTextField* view = LinuxInputTextField::focusedView()) view->pasteClipboard(true);
                return true;
            }
            if (event.button.button != SDL_BUTTON_LEFT) return true;
            float x = 0, y = 0;
            mouseToStage(event.button.x, event.button.y, x, y);
            mouseX_ = x;
            mouseY_ = y;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                if (!mouseDown_) press(kMouseId, x, y, 1.0f);
                mouseDown_ = true;
            } else if (mouseDown_) {
                mouseDown_ = false;
                release(kMouseId, 0.0f);
            }
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
            float x = 0, y = 0;
            mouseToStage(event.motion.x, event.motion.y, x, y);
            const float dx = x - mouseX_, dy = y - mouseY_;
            mouseX_ = x;
            mouseY_ = y;
            if (mouseDown_) move(kMouseId, x, y, dx, dy, 1.0f, false);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
            float amount = float(event.wheel.y);
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
            wheel(amount);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL's touches made from the mouse: the mouse is handled itself.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
            const int64_t id = int64_t(event.tfinger.fingerId);
            const float pressure = std::isfinite(event.tfinger.pressure) ? event.tfinger.pressure : 0.0f;
            float x = 0, y = 0;
            if (event.type == SDL_FINGERUP) {
                release(id, pressure);
                return true;
            }
            if (!touchToStage(event.tfinger.x, event.tfinger.y, x, y)) return true;
            if (event.type == SDL_FINGERDOWN) {
                press(id, x, y, pressure);
            } else {
                const int slot = slotOf(id);
                if (slot < 0) return true;
                move(id, x, y, x - fingers_[slot].x, y - fingers_[slot].y, pressure, true);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace keld::linux_platform
