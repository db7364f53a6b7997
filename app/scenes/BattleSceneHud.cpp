// The battle scene's HUD: the third-person battle HUD with its hit-point
// bar and text, and the radar beside its pause button.

#include "app/scenes/BattleScene.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/LayoutManager.h"
#include "framework/controls/TPSControls.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DRadar.h"
#include "framework/screens/pause/Game3DPauseWindow.h"

namespace keld::app {

namespace {

// The radar's top edge level with the pause button's, one HUD margin to
// its right.
constexpr int32_t kBattleRadarAnchor = 25;

}  // namespace

void BattleScene::addHud() {
    auto* hud = new TPSControls();
    hud->setDestroyWhenReplaced(false);
    hud->showHpBar = true;
    hud->showHpText = true;
    hud_.reset(hud);
}

void BattleScene::addRadar() {
    auto* hud = dynamic_cast<TPSControls*>(hud_.get());
    if (!hud || radar_.get()) return;
    auto* radar = new Game3DRadar(controlled(), nullptr, BattleSceneLayout::kRadarRange);
    radar->setName("radar");
    hud->addChild(radar);
    if (LayoutManager* layout = hud->layoutManager) {
        if (Button* pause = hud->pauseButton.get()) {
            layout->addComponentTo(radar, "radar", pause, kBattleRadarAnchor, true, hud->margin, 0.0f, 0.0f);
        } else {
            layout->addComponent(radar, "radar", 0, true, hud->margin, -hud->margin, 0.0f);
        }
    }
    radar_.reset(radar);
}

void BattleScene::readHudView(BattleSceneView& view) const {
    auto* hud = dynamic_cast<TPSControls*>(hud_.get());
    if (!hud) return;
    if (TextField* text = hud->hpText.get()) view.hpText = text->getText();
    if (Game3DPauseWindow* pause = hud->pauseWindow.get()) view.pauseOpen = pause->isOpen();
}

}  // namespace keld::app
