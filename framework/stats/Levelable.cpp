#include "framework/stats/Levelable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/os/Log.h"

namespace keld {

namespace {

int32_t nextLevel(int32_t level) { return level == INT32_MAX ? level : level + 1; }

}  // namespace

template <class Base>
void Levelable<Base>::constructLevelable() {
    this->addIntProperty("Levelable", 1, true);
    level = 1;
    maxLevel = 99;
    experience = 0.0f;
    totalExperience = 0.0f;
    previousExperience = 0.0f;
    previousTotalExperience = 0.0f;
    experienceMultiplier = 1.0f;
}

template <class Base>
void Levelable<Base>::levelUpWhileCovered() {
    float need = this->getExperienceToNextLevel();
    while (level < maxLevel) {
        if (experience < need) {
            this->onExperienceChanged();
            return;
        }
        experience -= need;
        this->levelUp();
        need = this->getExperienceToNextLevel();
    }
    experience = 0.0f;
    this->onExperienceChanged();
}

template <class Base>
void Levelable<Base>::addExperience(float amount) {
    const float gained = amount * experienceMultiplier;
    if (!std::isfinite(gained)) {
        KELD_LOG_ERROR("Levelable::addExperience: refused %f (multiplier %f)", double(amount),
                       double(experienceMultiplier));
        return;
    }
    previousExperience = experience;
    previousTotalExperience = totalExperience;
    experience += gained;
    totalExperience += gained;
    levelUpWhileCovered();
}

template <class Base>
void Levelable<Base>::setExperience(float value) {
    if (!std::isfinite(value)) {
        KELD_LOG_ERROR("Levelable::setExperience: refused %f", double(value));
        return;
    }
    previousExperience = experience;
    experience = value;
    levelUpWhileCovered();
}

template <class Base>
void Levelable<Base>::setTotalExperience(float value) {
    if (!std::isfinite(value)) {
        KELD_LOG_ERROR("Levelable::setTotalExperience: refused %f", double(value));
        return;
    }
    previousExperience = experience;
    previousTotalExperience = totalExperience;
    totalExperience = value;
    experience = value;
    this->setLevel(0, false);
    levelUpWhileCovered();
}

template <class Base>
void Levelable<Base>::onExperienceChanged() {}

template <class Base>
float Levelable<Base>::getExperienceToNextLevel() const {
    return this->getExperienceForLevel(nextLevel(level));
}

template <class Base>
float Levelable<Base>::getTotalExperienceForNextLevel() const {
    return this->getTotalExperienceForLevel(nextLevel(level));
}

template <class Base>
float Levelable<Base>::getExperienceForLevel(int32_t forLevel) const {
    const int64_t need = int64_t{100} * forLevel - 100;
    return static_cast<float>(std::max(0.0, static_cast<double>(need)));
}

template <class Base>
float Levelable<Base>::getTotalExperienceForLevel(int32_t forLevel) const {
    float total = 0.0f;
    for (int64_t i = 1; i <= forLevel; ++i) total += this->getExperienceForLevel(static_cast<int32_t>(i));
    return total;
}

template <class Base>
void Levelable<Base>::setLevel(int32_t newLevel, bool throughExperience) {
    const int32_t clamped = newLevel > maxLevel ? maxLevel : (newLevel < 1 ? 1 : newLevel);
    if (throughExperience) {
        this->setTotalExperience(this->getTotalExperienceForLevel(clamped));
        return;
    }
    const int32_t previous = level;
    level = clamped;
    this->onLevelChanged(previous);
}

template <class Base>
void Levelable<Base>::onLevelChanged(int32_t previousLevel) {}

template <class Base>
void Levelable<Base>::levelUp() {
    this->setLevel(nextLevel(level), false);
}

template class Levelable<GameBehavior<Model>>;

}  // namespace keld
