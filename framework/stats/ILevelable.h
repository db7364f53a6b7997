#pragma once
// The level record of a levelable object: level, experience and the totals,
// once per object. Reaching level L from L - 1 takes 100 x (L - 1).

#include <cstdint>

namespace keld {

class ILevelable {
public:
    int32_t level = 1;
    int32_t maxLevel = 99;
    // Gathered toward the next level.
    float experience = 0.0f;
    float totalExperience = 0.0f;
    // Before the last experience operation.
    float previousExperience = 0.0f;
    float previousTotalExperience = 0.0f;
    // Applied to every amount given to addExperience.
    float experienceMultiplier = 1.0f;

    virtual void addExperience(float amount) = 0;
    virtual void setExperience(float value) = 0;
    virtual void setTotalExperience(float value) = 0;
    virtual float getExperienceToNextLevel() const = 0;
    virtual float getTotalExperienceForNextLevel() const = 0;
    virtual float getExperienceForLevel(int32_t level) const = 0;
    virtual float getTotalExperienceForLevel(int32_t level) const = 0;
    virtual void setLevel(int32_t level, bool throughExperience) = 0;
    virtual void onLevelChanged(int32_t previousLevel) = 0;
    virtual void levelUp() = 0;

    ILevelable(const ILevelable&) = delete;
    ILevelable& operator=(const ILevelable&) = delete;

protected:
    ILevelable() = default;
    ~ILevelable() = default;
};

}  // namespace keld
