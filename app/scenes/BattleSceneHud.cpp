// The battle scene's HUD: the radar beside the pause button's corner.

#include "app/scenes/BattleScene.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DRadar.h"

namespace keld::app {

namespace {

// Stage units from the layer's top-left corner.
constexpr float kBattleHudMargin = 10.0f;
constexpr float kBattlePauseSide = 40.0f;

}  // namespace

void BattleScene::addHud() {
    auto* hud = new UILayer2D();
    hud->setDestroyWhenReplaced(false);
    hud_.reset(hud);
    auto* radar = new Game3DRadar(controlled(), nullptr, BattleSceneLayout::kRadarRange);
    radar->setName("radar");
    hud->addChild(radar);
    if (LayoutManager* layout = hud->layoutManager) {
        layout->addComponent(radar, "radar", 0, false, 2.0f * kBattleHudMargin + kBattlePauseSide, -kBattleHudMargin,
                             0.0f);
    }
    radar_.reset(radar);
}

void BattleScene::readHudView(BattleSceneView&) const {}

}  // namespace keld::app
