#pragma once
// An upgrade level with bounds, the price of one upgrade (paid from the
// current wallet), the amount one downgrade gives back, and prerequisites:
// other upgradable objects that must have reached given levels first.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/object/Reference.h"

namespace keld {

class GameCurrencyAmount;

class IUpgradable {
public:
    // A prerequisite, held through a reference to its object: a dead one
    // counts as absent.
    struct Requirement {
        Reference object;
        IUpgradable* upgradable = nullptr;
    };

    int32_t level = 0;
    // Negative: no cap.
    int32_t maxLevel = -1;
    int32_t minLevel = 0;
    // Owned; the same price and refund for every level.
    GameCurrencyAmount* upgradeCost = nullptr;
    GameCurrencyAmount* downgradeRefund = nullptr;
    // By required level, walked in ascending order.
    std::map<int32_t, std::vector<Requirement>> requirements;

    virtual bool setLevel(int32_t target, bool useWallet) = 0;
    virtual bool canUpgrade(bool checkCost) = 0;
    virtual bool upgrade(bool pay) = 0;
    virtual bool canDowngrade() = 0;
    virtual bool downgrade(bool refund) = 0;
    virtual void onLevelChanged(int32_t previousLevel) = 0;
    virtual void addRequirement(IUpgradable* other, int32_t requiredLevel) = 0;
    virtual void removeRequirement(IUpgradable* other) = 0;

    IUpgradable(const IUpgradable&) = delete;
    IUpgradable& operator=(const IUpgradable&) = delete;

protected:
    IUpgradable() = default;
    ~IUpgradable() = default;
};

}  // namespace keld
