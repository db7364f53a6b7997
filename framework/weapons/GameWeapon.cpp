#include "framework/weapons/GameWeapon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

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

// Floats bit for bit: a copy holds exactly what it took, a NaN included.
bool sameValue(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
template <class T>
bool sameValue(const T& a, const T& b) {
    return a == b;
}
template <size_t N>
bool sameValue(const std::array<float, N>& a, const std::array<float, N>& b) {
    return std::memcmp(a.data(), b.data(), sizeof(float) * N) == 0;
}
bool sameValue(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0);
}

struct CopyValue {
    template <class T>
    bool operator()(T& to, const T& from) const {
        to = from;
        return true;
    }
};
struct SameValue {
    template <class T>
    bool operator()(const T& a, const T& b) const {
        return sameValue(a, b);
    }
};

// The plain values initFromTemplate takes from its template and copyStats
// from its source (its linked weapon aside), each list once: copying and
// comparing a shot copy read the same lists. Stops at the first pair the
// visit refuses.
template <class W, class S, class Visit>
bool templateValues(W& w, S& t, Visit&& v) {
    return v(w.modelName, t.modelName) && v(w.typeId, t.typeId) && v(w.extraText, t.extraText) &&
           v(w.iconName, t.iconName) && v(w.auxText, t.auxText) && v(w.coneStrike, t.coneStrike) &&
           v(w.continuousUse, t.continuousUse) && v(w.charging, t.charging) &&
           v(w.moveWhileReloading, t.moveWhileReloading) && v(w.showShotEffect, t.showShotEffect) &&
           v(w.shotEffectSize, t.shotEffectSize) && v(w.shotEffectColor, t.shotEffectColor) &&
           v(w.repeatPicks, t.repeatPicks) && v(w.animationVariants, t.animationVariants) &&
           v(w.animationOptional, t.animationOptional) && v(w.requiresLineOfSight, t.requiresLineOfSight) &&
           v(w.reloadDuration, t.reloadDuration) && v(w.autoReload, t.autoReload) &&
           v(w.flashOnCritical, t.flashOnCritical) && v(w.lockLegs, t.lockLegs) &&
           v(w.knockbackInterrupts, t.knockbackInterrupts) && v(w.finishFollowsEffects, t.finishFollowsEffects) &&
           v(w.maxUses, t.maxUses) && v(w.groupSize, t.groupSize) && v(w.variantWeight, t.variantWeight) &&
           v(w.extraFloat2, t.extraFloat2) && v(w.extraFloat3, t.extraFloat3) && v(w.counter, t.counter) &&
           v(w.regenPeriod, t.regenPeriod) && v(w.attackSpeed, t.attackSpeed) && v(w.param1, t.param1) &&
           v(w.param2, t.param2) && v(w.param3, t.param3) && v(w.param4, t.param4) && v(w.param5, t.param5) &&
           v(w.gameText1, t.gameText1) && v(w.gameText2, t.gameText2) && v(w.effectAmount, t.effectAmount) &&
           v(w.effectPercent, t.effectPercent) && v(w.effectFlag, t.effectFlag) &&
           v(w.ignoresSkillState, t.ignoresSkillState) && v(w.critical, t.critical);
}

template <class W, class S, class Visit>
bool statValues(W& w, S& s, Visit&& v) {
    return v(w.coneStrike, s.coneStrike) && v(w.range, s.range) && v(w.minRange, s.minRange) &&
           v(w.maxRange, s.maxRange) && v(w.desiredRange, s.desiredRange) && v(w.extraFloat1, s.extraFloat1) &&
           v(w.aoeModifierStart, s.aoeModifierStart) && v(w.coolDownDuration, s.coolDownDuration) &&
           v(w.chance, s.chance) && v(w.duration, s.duration) && v(w.minHeal, s.minHeal) &&
           v(w.maxHeal, s.maxHeal) && v(w.numProjectiles, s.numProjectiles) && v(w.zoom, s.zoom) &&
           v(w.shakeStrength, s.shakeStrength) && v(w.spread, s.spread) && v(w.coneHitChance, s.coneHitChance) &&
           v(w.extraFloat2, s.extraFloat2) && v(w.minDamage, s.minDamage) && v(w.maxDamage, s.maxDamage) &&
           v(w.armorPiercing, s.armorPiercing) && v(w.damageMultiplier, s.damageMultiplier) &&
           v(w.criticalChance, s.criticalChance) && v(w.minCritical, s.minCritical) &&
           v(w.maxCritical, s.maxCritical) && v(w.power, s.power) && v(w.force, s.force) && v(w.aoe, s.aoe) &&
           v(w.extraFloat4, s.extraFloat4) && v(w.effectArc, s.effectArc) && v(w.shootThrough, s.shootThrough) &&
           v(w.useKind, s.useKind) && v(w.projectileRef, s.projectileRef) &&
           v(w.projectileSpeed, s.projectileSpeed) && v(w.hitSparkStyle, s.hitSparkStyle) &&
           v(w.attackAnimation, s.attackAnimation) && v(w.auxSound, s.auxSound) && v(w.useSound, s.useSound) &&
           v(w.loopSoundName, s.loopSoundName) && v(w.endSound, s.endSound) &&
           v(w.projectileType, s.projectileType) && v(w.stunTime, s.stunTime) && v(w.stunChance, s.stunChance) &&
           v(w.slowTime, s.slowTime) && v(w.slowChance, s.slowChance) && v(w.poisonTime, s.poisonTime) &&
           v(w.minPoisonDamage, s.minPoisonDamage) && v(w.maxPoisonDamage, s.maxPoisonDamage) &&
           v(w.poisonSlow, s.poisonSlow) && v(w.poisonChance, s.poisonChance) && v(w.weaponText, s.weaponText) &&
           v(w.moveModifier, s.moveModifier) && v(w.moveModifierTime, s.moveModifierTime) &&
           v(w.moveModifierChance, s.moveModifierChance) && v(w.extraValues, s.extraValues) &&
           v(w.hitSounds, s.hitSounds) && v(w.criticalSounds, s.criticalSounds) &&
           v(w.startSounds, s.startSounds) && v(w.missSounds, s.missSounds) && v(w.extraSounds, s.extraSounds);
}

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
    forgetShotCopies();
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
        templateValues(*this, *t, CopyValue{});
        equipStats = t->equipStats;
        for (EquipStatEntry& e : equipStats) e.modificationId = -1;
        setName(t->getName());
        Object::setFloatProperty("uses", t->uses, false);
        Object::setFloatProperty("groupUses", t->groupUses, false);
        if (upgradeCost) {
            upgradeCost->clear();
            upgradeCost->add(t->upgradeCost);
        }
        setOwner(t->getWielder());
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
    statValues(*this, *s, CopyValue{});
    linkedWeapon = s->linkedWeapon.get();
}

GameWeapon* GameWeapon::newWeapon(GameWeapon* templ) { return new GameWeapon(templ); }

// --- Shot copies ---------------------------------------------------------------------

bool GameWeapon::sharesShotCopies() const { return typeid(*this) == typeid(GameWeapon); }

bool GameWeapon::sameValuesAsCopy(const GameWeapon& c) const {
    if (&c == this || typeid(c) != typeid(*this)) return false;
    if (!templateValues(c, *this, SameValue{}) || !statValues(c, *this, SameValue{})) return false;
    if (!sameValue(c.uses, uses) || !sameValue(c.groupUses, groupUses)) return false;
    if (c.getWielder() != getWielder() || c.getName() != getName()) return false;
    if (c.equipStats.size() != equipStats.size()) return false;
    for (size_t i = 0; i < equipStats.size(); ++i) {
        const EquipStatEntry &a = c.equipStats[i], &b = equipStats[i];
        if (a.isPercent != b.isPercent || a.id != b.id || a.statName != b.statName || !sameValue(a.value, b.value))
            return false;
    }
    // A copy adds the template's price to its own, which registered maxima
    // may cut: a cut price differs from the template's and is never shared.
    const GameCurrencyAmount* mine = c.upgradeCost;
    const GameCurrencyAmount* theirs = upgradeCost;
    if (mine && (theirs ? mine->lowParts() != theirs->lowParts() || mine->chunkCounts() != theirs->chunkCounts()
                        : !mine->lowParts().empty() || !mine->chunkCounts().empty()))
        return false;
    return true;
}

GameWeapon* GameWeapon::takeShotCopy() {
    if (!sharesShotCopies()) return newWeapon(this);
    // The copy handed out last first: a steady weapon's shots all match it.
    for (size_t k = 0; k < kKeptShotCopies; ++k) {
        const size_t i = (lastShotCopy_ + kKeptShotCopies - k) % kKeptShotCopies;
        GameWeapon* c = shotCopies_[i];
        if (!c || c->isReleased() || !sameValuesAsCopy(*c)) continue;
        ++c->shotHolders_;
        lastShotCopy_ = i;
        return c;
    }
    GameWeapon* c = newWeapon(this);
    c->linkedWeapon.reset();
    c->sharedShot_ = true;
    c->shotHolders_ = 1;
    c->keptBy_ = this;
    // A free place, else the one after the last handed out (the oldest).
    size_t place = (lastShotCopy_ + 1) % kKeptShotCopies;
    for (size_t i = 0; i < kKeptShotCopies; ++i) {
        if (!shotCopies_[i]) {
            place = i;
            break;
        }
    }
    if (GameWeapon* old = shotCopies_[place]) {
        old->keptBy_ = nullptr;
        if (old->shotHolders_ <= 0 && !old->isReleased()) old->destroy(true);
    }
    shotCopies_[place] = c;
    lastShotCopy_ = place;
    return c;
}

void GameWeapon::releaseShotCopy(GameWeapon* weapon) {
    if (!weapon) return;
    if (!weapon->sharedShot_) {
        weapon->destroy(true);
        return;
    }
    if (--weapon->shotHolders_ > 0 || weapon->keptBy_ || weapon->isReleased()) return;
    weapon->destroy(true);
}

void GameWeapon::forgetShotCopies() {
    // A copy going: its weapon keeps it no longer.
    if (keptBy_) {
        for (GameWeapon*& c : keptBy_->shotCopies_) {
            if (c == this) c = nullptr;
        }
        keptBy_ = nullptr;
    }
    // This weapon going: copies nobody holds go with it, held ones with
    // their last holder.
    for (GameWeapon*& c : shotCopies_) {
        if (!c) continue;
        c->keptBy_ = nullptr;
        if (c->shotHolders_ <= 0 && !c->isReleased()) c->destroy(true);
        c = nullptr;
    }
}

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
