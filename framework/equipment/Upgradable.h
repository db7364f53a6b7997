#pragma once
// Upgrade levels of weapons and abilities. "level" is a plain bound int
// property: every step of upgrade and downgrade calls onLevelChanged with
// the previous level and then announces "level" forced; a write from
// outside changes the field without the hook. Prices are tested and paid
// against the current wallet (owner -1). A prerequisite that died blocks
// nothing and leaves its list.
//
// Row: Upgradable<Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>>.

#include <utility>

#include "framework/equipment/IUpgradable.h"
#include "framework/weapons/Usable.h"

namespace keld {

template <class Base>
class Upgradable : public Base, public virtual IUpgradable {
public:
    template <class... A>
    explicit Upgradable(A&&... a) : Base(std::forward<A>(a)...) {
        constructUpgradable();
    }
    ~Upgradable() override;

    bool setLevel(int32_t target, bool useWallet) override;
    bool canUpgrade(bool checkCost) override;
    bool upgrade(bool pay) override;
    bool canDowngrade() override;
    bool downgrade(bool refund) override;
    void onLevelChanged(int32_t previousLevel) override {}
    void addRequirement(IUpgradable* other, int32_t requiredLevel) override;
    void removeRequirement(IUpgradable* other) override;

private:
    void constructUpgradable();
    void announceLevel();
};

extern template class Upgradable<Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>>;

}  // namespace keld
