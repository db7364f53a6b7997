#pragma once
// The input parts' calls over the UI's global list of buttons. The list and
// its buttons belong to the UI, which stands above input: it installs the
// calls below, and until it does every operation here does nothing.
// Touch records (device 26) reach the list through the frame's route steps:
// a press broadcasts before the record is routed, a tap or release after.

namespace keld {

struct InputEvent;
class Button;  // the UI's pressable widget; only pointers pass through here

struct ButtonListCalls {
    // The head of the global list and the button after `button`; null ends.
    Button* (*first)() = nullptr;
    Button* (*next)(Button* button) = nullptr;
    // Resets the press when the button tracks pointer `index`.
    void (*resetPointerPress)(Button* button, int index) = nullptr;
    void (*releasePointerPress)(Button* button, int index) = nullptr;
    // The button's pointer-cancel operation.
    void (*cancelPointerPress)(Button* button, int index) = nullptr;
    // Whether two buttons sit in the same scroll pane.
    bool (*sameScrollPane)(Button* a, Button* b) = nullptr;
    // The object's released flag.
    bool (*isReleased)(Button* button) = nullptr;
    void (*refreshPrompt)(Button* button) = nullptr;
    void (*refreshInputState)(Button* button) = nullptr;
};

// Installs the UI's calls; every one must be set, else nothing is installed
// and false comes back.
bool installButtonList(const ButtonListCalls& calls);
// Back to nothing installed.
void resetButtonList();
bool isButtonListInstalled();

// Every button tracking pointer `index` resets its press.
void broadcastPointerPress(int index);
void broadcastPointerRelease(int index);
// Cancels pointer `index` on every other button: all of them on a computer
// (device class 2) or while the game pad is the input device, otherwise only
// those in the same scroll pane as `button`.
void cancelOtherPresses(Button* button, int index);
// Unless the application is quitting, every button not released refreshes
// its prompt glyph, then its input state.
void refreshAllPrompts();

// The frame's steps around routing one record (installed at start).
void broadcastBeforeRouting(InputEvent& record);
void broadcastAfterRouting(InputEvent& record);

}  // namespace keld
