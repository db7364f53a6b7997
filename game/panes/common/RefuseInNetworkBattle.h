#pragma once
// What the profile owns (learned skills, equipment, bought buildings, forged
// items) must not change in a network battle: the other devices never hear
// of it, so the match would drift. Callers ask this first and change
// nothing when it answers true.

namespace keld {

// Shows "This can't be changed during an online battle!" and answers true
// while the game state is in a network battle; false (and nothing shown)
// otherwise.
bool refuseInNetworkBattle();

}  // namespace keld
