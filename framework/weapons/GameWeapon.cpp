#include "framework/weapons/GameWeapon.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/display/Object3D.h"
#include "engine/resources/model/ModelData.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/weapons/WeaponHolder.h"

namespace keld {

namespace {

constexpr float kStatLimit = 999999.0f;
const std::array<float, 3> kShotEffectColor{255.0f, 236.0f, 159.0f};

}  // namespace

GameWeapon::GameWeapon(GameWeapon* templ) {
    className_ = "GameWeapon";
    initFromTemplate(templ);
    currentVariant = this;
    busy = pendingUse = inAreaHit = false;
    loopSound.reset();
    idText = getIdString();
    linkedBonusKey = getIdString() + "linkedBonus";
    struct Entry {
        const char* name;
        float* field;
    };
    const Entry entries[] = {{"param1", &param1},
                             {"param2", &param2},
                             {"param3", &param3},
                             {"param4", &param4},
                             {"param5", &param5},
                             {"zoom", &zoom},
                             {"attackSpeed", &attackSpeed},
                             {"numProjectiles", &numProjectiles},
                             {"coolDownDuration", &coolDownDuration},
                             {"reloadDuration", &reloadDuration},
                             {"spread", &spread},
                             {"groupSize", &groupSize},
                             {"groupUses", &groupUses}};
    for (const Entry& e : entries) {
        const float min = e.field == &numProjectiles ? 0.0f : -kStatLimit;
        registerStat(e.name, e.field, min, kStatLimit, *e.field);
    }
    enableGlobalPause();
    followGlobalTimeScale();
}

GameWeapon::~GameWeapon() {
    letWielderGo();
    setOwner(nullptr);
    if (variants.empty()) {
        removeStatModificationsFrom(linkedBonusKey);
    } else {
        for (GameWeapon* v : variants) {
            if (!v || v == this) continue;
            v->removeStatModificationsFrom(linkedBonusKey);
            v->destroy(true);
        }
        variants.clear();
    }
    // Only the links this weapon was handed: a copy shares its template's
    // link and must not take it away from the template.
    for (TypedReference<GameWeapon>& link : ownedLinks_) {
        if (GameWeapon* w = link.get()) w->destroy(true);
    }
    ownedLinks_.clear();
    GameWeapon::stopUse();
}

void GameWeapon::letWielderGo() {
    if (auto* holder = dynamic_cast<IWeaponHolder*>(getWielder())) holder->onHeldWeaponFreed(this);
}

// --- Copying -------------------------------------------------------------------------

void GameWeapon::initFromTemplate(GameWeapon* t) {
    // Copying from itself would only strip its own modifications.
    if (t == this) return;
    setOwner(nullptr);
    removeAllStatModifications();
    removeStatModificationsFrom(linkedBonusKey);
    additiveBonuses.clear();
    multiplierBonuses.clear();
    if (t) {
        modelName = t->modelName;
        equipStats = t->equipStats;
        for (EquipStatEntry& e : equipStats) e.modificationId = -1;
        typeId = t->typeId;
        setName(t->getName());
        extraText = t->extraText;
        iconName = t->iconName;
        auxText = t->auxText;
        coneStrike = t->coneStrike;
        continuousUse = t->continuousUse;
        charging = t->charging;
        moveWhileReloading = t->moveWhileReloading;
        showShotEffect = t->showShotEffect;
        shotEffectSize = t->shotEffectSize;
        shotEffectColor = t->shotEffectColor;
        repeatPicks = t->repeatPicks;
        animationVariants = t->animationVariants;
        animationOptional = t->animationOptional;
        requiresLineOfSight = t->requiresLineOfSight;
        reloadDuration = t->reloadDuration;
        autoReload = t->autoReload;
        flashOnCritical = t->flashOnCritical;
        lockLegs = t->lockLegs;
        knockbackInterrupts = t->knockbackInterrupts;
        finishFollowsEffects = t->finishFollowsEffects;
        Object::setFloatProperty("uses", t->uses, false);
        Object::setFloatProperty("groupUses", t->groupUses, false);
        maxUses = t->maxUses;
        groupSize = t->groupSize;
        variantWeight = t->variantWeight;
        if (upgradeCost) {
            upgradeCost->clear();
            upgradeCost->add(t->upgradeCost);
        }
        extraFloat2 = t->extraFloat2;
        extraFloat3 = t->extraFloat3;
        counter = t->counter;
        regenPeriod = t->regenPeriod;
        attackSpeed = t->attackSpeed;
        param1 = t->param1;
        param2 = t->param2;
        param3 = t->param3;
        param4 = t->param4;
        param5 = t->param5;
        setOwner(t->getWielder());
        gameText1 = t->gameText1;
        gameText2 = t->gameText2;
        effectAmount = t->effectAmount;
        effectPercent = t->effectPercent;
        effectFlag = t->effectFlag;
        ignoresSkillState = t->ignoresSkillState;
        critical = t->critical;
        if (getGroupSize() >= 1 && reloadDuration > 0.0f && regenPeriod > 0.0f) setUpdateGroup(1);
    } else {
        modelName.clear();
        equipStats.clear();
        setName({});
        extraText.clear();
        auxText.clear();
        iconName.clear();
        gameText1.clear();
        gameText2.clear();
        shotEffectSize = 40.0f;
        shotEffectColor = kShotEffectColor;
        requiresLineOfSight = false;
        variantWeight = 1.0f;
        animationOptional = coneStrike = continuousUse = charging = false;
        moveWhileReloading = true;
        showShotEffect = true;
        repeatPicks = animationVariants = false;
        if (upgradeCost) upgradeCost->clear();
        flashOnCritical = lockLegs = false;
        knockbackInterrupts = true;
        finishFollowsEffects = true;
        extraFloat2 = 0.0f;
        extraFloat3 = 0.0f;
        counter = 0.0f;
        regenPeriod = 0.0f;
        attackSpeed = 1.0f;
        param1 = param2 = param3 = param4 = param5 = 0.0f;
        effectAmount = effectPercent = 0.0f;
        effectFlag = 0;
        ignoresSkillState = true;
    }
    copyStats(t);
}

void GameWeapon::copyStats(GameWeapon* s) {
    if (s == this) return;
    if (!s) {
        coneStrike = false;
        range = maxRange = kStatLimit;
        minRange = 0.0f;
        desiredRange = -1.0f;
        extraFloat1 = aoeModifierStart = 0.0f;
        coolDownDuration = 0.0f;
        chance = duration = minHeal = maxHeal = 0.0f;
        numProjectiles = zoom = 1.0f;
        shakeStrength = spread = 0.0f;
        coneHitChance = 1.0f;
        extraFloat2 = 0.0f;
        minDamage = maxDamage = armorPiercing = 0.0f;
        damageMultiplier = 1.0f;
        criticalChance = 0.0f;
        minCritical = maxCritical = 1.0f;
        power = force = aoe = 0.0f;
        extraFloat4 = 0.0f;
        effectArc = 1.0f;
        shootThrough = 0.0f;
        linkedWeapon.reset();
        useKind = projectileRef = -1;
        projectileSpeed = 1.0f;
        hitSparkStyle = -1;
        attackAnimation.clear();
        auxSound.clear();
        useSound.clear();
        loopSoundName.clear();
        endSound.clear();
        projectileType = 801;
        stunTime = stunChance = slowTime = slowChance = poisonTime = 0.0f;
        minPoisonDamage = maxPoisonDamage = poisonSlow = poisonChance = 0.0f;
        weaponText = "poison";
        moveModifier = moveModifierTime = moveModifierChance = 0.0f;
        extraValues.clear();
        hitSounds.clear();
        criticalSounds.clear();
        startSounds.clear();
        missSounds.clear();
        extraSounds.clear();
        return;
    }
    coneStrike = s->coneStrike;
    range = s->range;
    minRange = s->minRange;
    maxRange = s->maxRange;
    desiredRange = s->desiredRange;
    extraFloat1 = s->extraFloat1;
    aoeModifierStart = s->aoeModifierStart;
    coolDownDuration = s->coolDownDuration;
    chance = s->chance;
    duration = s->duration;
    minHeal = s->minHeal;
    maxHeal = s->maxHeal;
    numProjectiles = s->numProjectiles;
    zoom = s->zoom;
    shakeStrength = s->shakeStrength;
    spread = s->spread;
    coneHitChance = s->coneHitChance;
    extraFloat2 = s->extraFloat2;
    minDamage = s->minDamage;
    maxDamage = s->maxDamage;
    armorPiercing = s->armorPiercing;
    damageMultiplier = s->damageMultiplier;
    criticalChance = s->criticalChance;
    minCritical = s->minCritical;
    maxCritical = s->maxCritical;
    power = s->power;
    force = s->force;
    aoe = s->aoe;
    extraFloat4 = s->extraFloat4;
    effectArc = s->effectArc;
    shootThrough = s->shootThrough;
    linkedWeapon = s->linkedWeapon.get();
    useKind = s->useKind;
    projectileRef = s->projectileRef;
    projectileSpeed = s->projectileSpeed;
    hitSparkStyle = s->hitSparkStyle;
    attackAnimation = s->attackAnimation;
    auxSound = s->auxSound;
    useSound = s->useSound;
    loopSoundName = s->loopSoundName;
    endSound = s->endSound;
    projectileType = s->projectileType;
    stunTime = s->stunTime;
    stunChance = s->stunChance;
    slowTime = s->slowTime;
    slowChance = s->slowChance;
    poisonTime = s->poisonTime;
    minPoisonDamage = s->minPoisonDamage;
    maxPoisonDamage = s->maxPoisonDamage;
    poisonSlow = s->poisonSlow;
    poisonChance = s->poisonChance;
    weaponText = s->weaponText;
    moveModifier = s->moveModifier;
    moveModifierTime = s->moveModifierTime;
    moveModifierChance = s->moveModifierChance;
    extraValues = s->extraValues;
    hitSounds = s->hitSounds;
    criticalSounds = s->criticalSounds;
    startSounds = s->startSounds;
    missSounds = s->missSounds;
    extraSounds = s->extraSounds;
}

GameWeapon* GameWeapon::newWeapon(GameWeapon* templ) { return new GameWeapon(templ); }

// --- Small operations ----------------------------------------------------------------

void GameWeapon::setOwner(Object* object) { wielder.reset(object); }

void GameWeapon::setDamage(float min, float max) {
    setStat("minDamage", min);
    setStat("maxDamage", std::max(min, max));
}

void GameWeapon::setCritical(float min, float max) {
    setStat("minCritical", min);
    setStat("maxCritical", std::max(min, max));
}

void GameWeapon::setPoisonDamage(float min, float max) {
    setStat("minPoisonDamage", min);
    setStat("maxPoisonDamage", std::max(min, max));
}

void GameWeapon::setAoeFalloff(float start, float factor) {
    setStat("aoeModifierStart", start);
    extraFloat1 = factor - 1.0f;
}

void GameWeapon::setGroup(int32_t size, float reload, float period) {
    setGroupSize(size);
    setStat("reloadDuration", reload);
    regenPeriod = period;
    setUpdateGroup(1);
}

int32_t GameWeapon::getGroupSize() const { return countToInt(groupSize); }
int32_t GameWeapon::getReserveUses() const { return countToInt(double(uses) - double(groupUses)); }
int32_t GameWeapon::getUseCount() const { return countToInt(uses); }
void GameWeapon::setGroupSize(int32_t n) { setStat("groupSize", static_cast<float>(n)); }
void GameWeapon::setUseCount(int32_t n) { setUses(n, true); }
void GameWeapon::addUseCount(int32_t n) { addUses(n, true); }
void GameWeapon::removeUseCount(int32_t n) { removeUses(n, true); }

int32_t GameWeapon::getDamageType() const { return countToInt(extraFloat2); }
void GameWeapon::setDamageType(int32_t type) { extraFloat2 = static_cast<float>(type); }

void GameWeapon::refill() {
    reload(true);
    stopCooldown();
}

void GameWeapon::endSkill() {
    deactivate();
    refill();
}

bool GameWeapon::isAvailable() const { return level > 0 || maxLevel < 0; }

bool GameWeapon::canActivate() {
    if (useKind == kGroundPointAbility && !canUse()) return false;
    return ignoresSkillState || !active || duration == 0.0f;
}

bool GameWeapon::requiresUseCheck() const { return useKind == kGroundPointAbility; }

bool GameWeapon::keepsSelection() const {
    return useKind < kGroundPointAbility || useKind > kInstantAbilityAlt || useKind == kAuraWeapon;
}

bool GameWeapon::hitArea(DataCollection*, float, float, float) { return false; }

void GameWeapon::onStart() { activate(); }

bool GameWeapon::activate() {
    if (useKind == kToggleAbility) {
        if (active) {
            active = 0;
            onDeactivate();
        } else {
            active = 1;
            onActivate();
        }
        return false;
    }
    if (active) return false;
    if (manualEnd || duration != 0.0f) {
        skillTimerMayRun_ = true;
        return GameWeaponBase::activate();
    }
    // No end timer: on and off at once (a plain weapon does this every use).
    active = 1;
    onActivate();
    deactivate();
    return true;
}

void GameWeapon::deactivate() {
    if ((duration > 0.0f && !ignoresSkillState) || manualEnd) {
        stopCooldown();
        startCooldown();
    }
    if (skillTimerMayRun_) {
        skillTimerMayRun_ = false;
        GameWeaponBase::deactivate();
        return;
    }
    active = 0;
    onDeactivate();
}

// --- Damage --------------------------------------------------------------------------

float GameWeapon::rollDamage() {
    float d = randomFloat(minDamage, maxDamage);
    if (critical) d *= randomFloat(minCritical, maxCritical);
    return d * std::max(0.0f, damageMultiplier);
}

float GameWeapon::aoeFactor(float distance) const {
    const float s = aoeModifierStart, r = range, a = extraFloat1;
    if (distance < s) return 1.0f;
    if (distance > r) return 1.0f + a;
    // A falloff over no span has nothing to interpolate.
    const float span = r - s;
    if (!(span > 0.0f)) return 1.0f;
    return 1.0f + (distance - s) / span * a;
}

// --- Time scale and pause ------------------------------------------------------------

void GameWeapon::followGlobalTimeScale() {
    followsGlobalTimeScale = 1;
    setTimeScale(GameBehaviorRegistry::globalTimeScale());
    if (forwarding_) return;
    forwarding_ = true;
    for (GameWeapon* w : collectWeapons()) w->followGlobalTimeScale();
    forwarding_ = false;
}

void GameWeapon::ignoreGlobalTimeScale() {
    followsGlobalTimeScale = 0;
    if (forwarding_) return;
    forwarding_ = true;
    for (GameWeapon* w : collectWeapons()) w->ignoreGlobalTimeScale();
    forwarding_ = false;
}

void GameWeapon::setTimeScale(float scale) {
    if (speedHandedOver_ || scale != 1.0f) {
        // Scale 1 is the delay object's default: a weapon that never had
        // another one leaves no remembered speed behind.
        speedHandedOver_ = true;
        GameWeaponBase::setTimeScale(scale);
    } else {
        timeScale = scale;
    }
    if (followsGlobalTimeScale && scale == GameBehaviorRegistry::globalTimeScale()) return;
    if (forwarding_) return;
    forwarding_ = true;
    for (GameWeapon* w : collectWeapons()) w->setTimeScale(scale);
    forwarding_ = false;
}

void GameWeapon::pause() {
    GameWeaponBase::pause();
    if (Sound* s = loopSound.get()) s->pause();
    if (forwarding_) return;
    forwarding_ = true;
    for (GameWeapon* w : collectWeapons()) w->pause();
    forwarding_ = false;
}

void GameWeapon::resume() {
    GameWeaponBase::resume();
    if (Sound* s = loopSound.get()) s->play();
    if (forwarding_) return;
    forwarding_ = true;
    for (GameWeapon* w : collectWeapons()) w->resume();
    forwarding_ = false;
}

// --- Sounds --------------------------------------------------------------------------

void GameWeapon::playSoundName(const std::string& name) {
    if (name.empty()) return;
    if (auto* body = dynamic_cast<Object3D*>(wielder.get())) {
        SoundManager::playAt(name, body->x, body->y, body->z);
    } else {
        SoundManager::play(name);
    }
}

void GameWeapon::playFrom(const std::vector<std::string>& names) {
    if (names.empty()) return;
    const int32_t i = localRandomInt(0, static_cast<int32_t>(names.size()) - 1);
    playSoundName(names[static_cast<size_t>(std::clamp<int32_t>(i, 0, int32_t(names.size()) - 1))]);
}

void GameWeapon::loadSounds() {
    auto load = [](GameWeapon* w) {
        if (!w->modelName.empty()) ModelData::preload(w->modelName);
        for (const auto* list : {&w->startSounds, &w->missSounds, &w->hitSounds, &w->criticalSounds, &w->extraSounds}) {
            for (const std::string& name : *list) SoundManager::load(name);
        }
    };
    load(this);
    for (GameWeapon* v : variants) {
        if (!v) break;
        load(v);
    }
}

void GameWeapon::unloadSounds() {
    auto unload = [](GameWeapon* w) {
        if (!w->modelName.empty()) ModelData::unpersist(w->modelName);
        for (const auto* list : {&w->startSounds, &w->missSounds, &w->hitSounds, &w->criticalSounds, &w->extraSounds}) {
            for (const std::string& name : *list) SoundManager::unload(name);
        }
    };
    unload(this);
    for (GameWeapon* v : variants) {
        if (!v) break;
        unload(v);
    }
}

}  // namespace keld
