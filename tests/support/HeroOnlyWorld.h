#pragma once
// A battle world that only knows its controlled character (and a camera, for
// effects that read one), current while it lives; the previous one is put
// back. Everything else answers nothing.

#include <set>
#include <vector>

#include "framework/fighters/BattleWorld.h"

namespace keld::test {

class HeroOnlyWorld : public IBattleWorld {
public:
    HeroOnlyWorld() : previous_(currentBattleWorld()) { setCurrentBattleWorld(this); }
    HeroOnlyWorld(Camera* camera, Game3DModel* hero) : HeroOnlyWorld() {
        this->hero = hero;
        this->shownCamera = camera;
    }
    ~HeroOnlyWorld() override { setCurrentBattleWorld(previous_); }
    HeroOnlyWorld(const HeroOnlyWorld&) = delete;
    HeroOnlyWorld& operator=(const HeroOnlyWorld&) = delete;

    Model* groundModel() override { return nullptr; }
    Camera* camera() override { return shownCamera; }
    Game3DModel* controlledCharacter() override { return hero; }
    void setControlledCharacter(Game3DModel* fighter) override { hero = fighter; }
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

    Game3DModel* hero = nullptr;
    Camera* shownCamera = nullptr;
    std::set<int32_t> teams;

private:
    IBattleWorld* previous_ = nullptr;
};

}  // namespace keld::test
