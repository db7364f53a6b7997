// The check before a use, with the modifications that last one use and the
// refusals with their messages, the use itself and its phases.
#include <algorithm>
#include <cmath>

#include "engine/app/GameNetwork.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/scene/Camera.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/windows/Window.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"
#include "game/services/ICombatant.h"
#include "game/services/IGameEffects.h"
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
constexpr int32_t kPowerSwipe = 610;
constexpr int32_t kSmite = 631;

// The camera's zoom, written through its setter. The address only names the
// value, so that a new zoom replaces the running ones.
class CameraZoomAnimation final : public Animation {
public:
    explicit CameraZoomAnimation(Camera* camera) {
        setTarget(camera);
        setValueAddress(camera);
    }
    float getValue() const override {
        Camera* c = camera();
        return c ? c->zoom() : 0.0f;
    }
    void setValue(float value) override {
        if (Camera* c = camera()) c->setZoom(value);
    }
    Animation* clone() const override {
        auto* copy = new CameraZoomAnimation(camera());
        copy->copySettingsFrom(*this);
        return copy;
    }

private:
    Camera* camera() const { return dynamic_cast<Camera*>(target()); }
};

std::vector<std::string> numbered(const char* stem, int32_t count) {
    std::vector<std::string> names;
    for (int32_t i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i) + ".wav");
    return names;
}

// Axe, swords, scythe, spear, special blade, double sword.
bool isBladeFamily(int32_t family) {
    for (int32_t blade : {0, 3, 4, 11, 12, 14, 15}) {
        if (family == blade) return true;
    }
    return false;
}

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
    Game3DModel* body = bodyCast_.cast(owner);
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
        if (item) {
            owner->applySkillToWeaponWithValues(kHammerSmash, this, static_cast<float>(item->weaponFamily()),
                                                item->isTwoHanded() ? 1.0f : 0.0f);
        }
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
    const int32_t family = item ? item->weaponFamily() : -1;
    if (family >= 5 && family <= 8) {
        // No shout as a shot begins.
        const float attackChance = owner->attackVoiceChance();
        const float heavyChance = owner->heavyAttackVoiceChance();
        owner->setAttackVoiceChance(0.0f);
        owner->setHeavyAttackVoiceChance(0.0f);
        Game3DWeapon::onStart();
        owner->setAttackVoiceChance(attackChance);
        owner->setHeavyAttackVoiceChance(heavyChance);
    } else {
        Game3DWeapon::onStart();
    }
    if (playStanceAnimation && !stanceAnimation.empty()) owner->queueAnimation(stanceAnimation, 1.0f);
    if (comboActive) {
        if (!chainAnimation.empty()) owner->queueAnimation(chainAnimation, 1.0f);
        if (!toIdleAnimation.empty()) owner->queueAnimation(toIdleAnimation, 1.0f);
    }
    if (ownerIsPlayersHero()) zoomHeroCamera();
    scheduleSwingSound(owner);
    if (useKind == kChargeAttack) owner->makeDashDust(true, 0.6f);
}

void SVWeapon::zoomHeroCamera() {
    IBattleWorld* world = currentBattleWorld();
    Camera* camera = world ? world->camera() : nullptr;
    if (!camera) return;
    AnimatorObject& animator = globalAnimator();
    const float charge = getEffectDelay();
    if (heavyHit && charge > 0.0f) {
        auto* rise = new CameraZoomAnimation(camera);
        // Named so that the end of the use can stop it.
        rise->setName(idText);
        animator.addAnimation(rise, kEaseStrongOut, 1, 0.15f, 1.15f, charge - 0.09f);
        animator.addAnimation(new CameraZoomAnimation(camera), kEaseRegularOut, 0, 0.33f, 1.0f, charge + 0.45f);
    } else if (camera->zoom() != 1.0f) {
        animator.addAnimation(new CameraZoomAnimation(camera), kEaseRegularOut, 1, 0.33f, 1.0f, 0.0f);
    }
}

void SVWeapon::scheduleSwingSound(ICombatant* owner) {
    const int32_t family = item ? item->weaponFamily() : -1;
    const bool castingStaff = item && family == 13 && projectileRef != -1;
    if (!owner || !(castingStaff || coneStrike)) return;
    if (castingStaff) {
        if (swingSounds.empty()) swingSounds = numbered("h_whoosh", 4);
    } else if (swingSounds.empty() || hitSounds.empty()) {
        const bool blade = item ? isBladeFamily(family) : !(bluntSounds || (force != 0.0f && !bladeSoundsWithForce));
        impactSoundKind = blade ? 1 : 2;
        if (swingSounds.empty()) swingSounds = numbered(blade ? "heavy-sword-whoosh" : "h_whoosh", 4);
        if (hitSounds.empty()) hitSounds = blade ? numbered("sword-slash", 6) : numbered("hammer", 4);
    }
    const int32_t last = static_cast<int32_t>(swingSounds.size()) - 1;
    const std::string& name = swingSounds[static_cast<size_t>(std::clamp(localRandomInt(0, last), 0, last))];
    auto* body = dynamic_cast<Object3D*>(getWielder());
    if (!body) return;
    swingSoundId = SoundManager::playAtAfter(name, getEffectDelay() - 0.15f, body->x, body->y, body->z);
}

void SVWeapon::playAtOwner(const std::string& name) {
    if (auto* body = dynamic_cast<Object3D*>(getWielder())) SoundManager::playAt(name, body->x, body->y, body->z);
}

void SVWeapon::onEffect() {
    ICombatant* owner = ownerCombatant();
    if (!hasStatModificationFrom(effectTag)) {
        auto scaleDamage = [&](float factor, int32_t order) {
            addStatModification(effectTag, "minDamage", true, order, factor, 0.0f);
            addStatModification(effectTag, "maxDamage", true, order, factor, 0.0f);
        };
        if (attackPower != 1.0f) scaleDamage(attackPower, 11);
        if (comboFinisher) {
            addStatModification(effectTag, "range", true, 15, 1.5f, 0.0f);
            addStatModification(effectTag, "maxRange", true, 15, 1.5f, 0.0f);
            const float f = owner ? owner->modifyValueBySkill(kPowerSwipe, 1.0f, 0) : 1.0f;
            if (owner && item) owner->applySkillWithValue(kSmite, static_cast<float>(item->weaponFamily()));
            scaleDamage(1.15f * f, 12);
            addStatModification(effectTag, "force", false, -1, 50.0f * f, 0.0f);
        }
        if (hasOneHandPenalty()) scaleDamage(0.35f, -1);
    }
    flashOnCritical = ownerIsPlayersHero() && criticalChance < 0.4f;
    const int32_t family = item ? item->weaponFamily() : -1;
    if (owner && (family == 5 || family == 6)) {
        // Voices are local: peers need not agree on them.
        auto pick = [&](const std::vector<std::string>& lines, float chance) {
            if (lines.empty() || !localRandomChance(chance)) return false;
            const int32_t last = static_cast<int32_t>(lines.size()) - 1;
            playAtOwner(lines[static_cast<size_t>(std::clamp(localRandomInt(0, last), 0, last))]);
            return true;
        };
        if (!(heavyHit && pick(owner->heavyAttackVoices(), owner->heavyAttackVoiceChance()))) {
            pick(owner->attackVoices(), owner->attackVoiceChance());
        }
    }
    Game3DWeapon::onEffect();
    swingSoundId = -1;
    // The strike may have ended its own fighter.
    owner = ownerCombatant();
    if (owner && hitFlag) {
        if (heavyHit) playAtOwner("heavy_attack_hit.wav");
        if (magicHit || getDamageType() == kMagicDamage) {
            playAtOwner("magic_attack" + std::to_string(localRandomInt(1, 2)) + ".wav");
        }
        if (coneStrike && wideAngleRolled) gameEffects().spawnSlashTrail(this);
    }
    magicHit = false;
    skillHitEffect = -1;
}

void SVWeapon::onFinish() {
    Game3DWeapon::onFinish();
    releaseOwnerCounters();
    ICombatant* owner = ownerCombatant();
    if (owner && useKind == kChargeAttack) owner->makeDashDust(true, 0.6f);
}

}  // namespace keld
