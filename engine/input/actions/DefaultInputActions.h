#pragma once
// The game's action layers and actions: the menu layers 0-5, the base layer
// 8 and the battle layer 9, registered and post-processed.

namespace keld {

void registerDefaultInputActions();

}  // namespace keld
