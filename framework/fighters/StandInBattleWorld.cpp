#include "framework/fighters/StandInBattleWorld.h"

namespace keld {

StandInBattleWorld::StandInBattleWorld() : previous_(currentBattleWorld()) { setCurrentBattleWorld(this); }

StandInBattleWorld::~StandInBattleWorld() {
    if (currentBattleWorld() == this) setCurrentBattleWorld(previous_);
}

}  // namespace keld
