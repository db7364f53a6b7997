// An ability's refusals, the damage it takes from its user's hand weapons,
// the phases of a use, the whole-number mana cost and its summons.
#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/string/Strings.h"
#include "engine/display/Layer.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/teams/GameTeam.h"
#include "game/abilities/SVAbility.h"
#include "game/data/SVData.h"
#include "game/equipment/Equipment.h"
#include "game/services/IBattleServices.h"
#include "game/services/ICombatant.h"
#include "game/services/IGameEffects.h"
#include "game/services/IGameState.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

constexpr int32_t kUnstableMagic = 636;
constexpr int32_t kUninhibitedMagic = 637;
constexpr int32_t kHigherLearning = 644;
constexpr int32_t kTurretUnit = 1105;
constexpr int32_t kDryadUnit = 1098;

int32_t familyOf(Object* item) {
    auto* weaponItem = dynamic_cast<IWeaponItem*>(item);
    return weaponItem ? weaponItem->weaponFamily() : -1;
}

bool isRangedFamily(int32_t family) { return family >= 5 && family <= 8; }
bool isBowFamily(int32_t family) { return family >= 5 && family <= 7; }

bool needsMeleeWeapon(int32_t id) {
    for (int32_t melee : {102, 103, 120, 123, 132, 133, 134}) {
        if (id == melee) return true;
    }
    return false;
}

// Halves away from zero.
float roundWhole(float value) { return std::round(value); }

// The level of the skill record that granted the ability; 1 without one.
int32_t skillLevel(const Reference& skill) {
    Object* record = skill.as<Object>();
    return record ? record->getIntProperty("level") : 1;
}

// A colour component as the light takes it: a whole number within 0-255.
uint8_t castLightChannel(float value) {
    return static_cast<uint8_t>(std::isfinite(value) ? std::clamp(value, 0.0f, 255.0f) : 0.0f);
}

}  // namespace

Object* SVAbility::readiedItem(ICombatant* owner) const {
    Object* right = owner->getEquippedItem("rhand");
    Object* left = owner->getEquippedItem("lhand");
    if (right && left) return owner->offhandReadied() ? left : right;
    return right ? right : left;
}

bool SVAbility::refuse(const std::string& text, int32_t kind) {
    if (ownerIsPlayersHero()) showNotification(text, kind, 2.0f);
    return false;
}

bool SVAbility::abilityAllows(ICombatant* owner) {
    auto* body = dynamic_cast<Game3DModel*>(owner);
    const int32_t id = abilityId();
    const int32_t team = body ? body->team : 0;
    const int32_t readiedFamily = familyOf(readiedItem(owner));
    const bool readied = readiedItem(owner) != nullptr;

    if (id == 115 && familyOf(owner->getEquippedItem("rhand")) != 8) {
        return refuse("This ability requires an equipped gun!", 102);
    }
    if (id == 116 && gameState().multiplayerMode() == 1) {
        if (GameTeam* side = gameState().getTeam(team)) {
            const int32_t wait = static_cast<int32_t>(std::ceil(side->fortifyTime));
            if (wait > 0) {
                return refuse("You must wait " + intToString(wait) + "s before using this ability again!", -1);
            }
        }
    }
    if (id == 118) {
        GameTeam* side = gameState().getTeam(team);
        const int32_t turrets = side && body ? side->getUnitCount(kTurretUnit, body->playerNumber) : 0;
        if (static_cast<float>(turrets) >= getStat("param2")) {
            return refuse("Can't have more than " + formatFloat("%.0f", getStat("param2")) + " turrets out at once!",
                          102);
        }
    }
    if (id == 120 && body && body->hp < 1.0f) return refuse("This ability requires more health!", -1);
    if (needsMeleeWeapon(id) && !(readied && !isRangedFamily(readiedFamily))) {
        return refuse("This ability requires an equipped and readied melee weapon!", 102);
    }
    if (id >= 127 && id <= 129 && !(readied && isBowFamily(readiedFamily))) {
        return refuse("This ability requires an equipped and readied bow!", 102);
    }
    if (id == 135 && body) {
        if (SVData* record = gameState().getTeamData(team, kDryadUnit)) {
            // The retinue is judged as one member at a time.
            const float kept = record->squadMembers;
            record->squadMembers = 1.0f;
            const bool buildable = record->canBuild(team, body->playerOwner);
            record->squadMembers = kept;
            if (!buildable) return refuse(record->refusalMessage, 102);
        }
    }
    if (id == 129) {
        auto* bow = dynamic_cast<Equipment*>(readiedItem(owner));
        if (SVWeapon* arrow = bow ? bow->weapon.get() : nullptr) {
            for (const char* stat : {"range", "maxRange", "force"}) setStat(stat, arrow->getStat(stat));
            projectileRef = arrow->projectileRef;
            projectileType = arrow->projectileType;
            projectileSpeed = arrow->projectileSpeed;
        }
    }
    return true;
}

bool SVAbility::canUse() {
    ICombatant* owner = getOwnerModel();
    ownerModel.reset(owner ? dynamic_cast<ReferenceObject*>(getWielder()) : nullptr);
    if (!owner) return SVWeapon::canUse();
    // Never cools down faster than its animation plays.
    const float animation = owner->animationDuration(attackAnimation);
    if (animation > getStat("coolDownDuration")) setStat("coolDownDuration", animation);
    if (!abilityAllows(owner)) return false;
    return SVWeapon::canUse();
}

void SVAbility::takeStrikeDamage(ICombatant* owner) {
    auto* body = dynamic_cast<Game3DModel*>(owner);
    float sum = 0.0f;
    int32_t counted = 0;
    for (const char* slot : {"rhand", "lhand"}) {
        auto* item = dynamic_cast<Equipment*>(owner->getEquippedItem(slot));
        SVWeapon* weapon = item && item->baseType == Equipment::kRightHand ? item->weapon.get() : nullptr;
        if (!weapon) continue;
        weapon->removeStatModificationsFrom(weapon->effectTag);
        float d = roundWhole(weapon->getStatWithOnlySource("minDamage", "skilledweapon"));
        if (weapon->hasOneHandPenalty()) d *= 0.35f;
        d += owner->weaponTypeDamageBonus(gameState().getWeaponTypeId(item->weaponFamily(), item->isTwoHanded(), 0));
        if (body) d += body->getStat("damageStat");
        sum += d;
        ++counted;
    }
    removeStatModificationsFrom(kDamageMultTag);
    setDamage(counted > 1 ? sum / static_cast<float>(counted) : sum, -1.0f);
    addStatModification(kDamageMultTag, "minDamage", true, 300, strikeMultiplier, 0.0f);
    addStatModification(kDamageMultTag, "maxDamage", true, 300, strikeMultiplier, 0.0f);
}

bool SVAbility::use() {
    ICombatant* owner = getOwnerModel();
    ownerModel.reset(owner ? dynamic_cast<ReferenceObject*>(getWielder()) : nullptr);
    if (owner) {
        auto* body = dynamic_cast<Game3DModel*>(owner);
        if (strikeMultiplier > 0.0f) takeStrikeDamage(owner);
        const float armor = body ? body->getStat("armorStat") : 0.0f;
        switch (abilityId()) {
            case 105:
                setStat("duration", std::max(getStat("param2"), std::min(getStat("param3"), armor * getStat("param1"))));
                setStat("force", std::max(getStat("param5"), armor * getStat("param4")));
                break;
            case 139: {
                const float m = std::max(1.0f, owner->mana());
                setDamage(m * getStat("param1"), -1.0f);
                setStat("force", m * getStat("param2"));
                setStat("range", getStat("param4") + m * getStat("param3"));
                owner->setMana(0.0f);
                break;
            }
            case 129:
                setStat("counter", getStat("param1"));
                break;
            default:
                break;
        }
    }
    return SVWeapon::use();
}

void SVAbility::onStartDelay() {
    Game3DWeapon::onStartDelay();
    ICombatant* owner = getOwnerModel();
    if (owner && skill.get()) owner->applySkill(kUnstableMagic);
    auto* body = dynamic_cast<Game3DModel*>(owner);
    Layer* layer = battleServices().battleLayer();
    if (castLight || !body || !layer) return;
    auto* light = new Light(Light::Point);
    light->setPosition(body->x, body->y, body->z);
    light->setColor(castLightChannel(shotEffectColor[0]), castLightChannel(shotEffectColor[1]),
                    castLightChannel(shotEffectColor[2]));
    light->setFadeRange(800.0f, 1000.0f);
    layer->addLight(light);
    castLight = light;
    // It swells while the ability charges.
    const float full = light->brightness;
    light->brightness = 0.0f;
    globalAnimator().addAnimation(new Animation(light, &light->brightness), 1, 0, getEffectDelay(), full, 0.0f);
}

void SVAbility::onStart() {
    SVWeapon::onStart();
    auto* body = dynamic_cast<Game3DModel*>(getOwnerModel());
    weightModificationId = body ? body->addStatModification(kWeightTag, "weightStat", false, -1, 999999.0f, 0.0f) : -1;
    if (body && abilityId() == 107) {
        gameEffects().spawnLightBeamEffect(body, "r_hand", 0xFFFFFF,
                                           (static_cast<float>(level) * 12.0f + 40.0f) * 0.005f, 0.0f);
    }
}

void SVAbility::onEffect() {
    SVWeapon::onEffect();
    if (!getOwnerModel()) return;
    // The special sound plays even when the blow struck nothing.
    if (hitSounds.size() == 1 && hitSounds.front() == "specialattack.wav") hitFlag = true;
    fadeCastLight();
    endWeight();
    applyEffect();
}

void SVAbility::stopUse() {
    SVWeapon::stopUse();
    fadeCastLight();
    endWeight();
}

void SVAbility::fadeCastLight() {
    Light* light = castLight.get();
    if (!light || !battleServices().battleLayer()) return;
    globalAnimator().addAnimation(new Animation(light, &light->brightness), 2, 0, 0.5f, 0.0f, 0.0f);
    // Goes 0.5 s after the last fade began.
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &SVAbility::removeCastLight));
    delayCall(SpecificFunctor(this, &SVAbility::removeCastLight), nullptr, 0.5f);
}

void SVAbility::removeCastLight() {
    Light* light = castLight.get();
    Layer* layer = battleServices().battleLayer();
    if (!light || !layer) return;
    layer->destroyLight(light);
    castLight.reset();
}

GameWeapon* SVAbility::newWeapon(GameWeapon* templ) {
    auto* source = dynamic_cast<SVAbility*>(templ);
    if (!source) return SVWeapon::newWeapon(templ);
    auto* copy = new SVAbility(source->abilityId(), source->level);
    copy->setOwner(source->getWielder());
    copy->setDamage(source->getStat("minDamage"), source->getStat("maxDamage"));
    for (const char* stat : {"force", "range", "maxRange", "duration", "counter"}) {
        copy->setStat(stat, source->getStat(stat));
    }
    copy->projectileRef = source->projectileRef;
    copy->projectileType = source->projectileType;
    copy->projectileSpeed = source->projectileSpeed;
    return copy;
}

void SVAbility::endWeight() {
    if (weightModificationId == -1) return;
    if (auto* body = dynamic_cast<Game3DModel*>(getOwnerModel())) body->removeStatModification(weightModificationId);
    weightModificationId = -1;
}

void SVAbility::updateCostModifiers(bool forStart) {
    removeStatModificationsFrom(kManaCostTag);
    ICombatant* owner = getOwnerModel();
    float factor = 1.0f;
    if (owner && skill.get()) {
        const int32_t skillRank = skillLevel(skill);
        factor = owner->modifyValueBySkill(kUninhibitedMagic, 1.0f, skillRank);
        if (forStart) factor = owner->modifyValueBySkill(kHigherLearning, factor, skillRank);
        const float cost = getStat("manaCost");
        factor = cost != 0.0f ? roundWhole(cost * factor) / cost : 1.0f;
    }
    addStatModification(kManaCostTag, "manaCost", true, -1, factor, 0.0f);
}

void SVAbility::removeSummons() {
    auto* owner = getOwnerModel();
    for (Reference& summon : summons) {
        Object* object = summon.as<Object>();
        if (!object) continue;
        if (owner) owner->removeItemPerk(object);
        object->destroy(true);
    }
    summons.clear();
}

}  // namespace keld
