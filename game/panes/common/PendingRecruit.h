#pragma once
// The hero type waiting to be recruited once the player has given up a hero
// for it; the hero selection window resets it. Game thread only.
#include <cstdint>

namespace keld {

constexpr int32_t kNoPendingRecruit = -1;

// kNoPendingRecruit when no recruit waits.
int32_t& pendingRecruitType();

}  // namespace keld
