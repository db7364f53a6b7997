#pragma once
// Turns SDL's keyboard, mouse, wheel and touch events into the engine's key
// state and raw input records (main thread, from the desktop plug-in's event
// pump). Fingers and the left mouse button share eight finger slots, found by
// SDL's finger id; each finger writes at most one merged drag record a frame,
// and a resting finger whose pressure changes a pressure-change record.

#include <array>
#include <cstdint>
#include <functional>

union SDL_Event;

namespace keld::linux_platform {

class SdlInputBridge {
public:
    static constexpr int kSlotCount = 8;
    // Longest press, and longest gap between presses, that still counts as a
    // repeated tap.
    static constexpr double kTapDelaySeconds = 0.2;
    // A repeated tap must start within this many stage units of the last one.
    static constexpr float kTapDistance = 30.0f;
    // Moving further than this from the press makes it a drag, not a tap.
    static constexpr float kMoveSlop = 2.0f;

    // The key code 0-102 of an SDL scancode; 0 (undefined) for the others.
    static int keyCodeOfScancode(int scancode);
    // The first SDL scancode of a key code; 0 (unknown) for a code no
    // scancode gives.
    static int scancodeOfKeyCode(int code);

    // True when the event was an input event it handled.
    bool handle(const SDL_Event& event);

    // The window's size in the mouse's units (points); the mouse is converted
    // into stage units with it.
    void setWindowSize(int width, int height);
    // Seconds for the tap timing (default: the process clock's steady time).
    void setTimeSource(std::function<double()> source) { timeSource_ = std::move(source); }

private:
    struct Finger {
        int32_t tapCount = 1;
        float x = 0.0f, y = 0.0f;
        float startX = 0.0f, startY = 0.0f;
        double pressTime = -1e9;
        bool active = false;
        bool moved = false;
        bool dragStarted = false;
        // The finger's drag record of this frame and the buffer's swap count
        // when it was taken; stale once the buffer swapped.
        void* dragRecord = nullptr;
        uint32_t dragSwap = 0;
        // SDL's id of the finger holding the slot; -1 for the mouse.
        int64_t touchId = 0;
    };

    void press(int64_t touchId, float x, float y, float pressure);
    // A finger that stays put (no delta) with a pressure writes a
    // pressure-change record instead of a drag.
    void move(int64_t touchId, float x, float y, float dx, float dy, float pressure, bool hasPressure);
    void release(int64_t touchId, float pressure);
    int slotOf(int64_t touchId) const;
    double now() const;
    void wheel(float amount);
    // Window points to stage units, y up from the bottom, clamped.
    bool mouseToStage(int px, int py, float& x, float& y) const;
    // SDL's normalised touch position to stage units, clamped.
    static bool touchToStage(float nx, float ny, float& x, float& y);

    std::array<Finger, kSlotCount> fingers_{};
    // Keys the key state holds down (a focused text view lets their
    // releases through); indexed by key code, 103 codes.
    std::array<bool, 128> keysDown_{};
    int windowWidth_ = 480;
    int windowHeight_ = 320;
    bool mouseDown_ = false;
    float mouseX_ = 0.0f, mouseY_ = 0.0f;
    std::function<double()> timeSource_;
};

}  // namespace keld::linux_platform
