// The developer test set-up of a new profile.
#include "game/app/state/Player.h"

namespace keld {

void Player::runTestSetUp() {}

}  // namespace keld
