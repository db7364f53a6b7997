#pragma once
// Uses left, the current group of uses (a magazine or a salvo), the cooldown
// after a use and the reload of a group, once per object.

#include <cstdint>

namespace keld {

class Event;

class IUsable {
public:
    // Event types of the delayed ends (labels for the time-left queries).
    static constexpr int COOLDOWN_END = 4150;
    static constexpr int RELOAD_END = 4151;

    int32_t coolingDown = 0;
    int32_t reloading = 0;
    // Counts are floats; limits apply only when maxUses, groupSize > 0.
    float uses = 0.0f;
    float groupUses = 0.0f;
    // 0: unlimited uses.
    float maxUses = 0.0f;
    // 0: no groups.
    float groupSize = 0.0f;
    float coolDownDuration = 0.0f;
    float reloadDuration = 0.0f;
    // Start a reload when the group runs dry.
    int32_t autoReload = 1;

    virtual int32_t getUses() const = 0;
    virtual int32_t getUsesLeft() const = 0;
    virtual int32_t getGroupUses() const = 0;
    virtual int32_t getGroupUsesLeft() const = 0;
    virtual bool isOutOfUses() const = 0;
    virtual bool isEmpty() const = 0;
    virtual bool canUse() = 0;
    virtual bool use() = 0;
    virtual void setUses(int32_t count, bool alsoGroup) = 0;
    virtual void addUses(int32_t count, bool alsoGroup) = 0;
    virtual void removeUses(int32_t count, bool alsoGroup) = 0;
    virtual void removeAllUses() = 0;
    virtual void emptyGroup(bool spend) = 0;
    virtual bool isGroupEmpty() const = 0;
    virtual void addGroups(int32_t groups) = 0;
    virtual void removeGroups(int32_t groups) = 0;
    virtual void startCooldown() = 0;
    virtual void endCooldown(Event* event) = 0;
    virtual bool isCoolingDown() const = 0;
    virtual void stopCooldown() = 0;
    virtual float getCooldownElapsed() const = 0;
    virtual float getCooldownTimeLeft() const = 0;
    virtual float getCooldownProgress() const = 0;
    virtual void reload(bool instant) = 0;
    virtual void endReload(Event* event) = 0;
    virtual bool isReloading() const = 0;
    virtual void stopReload() = 0;
    virtual float getReloadElapsed() const = 0;
    virtual float getReloadTimeLeft() const = 0;
    virtual float getReloadProgress() const = 0;

    IUsable(const IUsable&) = delete;
    IUsable& operator=(const IUsable&) = delete;

protected:
    IUsable() = default;
    ~IUsable() = default;
};

}  // namespace keld
