#pragma once
// Feeds an input script to SDL (main thread, before the desktop plug-in's
// event pump): keys, clicks, the mouse and text go into SDL's event queue, the pad is a
// virtual SDL joystick whose buttons and axes are set, so the SDL input
// bridge and the SDL game pads see what real hands would give them. Each fed
// step is logged as its script line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/linux/InputScript.h"

struct _SDL_Joystick;

namespace keld::linux_platform {

class InputScriptFeeder {
public:
    // SDL events one pump takes from the script at most; a step that would
    // pass it waits for the next pump, so a crowded frame cannot flood the
    // queue.
    static constexpr int kEventsPerPump = 128;
    // SDL's text events hold this many bytes (and a NUL).
    static constexpr size_t kTextBytesPerEvent = 31;

    explicit InputScriptFeeder(InputScript script);
    ~InputScriptFeeder();
    InputScriptFeeder(const InputScriptFeeder&) = delete;
    InputScriptFeeder& operator=(const InputScriptFeeder&) = delete;

    // Feeds, in order, the steps due once `frame` frames have run, for the
    // window of SDL id `windowId`. A pad attach or detach ends the pump's
    // share: the pad's own events arrive before the steps after it. So does
    // a pad button or axis before a step of a later frame: the pad is read
    // as a state, once a pump.
    void feed(int frame, uint32_t windowId);
    // Detaches the pad and logs the steps never reached. Feeding may go on
    // after it (a new pad is attached by the next attach line).
    void finish();

    // Called (main thread) with a screenshot step's name when it is due.
    void setScreenshotRequest(std::function<void(const std::string&)> request) {
        screenshotRequest_ = std::move(request);
    }

    size_t fedSteps() const { return next_; }
    bool done() const { return next_ >= script_.steps().size(); }

    // The length of the text event's piece of `text` that starts at `from`:
    // at most kTextBytesPerEvent bytes, never cutting a UTF-8 sequence.
    static size_t textPieceLength(const std::string& text, size_t from);

private:
    void pushKey(const InputScriptStep& step, uint32_t windowId);
    void pushClick(const InputScriptStep& step, uint32_t windowId);
    void pushMouse(const InputScriptStep& step, uint32_t windowId);
    void pushMotion(const InputScriptStep& step, uint32_t windowId);
    void pushButton(const InputScriptStep& step, uint32_t windowId, bool down);
    void pushText(const InputScriptStep& step, uint32_t windowId);
    void resizeWindow(const InputScriptStep& step, uint32_t windowId);
    void attachPad(const InputScriptStep& step);
    void detachPad();
    void setPad(const InputScriptStep& step);
    void push(void* event, const InputScriptStep& step);
    static int eventsOf(const InputScriptStep& step);

    InputScript script_;
    std::function<void(const std::string&)> screenshotRequest_;
    size_t next_ = 0;
    _SDL_Joystick* pad_ = nullptr;
    // The left button and the pointer's window point as the steps left them.
    bool mouseDown_ = false;
    int mouseX_ = 0, mouseY_ = 0;
    // The background-events hint as it was before the first attach.
    bool hintSaved_ = false;
    bool hadHint_ = false;
    std::string savedHint_;
};

}  // namespace keld::linux_platform
