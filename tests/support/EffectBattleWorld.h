#pragma once
// A battle world for effect tests: a camera (the kit's, or none) and a
// controlled hero (or none), current from construction to destruction (the
// previous one is put back). Everything else answers nothing.
//
//   EffectBattleWorld world(kit.layer3D().camera, hero);
//   glow->update();  // reads currentBattleWorld()

#include <set>
#include <vector>

#include "framework/fighters/BattleWorld.h"

namespace keld::testing {

class EffectBattleWorld : public IBattleWorld {
public:
    EffectBattleWorld(Camera* camera, Game3DModel* hero) : camera_(camera), hero_(hero) {
        previous_ = currentBattleWorld();
        setCurrentBattleWorld(this);
    }
    ~EffectBattleWorld() override { setCurrentBattleWorld(previous_); }
    EffectBattleWorld(const EffectBattleWorld&) = delete;
    EffectBattleWorld& operator=(const EffectBattleWorld&) = delete;

    Model* groundModel() override { return nullptr; }
    Camera* camera() override { return camera_; }
    Game3DModel* controlledCharacter() override { return hero_; }
    void setControlledCharacter(Game3DModel* fighter) override { hero_ = fighter; }
    DataCollection* friendlyTargets() override { return nullptr; }
    bool isAimedAttack(Game3DModel*, GameWeapon*) override { return false; }
    bool pickAlongRay(GameWeapon*, const std::vector<Game3DModel*>&, const Vector3&, const Vector3&,
                      std::vector<Game3DModel*>*) override {
        return false;
    }
    Vector3 getAimPoint(Game3DModel*) override { return {}; }
    void addPauseProofEffect(DisplayObject*) override {}
    void showShotEffect(const Vector3&, const Vector3&, float, uint32_t) override {}
    const std::set<int32_t>& battleTeams() override { return teams_; }

private:
    Camera* camera_;
    Game3DModel* hero_;
    IBattleWorld* previous_ = nullptr;
    std::set<int32_t> teams_;
};

}  // namespace keld::testing
