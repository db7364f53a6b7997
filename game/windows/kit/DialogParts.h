#pragma once
// The parts the game's dialogs share: the backdrop over the whole screen, the
// title's underlay and the dark band behind the message.

namespace keld {

class DisplayObject;
class Sprite;
class Window;

// The window's background in the dialogs' backdrop colour, stretched past
// the safe area to every edge of the screen.
void coverScreenWithBackdrop(Window& window);
// The title's underlay at its share of the frame's width, centred on its point.
Sprite* addTitleUnderlay(DisplayObject& parent);
// The black band at the dialogs' alpha, beneath the message (null: on top).
Sprite* addDimBand(DisplayObject& parent, DisplayObject* message);

}  // namespace keld
