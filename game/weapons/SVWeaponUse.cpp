// The check before a use: the modifications that last one use and the
// refusals with their messages.
#include <cmath>

#include "engine/app/GameNetwork.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/ui/windows/Window.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"
#include "game/services/ICombatant.h"
#include "game/services/IGameState.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

constexpr int32_t kFirstAbility = 100;
constexpr int32_t kLastAbility = 140;

}  // namespace

bool SVWeapon::ownerIsPlayersHero() const {
    IBattleWorld* world = currentBattleWorld();
    Game3DModel* owner = ownerModel.as<Game3DModel>();
    return world && owner && world->controlledCharacter() == owner;
}

bool SVWeapon::canUse() {
    ICombatant* owner = getOwnerModel();
    ownerModel.reset(owner ? dynamic_cast<ReferenceObject*>(getWielder()) : nullptr);
    if (!owner) return Game3DWeapon::canUse();
    removeStatModificationsFrom(useTag);
    if (hasOneHandPenalty()) {
        addStatModification(useTag, "cooldownMultiplier", true, -1, 1.25f, 0.0f);
        addStatModification(useTag, "force", true, -1, 0.66f, 0.0f);
    }
    auto* body = dynamic_cast<Game3DModel*>(owner);
    if (heavyHit && owner->modelSubType() == 2 && body && body->isAttacking()) {
        addStatModification(useTag, "cooldownMultiplier", true, -1, 2.0f, 0.0f);
    }
    updateCostModifiers(false);

    const bool hero = ownerIsPlayersHero();
    auto refuse = [&](const char* text) {
        if (hero) showNotification(text, Window::openWindowCount > 0 ? 102 : 101, 2.0f);
        return false;
    };
    // The switch is one peer's: in a match it would let only that peer's
    // weapon through and the battle would part ways.
    IGameNetwork* network = IGameNetwork::instance();
    const bool freePurchase = gameState().freePurchaseSwitch() && !(network && network->isInMatch());
    if (!freePurchase && manaCost > 0.0f && std::ceil(owner->mana()) < manaCost) return refuse("Not enough mana!");
    if (heavyHit && staminaCost > 0.0f && owner->stamina() < staminaCost) return refuse("Not enough stamina!");
    if (hero && typeId >= kFirstAbility && typeId <= kLastAbility && !Game3DWeapon::canUse()) {
        return refuse("This ability is not ready to use!");
    }
    return Game3DWeapon::canUse();
}

}  // namespace keld
