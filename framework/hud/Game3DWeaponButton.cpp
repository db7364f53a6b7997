// Weapon buttons of a lockstep battle: requests become queued actions.
#include "framework/hud/Game3DWeaponButton.h"

#include "engine/app/LockstepTurns.h"
#include "engine/core/object/Event.h"
#include "engine/ui/button/LabelButton.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

Game3DWeaponButton::Game3DWeaponButton(GameWeapon* weaponIn, bool groupedIn) : GameWeaponButton(weaponIn, groupedIn) {
    className_ = "Game3DWeaponButton";
}

Game3DModel* Game3DWeaponButton::userModel() const { return dynamic_cast<Game3DModel*>(getUser()); }

void Game3DWeaponButton::queue(int actionId, const GameWeapon* w) {
    const Game3DModel* model = userModel();
    if (!model) return;
    if (w) {
        lockstep().queueActionWithTarget(actionId, ILockstep::QUEUE_FORCE, model->unitNumber, float(w->typeId));
    } else {
        lockstep().queueActionWithTarget(actionId, ILockstep::QUEUE_FORCE, model->unitNumber);
    }
}

void Game3DWeaponButton::useWeapon() {
    if (GameWeapon* w = weapon.get()) queue(kUseAction, w);
}

void Game3DWeaponButton::onReloadClicked(Event* event) {
    GameWeapon* w = weapon.get();
    const auto* click = dynamic_cast<const ButtonEvent*>(event);
    if (!w || !click || click->tapCount < 2) return;
    const int32_t size = w->getGroupSize();
    if (size != 0 && w->getGroupUses() < size && !w->isReloading()) queue(kReloadAction, w);
}

void Game3DWeaponButton::onUpgradeClicked(Event*) {
    const Game3DModel* model = userModel();
    GameWeapon* w = weapon.get();
    if (!model || !w) return;
    if (int64_t(model->skillPoints) >= skillPointCost(*w)) queue(kUpgradeAction, w);
}

void Game3DWeaponButton::onWeaponSelected(GameWeapon* w) {
    if (!userModel()) return;
    queue(w ? kSelectAction : kDeselectAction, w);
}

void Game3DWeaponButton::onWeaponFrame(Event* event) {
    GameWeaponButton::onWeaponFrame(event);
    const Game3DModel* model = userModel();
    GameWeapon* w = weapon.get();
    LabelButton* upgrade = upgradeButton();
    if (!upgrade) return;
    const bool takes = upgrade->isInputEnabled();
    const int64_t cost = w ? skillPointCost(*w) : 0;
    if (model && w && w->level < w->maxLevel && cost >= 1) {
        if (takes && model->skillPoints < cost) {
            hideUpgrade();
        } else if (!takes && model->skillPoints >= cost) {
            showUpgrade();
        }
    } else if (takes) {
        // Nothing left to buy (top level, no price, no user): not offered.
        hideUpgrade();
    }
}

}  // namespace keld
