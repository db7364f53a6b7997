#include "framework/fighters/BattleWorld.h"

namespace keld {

namespace {
IBattleWorld* gCurrentBattleWorld = nullptr;
}  // namespace

IBattleWorld* currentBattleWorld() { return gCurrentBattleWorld; }

void setCurrentBattleWorld(IBattleWorld* world) { gCurrentBattleWorld = world; }

}  // namespace keld
