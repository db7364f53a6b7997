#pragma once
// A battle world for what needs one without a battle (the effects gallery,
// tests): the current battle world while it lives, the one before put back
// after; it has no ground, picks and aims nothing and has no teams. What it
// holds (a camera, a controlled character) is its subclass's.

#include <set>
#include <vector>

#include "framework/fighters/BattleWorld.h"

namespace keld {

class StandInBattleWorld : public IBattleWorld {
public:
    StandInBattleWorld();
    ~StandInBattleWorld() override;
    StandInBattleWorld(const StandInBattleWorld&) = delete;
    StandInBattleWorld& operator=(const StandInBattleWorld&) = delete;

    Model* groundModel() override { return nullptr; }
    DataCollection* friendlyTargets() override { return nullptr; }
    bool isAimedAttack(Game3DModel*, GameWeapon*) override { return false; }
    bool pickAlongRay(GameWeapon*, const std::vector<Game3DModel*>&, const Vector3&, const Vector3&,
                      std::vector<Game3DModel*>*) override {
        return false;
    }
    Vector3 getAimPoint(Game3DModel*) override { return {}; }
    void addPauseProofEffect(DisplayObject*) override {}
    void showShotEffect(const Vector3&, const Vector3&, float, uint32_t) override {}
    const std::set<int32_t>& battleTeams() override { return teams; }

    std::set<int32_t> teams;

private:
    IBattleWorld* previous_ = nullptr;
};

}  // namespace keld
