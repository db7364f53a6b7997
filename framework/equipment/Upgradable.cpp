#include "framework/equipment/Upgradable.h"

#include <algorithm>

#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"

namespace keld {

template <class Base>
void Upgradable<Base>::constructUpgradable() {
    this->addIntProperty("Upgradable", 1, true);
    maxLevel = -1;
    minLevel = 0;
    this->bindIntProperty("level", &level, 0);
    // A second level of the mix-in in one chain keeps the first amounts.
    if (!upgradeCost) upgradeCost = new GameCurrencyAmount();
    if (!downgradeRefund) downgradeRefund = new GameCurrencyAmount();
}

template <class Base>
Upgradable<Base>::~Upgradable() {
    if (upgradeCost) upgradeCost->destroy(true);
    if (downgradeRefund) downgradeRefund->destroy(true);
    upgradeCost = nullptr;
    downgradeRefund = nullptr;
    requirements.clear();
}

template <class Base>
void Upgradable<Base>::announceLevel() {
    this->Object::setIntProperty("level", level, true);
}

template <class Base>
bool Upgradable<Base>::setLevel(int32_t target, bool useWallet) {
    if (level == target) {
        this->onLevelChanged(target);
        return true;
    }
    if (level < target) {
        while (level < target && this->canUpgrade(useWallet)) this->upgrade(useWallet);
    } else {
        while (level > target && this->canDowngrade()) this->downgrade(useWallet);
    }
    return level == target;
}

template <class Base>
bool Upgradable<Base>::canUpgrade(bool checkCost) {
    if (maxLevel >= 0 && level >= maxLevel) return false;
    if (checkCost && upgradeCost && !upgradeCost->isAffordable(GameCurrency::CURRENT_WALLET)) return false;
    for (auto& [requiredLevel, list] : requirements) {
        // Dead prerequisites leave their list; they block nothing.
        list.erase(std::remove_if(list.begin(), list.end(), [](const Requirement& r) { return !r.object; }),
                   list.end());
        for (const Requirement& r : list) {
            if (r.upgradable->level < requiredLevel) return false;
        }
    }
    return true;
}

template <class Base>
bool Upgradable<Base>::upgrade(bool pay) {
    if (!this->canUpgrade(pay)) return false;
    if (pay) GameCurrency::spend(upgradeCost, GameCurrency::CURRENT_WALLET);
    level += 1;
    this->onLevelChanged(level - 1);
    announceLevel();
    return true;
}

template <class Base>
bool Upgradable<Base>::canDowngrade() {
    return minLevel < level;
}

template <class Base>
bool Upgradable<Base>::downgrade(bool refund) {
    if (!this->canDowngrade()) return false;
    if (refund) GameCurrency::add(downgradeRefund, GameCurrency::CURRENT_WALLET);
    level -= 1;
    this->onLevelChanged(level + 1);
    announceLevel();
    return true;
}

template <class Base>
void Upgradable<Base>::addRequirement(IUpgradable* other, int32_t requiredLevel) {
    if (!other) return;
    Requirement entry;
    entry.object.reset(dynamic_cast<ReferenceObject*>(other));
    entry.upgradable = other;
    // Only objects that can die visibly are listed.
    if (!entry.object) return;
    requirements[requiredLevel].push_back(std::move(entry));
}

template <class Base>
void Upgradable<Base>::removeRequirement(IUpgradable* other) {
    for (auto& [requiredLevel, list] : requirements) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [other](const Requirement& r) { return !r.object || r.upgradable == other; }),
                   list.end());
    }
}

template class Upgradable<Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>>;

}  // namespace keld
