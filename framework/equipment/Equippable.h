#pragma once
// An item equipped on a wearer (IEquipStats). Equipping is a handshake: the
// wearer's equip calls the item's, which applies the entries through the
// wearer and calls the wearer's equip again (a nested call that returns at
// once); unequipping likewise from either side, each step running once.
// "equipped" is a plain bound int property changed unforced (listeners hear
// changes only); EQUIPPED and UNEQUIPPED are dispatched on every real equip
// and unequip. An item destroyed while equipped unequips itself first.
//
// Rows: Equippable<Upgradable<Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>>>,
// Equippable<EventDispatcher>.

#include <utility>

#include "framework/equipment/IEquipStats.h"
#include "framework/equipment/IEquippable.h"
#include "framework/equipment/Upgradable.h"

namespace keld {

template <class Base>
class Equippable : public Base, public virtual IEquippable {
public:
    template <class... A>
    explicit Equippable(A&&... a) : Base(std::forward<A>(a)...) {
        constructEquippable();
    }
    ~Equippable() override;

    void onEquipped(Object* wearer) override {}
    void onUnequipped(Object* wearer) override {}
    void equip(IEquipStats* wearer) override;
    void unequip() override;
    bool isEquipped() const override { return equipped != 0; }
    bool isEquippedOn(const IEquipStats* wearer) const override { return equipped != 0 && owner == wearer; }
    IEquipStats* getOwner() const override { return owner; }
    int32_t addEquipStat(std::string_view statName, bool isPercent, float value) override;
    void removeEquipStat(std::string_view statName, bool isPercent, float value) override;
    void removeEquipStatById(int32_t id) override;
    void clearEquipStats() override;

private:
    void constructEquippable();
};

extern template class Equippable<Upgradable<Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>>>;
extern template class Equippable<EventDispatcher>;

}  // namespace keld
