#include "framework/achievements/GameScore.h"

namespace keld {

GameScore::GameScore() { className_ = "GameScore"; }

bool GameScore::equals(const GameScore& other) const {
    return firstText == other.firstText && firstValue == other.firstValue && secondText == other.secondText &&
           secondValue == other.secondValue;
}

GameScore& GameScore::instance() {
    static auto* score = new GameScore;  // never destroyed
    return *score;
}

}  // namespace keld
