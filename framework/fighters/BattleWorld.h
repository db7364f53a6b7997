#pragma once
// What fighters ask of the battle they are in: its ground, camera, the
// player's character, the friendly targets, aimed attacks and picking along
// a ray, effects that run through a pause, shot effects, the teams and the
// gravity. The battle world implements it and makes itself current while a
// battle runs; outside a battle there is none.

#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/math/MathTypes.h"

namespace keld {

class Camera;
class DataCollection;
class DisplayObject;
class FighterTable;
class Game3DModel;
class GameWeapon;
class Model;

class IBattleWorld {
public:
    virtual ~IBattleWorld() = default;

    virtual Model* groundModel() = 0;
    virtual Camera* camera() = 0;
    virtual Game3DModel* controlledCharacter() = 0;
    virtual void setControlledCharacter(Game3DModel* fighter) = 0;
    virtual DataCollection* friendlyTargets() = 0;
    virtual bool isAimedAttack(Game3DModel* fighter, GameWeapon* weapon) = 0;
    // The candidates the weapon hits along the ray into out (the nearest
    // one, or every one for a weapon that shoots through); false when none.
    virtual bool pickAlongRay(GameWeapon* weapon, const std::vector<Game3DModel*>& candidates,
                              const Vector3& start, const Vector3& direction, std::vector<Game3DModel*>* out) = 0;
    virtual Vector3 getAimPoint(Game3DModel* fighter) = 0;
    virtual void addPauseProofEffect(DisplayObject* object) = 0;
    virtual void showShotEffect(const Vector3& from, const Vector3& to, float size, uint32_t colour) = 0;
    // The teams of the battle's player characters (no NO_TEAM).
    virtual const std::set<int32_t>& battleTeams() = 0;
    virtual float gravity() const { return 2.0f; }
    // The packed table of the battle's fighters; null: the process-wide one.
    virtual FighterTable* ownFighterTable() { return nullptr; }
};

IBattleWorld* currentBattleWorld();
void setCurrentBattleWorld(IBattleWorld* world);

// The ground's height under (x, z) from a ray down from height `from`;
// `keep` without a ground or when the ray meets none.
float groundHeightUnder(Model* ground, float x, float from, float z, float keep);
// The same on the current battle world's ground.
float battleGroundHeightUnder(float x, float from, float z, float keep);

}  // namespace keld
