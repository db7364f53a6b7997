// The check before a use, with the modifications that last one use and the
// refusals with their messages, and the use itself.
#include <algorithm>
#include <cmath>

#include "engine/app/GameNetwork.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/ui/windows/Window.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"
#include "game/services/ICombatant.h"
#include "game/services/IGameState.h"
#include "game/services/IWeaponItem.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

constexpr int32_t kFirstAbility = 100;
constexpr int32_t kLastAbility = 140;
constexpr int32_t kHammerBlow = 690;
constexpr int32_t kHammerSmash = 684;
constexpr int32_t kFlurry = 671;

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

bool SVWeapon::use() {
    ICombatant* owner = getOwnerModel();
    ownerModel.reset(owner ? dynamic_cast<ReferenceObject*>(getWielder()) : nullptr);
    GameWeapon* link = linkedWeapon.get();
    hasLinkedWeapons = link != nullptr;
    comboActive = comboFinisher = false;

    std::string stance;
    if (!owner) {
        playStanceAnimation = false;
    } else if (twoHandedStance && !comboAttack && !isBow && !isGun) {
        playStanceAnimation = owner->raceType() == 0;
        if (playStanceAnimation) {
            stance = "idle_to_2handed";
            setEffectDelay(owner->animationDuration(stance));
        }
    } else {
        playStanceAnimation = false;
        if (owner->modelSubType() == 1 && owner->raceType() == 202) {
            if (owner->currentAnimation() == owner->idleAnimation()) {
                setEffectDelay(0.0f);
            } else {
                stance = "walk_to_idle";
                setEffectDelay(owner->animationDuration(stance));
            }
        }
    }
    stanceAnimation.clear();
    if (heavyHitChance >= 0.0f) heavyHit = randomChance(heavyHitChance);
    chooseAttack();
    if (link && link != this) {
        link->attackAnimation = attackAnimation;
        link->setEffectDelay(getEffectDelay());
        link->finishDelay = finishDelay;
        link->attackSpeed = attackSpeed;
        link->coolDownDuration = coolDownDuration;
    }
    wideAngleRolled = forcefulBlowRolled = false;
    if (!Game3DWeapon::use()) return false;
    if (!stance.empty() && owner) owner->playAnimation(stance, 0.0f, 0.0f);
    // A use that began a reload is followed by its cooldown too.
    if (!isCoolingDown() && isReloading()) startCooldown();
    if (owner && !fixedAttack) {
        if (randomChance(owner->forcefulBlowsChance())) {
            addStatModification(useTag, "force", false, -1, 700.0f, 0.0f);
            forcefulBlowRolled = true;
        }
        if (coneStrike && randomChance(owner->wideAngleAttackChance())) {
            addStatModification(useTag, "shootThrough", false, -1, 1.0f, 0.0f);
            wideAngleRolled = true;
        }
        if (item) {
            const float bonus =
                owner->weaponTypeDamageBonus(gameState().getWeaponTypeId(item->weaponFamily(), item->isTwoHanded(), 0));
            addStatModification(useTag, "minDamage", false, -1, bonus, 0.0f);
            addStatModification(useTag, "maxDamage", false, -1, bonus, 0.0f);
        }
    }
    return true;
}

void SVWeapon::onStart() {
    attackPower = 1.0f;
    removeStatModificationsFrom(effectTag);
    ICombatant* owner = ownerCombatant();
    if (!owner) {
        Game3DWeapon::onStart();
        return;
    }
    updateCostModifiers(true);
    owner->setMana(std::max(0.0f, owner->mana() - manaCost));
    if (owner->isOwnWeapon(this, false)) {
        owner->applySkillToWeapon(kHammerBlow, nullptr, this);
        if (item) owner->applySkillToWeapon(kHammerSmash, nullptr, this);
    }
    if (!owner->applySkill(kFlurry)) {
        const int32_t family = item ? item->weaponFamily() : -1;
        // Crossbows, guns and casting staffs shoot as hard when tired.
        const bool tirelessShot = item && projectileRef != -1 && (family == 7 || family == 8 || family == 13);
        if (!owner->consumeStamina(staminaCost) && !tirelessShot) attackPower *= 0.25f;
        if (staminaCost > 0.0f) {
            owner->setCanRecoverStamina(owner->canRecoverStamina() - 1.0f);
            pausesStaminaRecovery = true;
        }
    }
    owner->setAttackingCount(owner->attackingCount() + 1);
    if (className_ == "SVAbility") owner->setCastingCount(owner->castingCount() + 1);
    countsAsAttacking = true;
    Game3DWeapon::onStart();
    if (playStanceAnimation && !stanceAnimation.empty()) owner->queueAnimation(stanceAnimation, 1.0f);
    if (comboActive) {
        if (!chainAnimation.empty()) owner->queueAnimation(chainAnimation, 1.0f);
        if (!toIdleAnimation.empty()) owner->queueAnimation(toIdleAnimation, 1.0f);
    }
    if (useKind == kChargeAttack) owner->makeDashDust(true, 0.6f);
}

void SVWeapon::onFinish() {
    Game3DWeapon::onFinish();
    releaseOwnerCounters();
    ICombatant* owner = ownerCombatant();
    if (owner && useKind == kChargeAttack) owner->makeDashDust(true, 0.6f);
}

}  // namespace keld
