#include "framework/fighters/BattleWorld.h"

#include "engine/scene/model/Model.h"

namespace keld {

namespace {
IBattleWorld* gCurrentBattleWorld = nullptr;
}  // namespace

IBattleWorld* currentBattleWorld() { return gCurrentBattleWorld; }

void setCurrentBattleWorld(IBattleWorld* world) { gCurrentBattleWorld = world; }

float groundHeightUnder(Model* ground, float x, float from, float z, float keep) {
    if (!ground) return keep;
    const float start[3] = {x, from, z};
    const float down[3] = {0.0f, -1.0f, 0.0f};
    float hit[3] = {0.0f, 0.0f, 0.0f};
    return ground->raycast(start, down, hit, false, nullptr, -1, true) < 0.0f ? keep : hit[1];
}

float battleGroundHeightUnder(float x, float from, float z, float keep) {
    IBattleWorld* world = currentBattleWorld();
    return groundHeightUnder(world ? world->groundModel() : nullptr, x, from, z, keep);
}

}  // namespace keld
