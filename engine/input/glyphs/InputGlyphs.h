#pragma once
// The glyph records of input actions and what is built from them: the inline
// glyph markup that text fields draw, the prompt of an action for the current
// input device, and the record a button shows.
#include <array>
#include <string>
#include <string_view>

#include "engine/input/actions/InputGlyph.h"

namespace keld {

class InputAction;

// Rebuilds the action's key, mouse and pad records from its bindings.
void rebuildActionGlyphs(InputAction& action);

// The markup of one record: the record's own text when it has no icon,
// otherwise "[{icon:size...:y:offset}]", with a label or inline image when
// the record has one. Appended to `out`.
void appendGlyphMarkup(std::string& out, const InputGlyph& glyph);
// The markup of the key (28), mouse (27) or pad (29) record; empty for any
// other device.
std::string getGlyphMarkup(const InputAction& action, int device);

// The glyphs to show for the current input device: the pad glyph in game-pad
// input, else the key glyph when a keyboard is present, three spaces where
// such a binding shows nothing; the mouse glyph first, " / " between, when a
// usable mouse is bound. Written into `out`, whose storage is reused.
void getPromptText(const InputAction& action, int player, std::string& out);
std::string getPromptText(const InputAction& action, int player);
// The prompt of the action of that name for player 0; empty when none.
std::string getPromptTextByName(std::string_view name);

// The record the current input device would use; an empty one when none.
const InputGlyph& getCurrentGlyph(const InputAction& action);
// The pad record of one pad button index (0-19; 19 the whole D-pad), made
// as an action's pad record is; not present for any other index. Written
// into `out`, whose storage is reused.
void describePadButtonGlyph(int index, InputGlyph& out);

// The label of a key binding: its key name, or for a directional action the
// keys of up, left, down and right joined (arrow keys as arrow glyphs).
std::string keyDirectionsText(const InputAction& action);
// The label of a pad binding: the whole D-pad glyph for the D-pad's four
// buttons, else the set directions' button names joined, else the button's.
std::string padDirectionsText(int padButton, const std::array<int32_t, 4>& directions, bool directional);
// The inline arrow glyph of the keys LEFT, RIGHT, UP and DOWN; empty for
// any other key.
std::string_view arrowGlyphText(int key);

// Answers the localisation's glyph questions (prompt, label font, icon
// scale, label offset, size text); called once the actions are registered.
// The glyph builder itself joins the action registry at start, and every
// change of input device rebuilds the glyphs.
void installInputGlyphHooks();

}  // namespace keld
