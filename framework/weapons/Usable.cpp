#include "framework/weapons/Usable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"

namespace keld {

int32_t countToInt(double count) {
    if (std::isnan(count)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (count <= lo) return std::numeric_limits<int32_t>::min();
    if (count >= hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(count);
}

namespace {

// Held to 0..1 also when a duration changed during its timer.
float progress(float elapsed, float duration) { return std::clamp(elapsed / duration, 0.0f, 1.0f); }

}  // namespace

template <class Base>
void Usable<Base>::constructUsable() {
    this->addIntProperty("Usable", 1, true);
    coolingDown = 0;
    reloading = 0;
    maxUses = 0.0f;
    groupSize = 0.0f;
    coolDownDuration = 0.0f;
    reloadDuration = 0.0f;
    autoReload = 1;
    usesProperty_ = this->bindFloat("uses", &uses, 0.0f, PropertyFlags::None);
    groupUsesProperty_ = this->bindFloat("groupUses", &groupUses, 0.0f, PropertyFlags::None);
    coolingDownProperty_ = this->bindIntProperty("coolingDown", &coolingDown, 0, PropertyFlags::Locked);
    reloadingProperty_ = this->bindIntProperty("reloading", &reloading, 0, PropertyFlags::Locked);
}

template <class Base>
Usable<Base>::~Usable() {
    globalDelayObject().cancelDelayedCallsOf(this, -1, true);
    stopAnimationsOf(this);
}

template <class Base>
void Usable<Base>::writeUses(float value) {
    this->writeBoundFloat(usesProperty_, "uses", uses, value, false);
}

template <class Base>
void Usable<Base>::writeGroupUses(float value) {
    this->writeBoundFloat(groupUsesProperty_, "groupUses", groupUses, value, false);
}

template <class Base>
void Usable<Base>::announce(const char* name, Property* property, int32_t* field, int32_t value) {
    *field = value;
    if (this->isObserved(property)) this->setIntProperty(name, value, true);
}

// --- Counts ------------------------------------------------------------------------------

template <class Base>
int32_t Usable<Base>::getUses() const {
    return countToInt(uses);
}

template <class Base>
int32_t Usable<Base>::getUsesLeft() const {
    return this->getUses();
}

template <class Base>
int32_t Usable<Base>::getGroupUses() const {
    return groupSize > 0.0f ? countToInt(groupUses) : 0;
}

template <class Base>
int32_t Usable<Base>::getGroupUsesLeft() const {
    return this->getGroupUses();
}

template <class Base>
bool Usable<Base>::isOutOfUses() const {
    return maxUses > 0.0f && uses <= 0.0f;
}

template <class Base>
bool Usable<Base>::isEmpty() const {
    if (groupSize <= 0.0f) return maxUses > 0.0f && uses <= 0.0f;
    return groupUses <= 0.0f;
}

template <class Base>
bool Usable<Base>::isGroupEmpty() const {
    return groupSize > 0.0f && groupUses < 1.0f;
}

template <class Base>
bool Usable<Base>::canUse() {
    if (coolingDown || reloading) return false;
    if (maxUses > 0.0f && uses <= 0.0f) return false;
    return groupSize <= 0.0f || groupUses > 0.0f;
}

template <class Base>
bool Usable<Base>::use() {
    if (!this->canUse()) return false;
    this->removeUses(1, true);
    if (this->isGroupEmpty()) return true;
    if (!reloading) this->startCooldown();
    return true;
}

template <class Base>
void Usable<Base>::setUses(int32_t count, bool alsoGroup) {
    if (maxUses == 0.0f && groupSize == 0.0f) maxUses = static_cast<float>(count);
    const float u = uses;
    const float wanted = static_cast<float>(count);
    if (wanted > u) {
        this->addUses(countToInt(double(wanted) - double(u)), alsoGroup);
    } else {
        this->removeUses(countToInt(double(u) - double(wanted)), alsoGroup);
    }
}

template <class Base>
void Usable<Base>::addUses(int32_t count, bool alsoGroup) {
    const float n = static_cast<float>(count);
    writeUses(std::min(uses + n, maxUses));
    if (groupSize <= 0.0f) {
        writeGroupUses(0.0f);
        return;
    }
    if (alsoGroup) writeGroupUses(std::min(groupUses + n, groupSize));
    if (maxUses > 0.0f && uses < groupUses) writeGroupUses(uses);
}

template <class Base>
void Usable<Base>::removeUses(int32_t count, bool alsoGroup) {
    const float n = static_cast<float>(count);
    writeUses(std::max(uses - n, 0.0f));
    if (groupSize <= 0.0f) {
        writeGroupUses(0.0f);
        return;
    }
    if (alsoGroup) writeGroupUses(std::max(groupUses - n, 0.0f));
    if (maxUses > 0.0f && uses < groupUses) writeGroupUses(uses);
    if (this->isGroupEmpty() && autoReload) this->reload(false);
}

template <class Base>
void Usable<Base>::removeAllUses() {
    this->removeUses(countToInt(uses), true);
}

template <class Base>
void Usable<Base>::emptyGroup(bool spend) {
    if (groupSize <= 0.0f) return;
    if (spend) {
        this->removeUses(countToInt(groupUses), true);
    } else {
        writeGroupUses(0.0f);
    }
    if (autoReload) this->reload(false);
}

template <class Base>
void Usable<Base>::addGroups(int32_t groups) {
    if (groupSize > 0.0f) this->addUses(countToInt(double(groupSize) * groups), true);
}

template <class Base>
void Usable<Base>::removeGroups(int32_t groups) {
    if (groupSize > 0.0f) this->removeUses(countToInt(double(groupSize) * groups), true);
}

// --- Cooldown ----------------------------------------------------------------------------

template <class Base>
void Usable<Base>::startCooldown() {
    if (coolingDown) return;
    if (coolDownDuration > 0.0f) {
        announce("coolingDown", coolingDownProperty_, &coolingDown, 1);
        globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Usable::endCooldown));
        delayCallOfType(SpecificFunctor(this, &Usable::endCooldown), COOLDOWN_END, coolDownDuration);
    } else {
        this->stopCooldown();
    }
}

template <class Base>
void Usable<Base>::endCooldown(Event*) {
    if (coolingDown) announce("coolingDown", coolingDownProperty_, &coolingDown, 0);
}

template <class Base>
bool Usable<Base>::isCoolingDown() const {
    return coolingDown != 0;
}

template <class Base>
void Usable<Base>::stopCooldown() {
    if (!coolingDown) return;
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Usable::endCooldown));
    this->endCooldown(nullptr);
}

template <class Base>
float Usable<Base>::getCooldownTimeLeft() const {
    return coolingDown ? globalDelayObject().delayTimeLeftOf(this, COOLDOWN_END) : 0.0f;
}

template <class Base>
float Usable<Base>::getCooldownElapsed() const {
    return coolingDown ? coolDownDuration - this->getCooldownTimeLeft() : 0.0f;
}

template <class Base>
float Usable<Base>::getCooldownProgress() const {
    if (!coolingDown || coolDownDuration <= 0.0f) return 0.0f;
    return progress(this->getCooldownElapsed(), coolDownDuration);
}

// --- Reload ------------------------------------------------------------------------------

template <class Base>
void Usable<Base>::reload(bool instant) {
    if (groupSize > 0.0f && groupUses != groupSize && !instant) {
        if (reloading) return;
        this->stopCooldown();
        globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Usable::endReload));
        if (reloadDuration > 0.0f) {
            announce("reloading", reloadingProperty_, &reloading, 1);
            this->emptyGroup(false);
            delayCallOfType(SpecificFunctor(this, &Usable::endReload), RELOAD_END, reloadDuration);
            return;
        }
    }
    this->endReload(nullptr);
}

template <class Base>
void Usable<Base>::endReload(Event*) {
    if (groupSize > 0.0f) {
        writeGroupUses(maxUses > 0.0f ? std::min(groupSize, uses) : groupSize);
    } else {
        writeGroupUses(0.0f);
    }
    announce("reloading", reloadingProperty_, &reloading, 0);
}

template <class Base>
bool Usable<Base>::isReloading() const {
    return reloading != 0;
}

template <class Base>
void Usable<Base>::stopReload() {
    if (!reloading) return;
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Usable::endReload));
    this->endReload(nullptr);
}

template <class Base>
float Usable<Base>::getReloadTimeLeft() const {
    return reloading ? globalDelayObject().delayTimeLeftOf(this, RELOAD_END) : 0.0f;
}

template <class Base>
float Usable<Base>::getReloadElapsed() const {
    return reloading ? reloadDuration - this->getReloadTimeLeft() : 0.0f;
}

template <class Base>
float Usable<Base>::getReloadProgress() const {
    if (!reloading || reloadDuration <= 0.0f) return 0.0f;
    return progress(this->getReloadElapsed(), reloadDuration);
}

template class Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>;

}  // namespace keld
