// What the battle scene logs: the controlled fighter's place and yaw, its
// hit points and current weapon, the arrows in flight (and how many of them
// it shot), the HUD's hit-point text and the pause window, each when it
// changes.

#include <cmath>
#include <cstdlib>

#include "app/scenes/BattleScene.h"
#include "engine/core/os/Log.h"
#include "engine/data/DataCollection.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/projectiles/GameProjectile.h"
#include "framework/weapons/GameWeapon.h"

namespace keld::app {

namespace {

// The place and the yaw are read every few frames: a walk logs a line now
// and then, not one a frame.
constexpr int kBattlePlaceEveryFrames = 10;
constexpr float kBattleLoggedStep = 1.0f;

}  // namespace

BattleSceneView BattleScene::readView() const {
    BattleSceneView view;
    if (Game3DModel* mine = controlled()) {
        view.ready = true;
        view.x = mine->x;
        view.z = mine->z;
        view.yaw = mine->rotationY;
        view.hp = int(std::ceil(mine->hp));
        if (GameWeapon* weapon = mine->currentWeapon) view.weapon = weapon->getName();
    }
    if (DataCollection* flying = GameProjectile::projectiles) {
        view.projectiles = flying->size();
        for (Object* member : *flying) {
            const auto* arrow = dynamic_cast<const Game3DProjectile*>(member);
            if (arrow && arrow->shooter && arrow->shooter == controlled()) ++view.ownProjectiles;
        }
    }
    readHudView(view);
    return view;
}

void BattleScene::logChanges(const BattleSceneView& now) {
    if (!now.ready) return;
    const BattleSceneView& was = last_;
    const bool first = !was.ready;
    if (first) {
        logMessage("battle: ready at (%.0f, %.0f) yaw %.0f hp %d", double(now.x), double(now.z), double(now.yaw),
                   now.hp);
    }
    ++logFrame_;
    BattleSceneView kept = now;
    if (!first && logFrame_ % kBattlePlaceEveryFrames == 0) {
        if (std::fabs(now.x - was.x) >= kBattleLoggedStep || std::fabs(now.z - was.z) >= kBattleLoggedStep) {
            logMessage("battle: position (%.0f, %.0f)", double(now.x), double(now.z));
        } else {
            kept.x = was.x;
            kept.z = was.z;
        }
        if (std::fabs(now.yaw - was.yaw) >= kBattleLoggedStep) {
            logMessage("battle: yaw %.0f", double(now.yaw));
        } else {
            kept.yaw = was.yaw;
        }
    } else if (!first) {
        kept.x = was.x;
        kept.z = was.z;
        kept.yaw = was.yaw;
    }
    if (!first && now.hp != was.hp) logMessage("battle: hp %d", now.hp);
    if (now.weapon != was.weapon) logMessage("battle: weapon %s", now.weapon.c_str());
    if (now.projectiles != was.projectiles || now.ownProjectiles != was.ownProjectiles) {
        logMessage("battle: projectiles %d, %d of them the controlled fighter's", now.projectiles, now.ownProjectiles);
    }
    if (now.hpText != was.hpText && !now.hpText.empty()) logMessage("battle: HP text %s", now.hpText.c_str());
    if (now.pauseOpen != was.pauseOpen) {
        logMessage("battle: pause window %s", now.pauseOpen ? "opened" : "closed");
    }
    last_ = kept;
}

}  // namespace keld::app
