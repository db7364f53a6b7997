#include "platform/linux/InputScriptFeeder.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/core/os/Log.h"
#include "platform/linux/SdlInputBridge.h"

namespace keld::linux_platform {

namespace {

using Kind = InputScriptStep::Kind;

// SDL drops a joystick's changes while no window of the program has the
// keyboard focus, and a window without a display never gets it.
constexpr const char* kBackgroundHint = SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS;

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

Sint16 axisOf(float value) {
    return Sint16(std::lround(double(std::fmax(-1.0f, std::fmin(1.0f, value))) * 32767.0));
}

}  // namespace

InputScriptFeeder::InputScriptFeeder(InputScript script) : script_(std::move(script)) {}

InputScriptFeeder::~InputScriptFeeder() { detachPad(); }

size_t InputScriptFeeder::textPieceLength(const std::string& text, size_t from) {
    if (from >= text.size()) return 0;
    size_t length = std::min(kTextBytesPerEvent, text.size() - from);
    if (from + length < text.size()) {
        // Back to the start of the sequence the cut would split; a run of
        // continuation bytes that long is not UTF-8 and is cut anyway.
        size_t cut = length;
        while (cut > 0 && isContinuation(text[from + cut])) --cut;
        if (cut > 0) length = cut;
    }
    return length;
}

int InputScriptFeeder::eventsOf(const InputScriptStep& step) {
    switch (step.kind) {
        case Kind::Key: return 1;
        case Kind::Click: return 3;
        case Kind::MouseDown:
        case Kind::MouseUp: return 2;
        case Kind::MouseMove: return 1;
        case Kind::Text: {
            int count = 0;
            for (size_t at = 0; at < step.text.size(); at += textPieceLength(step.text, at)) ++count;
            return count;
        }
        default: return 0;
    }
}

void InputScriptFeeder::feed(int frame, uint32_t windowId) {
    const auto& steps = script_.steps();
    int pushed = 0;
    while (next_ < steps.size() && steps[next_].frame <= frame) {
        const InputScriptStep& step = steps[next_];
        const int events = eventsOf(step);
        if (pushed > 0 && pushed + events > kEventsPerPump) return;
        pushed += events;
        ++next_;
        logMessage("input script: %s", InputScript::describe(step).c_str());
        switch (step.kind) {
            case Kind::Key: pushKey(step, windowId); break;
            case Kind::Click: pushClick(step, windowId); break;
            case Kind::MouseDown:
            case Kind::MouseMove:
            case Kind::MouseUp: pushMouse(step, windowId); break;
            case Kind::Text: pushText(step, windowId); break;
            case Kind::Window:
                resizeWindow(step, windowId);
                // Its size events come first.
                return;
            case Kind::PadAttach:
                attachPad(step);
                return;
            case Kind::PadDetach:
                detachPad();
                return;
            case Kind::PadButton:
            case Kind::PadAxis:
                setPad(step);
                // The pad is read as a state once a pump: a later frame's
                // change (its release, say) waits for the next pump, or a
                // late pump catching up on frames would never show the press.
                if (next_ < steps.size() && steps[next_].frame > step.frame) return;
                break;
            case Kind::Screenshot:
                if (screenshotRequest_) screenshotRequest_(step.text);
                break;
        }
    }
}

void InputScriptFeeder::finish() {
    detachPad();
    const auto& steps = script_.steps();
    if (next_ < steps.size()) {
        logMessage("input script: %zu step%s from line %d (frame %d) on not reached", steps.size() - next_,
                   steps.size() - next_ == 1 ? "" : "s", steps[next_].line, steps[next_].frame);
    }
}

void InputScriptFeeder::push(void* raw, const InputScriptStep& step) {
    auto* event = static_cast<SDL_Event*>(raw);
    event->common.timestamp = SDL_GetTicks();
    if (SDL_PushEvent(event) < 0) logMessage("input script line %d: SDL refused the event (%s)", step.line, SDL_GetError());
}

void InputScriptFeeder::pushKey(const InputScriptStep& step, uint32_t windowId) {
    const int scancode = SdlInputBridge::scancodeOfKeyCode(step.code);
    SDL_Event event{};
    event.type = step.down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId;
    event.key.state = step.down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_Scancode(scancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    push(&event, step);
}

void InputScriptFeeder::resizeWindow(const InputScriptStep& step, uint32_t windowId) {
    // SDL sends the window's size events itself, as for a drag of its border.
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) {
        logMessage("input script line %d: no window to resize", step.line);
        return;
    }
    SDL_SetWindowSize(window, step.x, step.y);
}

void InputScriptFeeder::pushClick(const InputScriptStep& step, uint32_t windowId) {
    // The pointer moves there first, as a hand's would.
    pushMotion(step, windowId);
    pushButton(step, windowId, true);
    pushButton(step, windowId, false);
}

void InputScriptFeeder::pushMotion(const InputScriptStep& step, uint32_t windowId) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = windowId;
    motion.motion.state = mouseDown_ ? SDL_BUTTON_LMASK : 0;
    motion.motion.x = step.x;
    motion.motion.y = step.y;
    motion.motion.xrel = step.x - mouseX_;
    motion.motion.yrel = step.y - mouseY_;
    mouseX_ = step.x;
    mouseY_ = step.y;
    push(&motion, step);
}

void InputScriptFeeder::pushButton(const InputScriptStep& step, uint32_t windowId, bool down) {
    mouseDown_ = down;
    SDL_Event button{};
    button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    button.button.windowID = windowId;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    button.button.clicks = 1;
    button.button.x = step.x;
    button.button.y = step.y;
    push(&button, step);
}

void InputScriptFeeder::pushMouse(const InputScriptStep& step, uint32_t windowId) {
    // The pointer reaches the point before the button changes there, as a
    // hand's would.
    pushMotion(step, windowId);
    if (step.kind != Kind::MouseMove) pushButton(step, windowId, step.kind == Kind::MouseDown);
}

void InputScriptFeeder::pushText(const InputScriptStep& step, uint32_t windowId) {
    for (size_t at = 0; at < step.text.size();) {
        const size_t length = textPieceLength(step.text, at);
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = windowId;
        step.text.copy(event.text.text, length, at);
        push(&event, step);
        at += length;
    }
}

void InputScriptFeeder::attachPad(const InputScriptStep& step) {
    if (pad_) return;
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (!hintSaved_) {
        const char* hint = SDL_GetHint(kBackgroundHint);
        hadHint_ = hint != nullptr;
        savedHint_ = hint ? hint : "";
        hintSaved_ = true;
    }
    SDL_SetHintWithPriority(kBackgroundHint, "1", SDL_HINT_OVERRIDE);
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0);
    if (index >= 0) pad_ = SDL_JoystickOpen(index);
    if (!pad_) {
        logMessage("input script line %d: no virtual game pad (%s); its pad steps do nothing", step.line,
                   SDL_GetError());
        if (index >= 0) SDL_JoystickDetachVirtual(index);
    }
#else
    logMessage("input script line %d: this SDL has no virtual game pads (2.0.14 has); its pad steps do nothing",
               step.line);
#endif
}

void InputScriptFeeder::detachPad() {
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (pad_) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad_);
        // The game pads hold their own reference until the removal reaches them.
        SDL_JoystickClose(pad_);
        pad_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id && SDL_JoystickIsVirtual(i)) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
    }
    if (hintSaved_) {
        SDL_SetHintWithPriority(kBackgroundHint, hadHint_ ? savedHint_.c_str() : nullptr, SDL_HINT_OVERRIDE);
        hintSaved_ = false;
    }
#endif
}

void InputScriptFeeder::setPad(const InputScriptStep& step) {
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (!pad_) return;
    const int result = step.kind == Kind::PadButton
                           ? SDL_JoystickSetVirtualButton(pad_, step.code, step.down ? SDL_PRESSED : SDL_RELEASED)
                           : SDL_JoystickSetVirtualAxis(pad_, step.code, axisOf(step.value));
    if (result < 0) logMessage("input script line %d: the pad refused it (%s)", step.line, SDL_GetError());
#else
    (void)step;
#endif
}

}  // namespace keld::linux_platform
