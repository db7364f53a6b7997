#pragma once
// The numbers and the on/off state of a skill effect, once per object.

#include <cstdint>
#include <string>

namespace keld {

class ISkillStats {
public:
    int32_t active = 0;
    float chance = 0.0f;
    // Seconds the effect stays on; 0 ends it at once.
    float duration = 0.0f;
    float minHeal = 0.0f;
    float maxHeal = 0.0f;
    float effectPercent = 0.0f;
    float effectAmount = 0.0f;
    // Kept for the classes built on it.
    uint8_t effectFlag = 0;
    // The effect stays on until deactivate: no automatic end.
    uint8_t manualEnd = 0;
    std::string skillText;

    virtual void onActivate() = 0;
    virtual void onDeactivate() = 0;
    // True when this call switched the effect on.
    virtual bool activate() = 0;
    virtual void deactivate() = 0;
    // Off without the hook.
    virtual void cancelActivation() = 0;
    virtual float getActiveTimeLeft() const = 0;

    ISkillStats(const ISkillStats&) = delete;
    ISkillStats& operator=(const ISkillStats&) = delete;

protected:
    ISkillStats() = default;
    ~ISkillStats() = default;
};

}  // namespace keld
