#include "game/weapons/SVWeapon.h"

#include <string_view>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/Camera.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"
#include "game/services/ICombatant.h"

namespace keld {

namespace {

// A candidate standing on a wall is a wall target for the area hit.
constexpr int32_t kWallTarget = 3;

bool isWallTarget(Object* o) {
    const auto* c = dynamic_cast<const ICombatant*>(o);
    return c && c->targetType() == kWallTarget;
}

}  // namespace

SVWeapon::SVWeapon(GameWeapon* source) : Game3DWeapon(source) {
    className_ = "SVWeapon";
    if (auto* s = dynamic_cast<SVWeapon*>(source)) {
        baseAttackAnimation = s->baseAttackAnimation;
        cooldownFromAnimation = s->cooldownFromAnimation;
        isBow = s->isBow;
        isPistol = s->isPistol;
        isGun = s->isGun;
        offhandWeapon = s->offhandWeapon;
        twoHandedStance = s->twoHandedStance;
        oneHandPenalty = s->oneHandPenalty;
        heavyHit = s->heavyHit;
        guardBreaker = s->guardBreaker;
        guardDamage = s->guardDamage;
        noPushBack = s->noPushBack;
        selfKnockback = s->selfKnockback;
        heavyWeapon = s->heavyWeapon;
        standardKnockback = s->standardKnockback;
        basicAttack = s->basicAttack;
        comboAttack = s->comboAttack;
        comboWithOffhand = s->comboWithOffhand;
        unblockable = s->unblockable;
        markOnHit = s->markOnHit;
        countsAsRanged = s->countsAsRanged;
        hitEffectOnTarget = s->hitEffectOnTarget;
        fixedAttack = s->fixedAttack;
        finishFollowsEffects = s->finishFollowsEffects;
        chargeTint = s->chargeTint;
        shotTrailKind = s->shotTrailKind;
        heavyHitChance = s->heavyHitChance;
        blockDrain = s->blockDrain;
        staminaCost = s->staminaCost;
        manaCost = s->manaCost;
        item = s->item;
        cooldownMultiplier = s->cooldownMultiplier;
        buildingPiercing = s->buildingPiercing;
        slashAngle = s->slashAngle;
        hitColor = s->hitColor;
        heavyImpact = s->heavyImpact;
        wallTargetChance = s->wallTargetChance;
        runDisableChance = s->runDisableChance;
        runDisableTime = s->runDisableTime;
        curseChance = s->curseChance;
        curseAmount = s->curseAmount;
        bruiseChance = s->bruiseChance;
        bruiseStaminaDrain = s->bruiseStaminaDrain;
        bruiseSlow = s->bruiseSlow;
        bruiseTime = s->bruiseTime;
        disarmChance = s->disarmChance;
        disarmTime = s->disarmTime;
        bleedChance = s->bleedChance;
        bleedTime = s->bleedTime;
        silenceChance = s->silenceChance;
        silenceTime = s->silenceTime;
        manaDrainChance = s->manaDrainChance;
        manaDrainAmount = s->manaDrainAmount;
        lifeStealChance = s->lifeStealChance;
        lifeStealAmount = s->lifeStealAmount;
        killHealAmount = s->killHealAmount;
        siegeChance = s->siegeChance;
        siegeAmount = s->siegeAmount;
        typeBonusChance = s->typeBonusChance;
        typeBonusAmount = s->typeBonusAmount;
        wallSiegeChance = s->wallSiegeChance;
        wallSiegeAmount = s->wallSiegeAmount;
        explodeChance = s->explodeChance;
        explodeAoe = s->explodeAoe;
        wallClass = s->wallClass;
    }
    registerWeaponStats();
}

SVWeapon::~SVWeapon() = default;

void SVWeapon::registerWeaponStats() {
    struct Entry {
        const char* name;
        float* field;
        float min;
        float max;
    };
    const Entry entries[] = {{"manaCost", &manaCost, 0.0f, 999999.0f},
                             {"staminaCost", &staminaCost, 0.0f, 999999.0f},
                             {"cooldownMultiplier", &cooldownMultiplier, 0.0f, 999999.0f},
                             {"criticalChance", &criticalChance, -1.0f, 0.5f},
                             {"buildingPiercing", &buildingPiercing, -999.0f, 999.0f},
                             {"bleedChance", &bleedChance, 0.0f, 1.0f},
                             {"bleedTime", &bleedTime, 0.0f, 999.0f},
                             {"siegeChance", &siegeChance, 0.0f, 1.0f},
                             {"siegeAmount", &siegeAmount, -999.0f, 999.0f},
                             {"wallSiegeChance", &wallSiegeChance, 0.0f, 1.0f},
                             {"wallSiegeAmount", &wallSiegeAmount, -999.0f, 999.0f},
                             {"explodeChance", &explodeChance, 0.0f, 1.0f},
                             {"explodeAoe", &explodeAoe, 0.0f, 99999.0f}};
    for (const Entry& e : entries) registerStat(e.name, e.field, e.min, e.max, *e.field);
}

ICombatant* SVWeapon::getOwnerModel() const { return wielderCast_.cast(getWielder()); }

ICombatant* SVWeapon::ownerCombatant() const { return keptOwnerCast_.cast(ownerModel.get()); }

bool SVWeapon::hasOneHandPenalty() {
    if (!oneHandPenalty) return false;
    ICombatant* owner = ownerCombatant();
    return !owner || !owner->applySkill(kIronStrength);
}

void SVWeapon::releaseOwnerCounters() {
    ICombatant* owner = ownerCombatant();
    if (!owner) return;
    if (countsAsAttacking) {
        owner->setAttackingCount(owner->attackingCount() - 1);
        if (className_ == "SVAbility") owner->setCastingCount(owner->castingCount() - 1);
        countsAsAttacking = false;
    }
    if (pausesStaminaRecovery) {
        owner->setCanRecoverStamina(owner->canRecoverStamina() + 1.0f);
        pausesStaminaRecovery = false;
    }
}

void SVWeapon::endCooldown(Event* event) {
    Game3DWeapon::endCooldown(event);
    releaseOwnerCounters();
}

void SVWeapon::effect() {
    bool musket = false;
    for (const std::string& name : hitSounds) musket = musket || std::string_view(name).substr(0, 6) == "musket";
    if (!musket) {
        Game3DWeapon::effect();
        return;
    }
    const float kept = SoundManager::defaultReferenceDistance;
    SoundManager::defaultReferenceDistance = kept * 2.0f;
    Game3DWeapon::effect();
    SoundManager::defaultReferenceDistance = kept;
}

void SVWeapon::copyStats(GameWeapon* source) {
    removeStatModificationsFrom(effectTag);
    Game3DWeapon::copyStats(source);
    if (auto* s = dynamic_cast<SVWeapon*>(source)) oneHandPenalty = s->oneHandPenalty;
}

void SVWeapon::setOwner(Object* object) {
    if (getWielder() && !fixedAttack) {
        cancel();
        if (active) deactivate();
        stopCooldown();
        stopReload();
    }
    Game3DWeapon::setOwner(object);
}

bool SVWeapon::hitArea(DataCollection* candidates, float px, float py, float pz) {
    const float a = aoe;
    if (!candidates || !(a > 0.0f)) return Game3DWeapon::hitArea(candidates, px, py, pz);
    // The roll comes after the tests the framework's hit makes first, so a
    // wall target out of reach draws nothing.
    auto reachable = [&](Object* o) {
        auto* m = static_cast<Game3DModel*>(o);
        return m->parent && m->ownInvulnerableCount <= 0 && m->invulnerableCount <= 0 &&
               m->distanceSquaredToPoint(px, py, pz) <= a * a;
    };
    bool anyWall = false;
    for (Object* o : *candidates) anyWall = anyWall || (isWallTarget(o) && reachable(o));
    if (!anyWall) return Game3DWeapon::hitArea(candidates, px, py, pz);
    DataCollection kept;
    for (Object* o : candidates->members()) {
        if (isWallTarget(o) && reachable(o) && !randomChance(wallTargetChance)) continue;
        kept.add(o);
    }
    return Game3DWeapon::hitArea(&kept, px, py, pz);
}

void SVWeapon::stopUse() {
    Game3DWeapon::stopUse();
    releaseOwnerCounters();
    if (swingSoundId > 0) {
        SoundManager::cancelDelayedSound(swingSoundId);
        swingSoundId = -1;
    }
    if (IBattleWorld* world = currentBattleWorld()) {
        if (Camera* camera = world->camera()) globalAnimator().stopNamedAnimationsOf(camera, idText);
    }
}

GameWeapon* SVWeapon::newWeapon(GameWeapon* templ) { return new SVWeapon(templ); }

bool SVWeapon::combine(SVWeapon* other) { return other && setLinkedWeapon(other); }

}  // namespace keld
