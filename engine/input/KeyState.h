#pragma once
// The up/down state of the 103 keys, double-buffered per frame. Reports may
// arrive on any thread and change the write buffer under the key lock; at
// INPUT_BEGIN (while a keyboard is present) the written buffer becomes the
// read buffer, so game-thread readers see one stable state for the frame.
// Every report also writes a keyboard record into the raw input buffer.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/input/KeyNames.h"

namespace keld {

struct KeyState {
    bool down = false;
    // Key frame numbers of the last press and release.
    int32_t pressFrame = 0;
    int32_t releaseFrame = 0;
    // Application clock at the last press.
    double pressTime = 0.0;
};

struct KeyStateBuffer {
    std::array<KeyState, kKeyCount> keys{};
    // Key codes pressed and released during the frame, in report order.
    std::vector<int32_t> pressedKeys;
    std::vector<int32_t> releasedKeys;
};

// Reports a key; a repeat is another report with down true. A record is
// written even when the state did not change. A code outside 0-102 changes
// nothing and writes no record.
void setKeyState(int key, bool down);
// Every key down in the write buffer, lowest code first: released (with its
// record), or, with a held-key handler installed, cleared in heldKeyValues.
// Runs when the application loses focus.
void releaseAllKeys();

// The read buffer: the state and the lists of the last frame. Stable on the
// game thread until the next INPUT_BEGIN.
const KeyStateBuffer& readKeys();
// One key of the read buffer; false (and `out` untouched) outside 0-102.
bool readKeyState(int key, KeyState& out);
// The key frame number (swaps so far).
int32_t keyFrame();

// Whether key bindings count; the platform sets it once it has a keyboard.
bool keyboardPresent();
void setKeyboardPresent(bool present);

// The frame swap, run on INPUT_BEGIN: nothing while no keyboard is present.
void swapKeyStateBuffers();
// Both buffers zero with empty lists, the first read, frame 0, no keyboard
// (start-up and tests). The lists keep their capacity.
void resetKeyState();

// A separate table of held keys for a platform's own key handler: 0 means
// not held.
double heldKeyValue(int key);
void setHeldKeyValue(int key, double value);
// Entry SHIFT is non-zero (text fields extend a selection on a press then).
bool isShiftHeld();
void clearHeldKey(int key);

// A platform's alternative key handler; none unless one is installed.
using HeldKeyHandler = void (*)(int key, bool down);
void setHeldKeyHandler(HeldKeyHandler handler);
HeldKeyHandler heldKeyHandler();

}  // namespace keld
