#pragma once
// A battle world that only knows its controlled character (and a camera, for
// effects that read one), current while it lives; the previous one is put
// back. Everything else answers nothing.

#include "framework/fighters/StandInBattleWorld.h"

namespace keld::test {

class HeroOnlyWorld : public StandInBattleWorld {
public:
    HeroOnlyWorld() = default;
    HeroOnlyWorld(Camera* camera, Game3DModel* hero) : hero(hero), shownCamera(camera) {}

    Camera* camera() override { return shownCamera; }
    Game3DModel* controlledCharacter() override { return hero; }
    void setControlledCharacter(Game3DModel* fighter) override { hero = fighter; }

    Game3DModel* hero = nullptr;
    Camera* shownCamera = nullptr;
};

}  // namespace keld::test
