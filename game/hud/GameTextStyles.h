#pragma once
// The text styles of the game's screens that the game's own style table does
// not define yet, read from the bundle's "game_styles" document.

namespace keld {

// Registers the document's styles that are not registered yet; a missing
// document registers nothing.
void registerGameTextStyles();

}  // namespace keld
