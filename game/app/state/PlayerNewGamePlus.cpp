// A new New Game+ cycle and the reset of the versus and score tables.
#include "game/app/state/Player.h"

namespace keld {

void Player::startNewGamePlus() {}

void Player::resetVersusAndScores() {}

}  // namespace keld
