#include "framework/levels/BattleIds.h"

namespace keld {

namespace {

int32_t lastBattleId = 0;  // game thread only

}  // namespace

int32_t nextBattleId() {
    // Wraps to 1 rather than overflowing; a battle never gets that far.
    lastBattleId = lastBattleId == INT32_MAX ? 1 : lastBattleId + 1;
    return lastBattleId;
}

void restartBattleIds() { lastBattleId = 0; }

}  // namespace keld
