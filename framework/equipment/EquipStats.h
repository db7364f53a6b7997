#pragma once
// A wearer of equippable items, one per named slot: equipping puts an item
// in the slot its slotName names, taking out the occupant first; the item's
// entries become permanent stat modifications under its sourceName. With
// ownsItems the wearer destroys (deferred) each item it takes off, except
// one moving on to another wearer or one already being destroyed. Calls
// between wearer and item are virtual; the nested call on each side is
// recognised (the outer wearer call returns false, the nested one true).
// The wearer's destruction unequips everything before its Stats part goes.
//
// EquipStats<B> is a Stats<B>. Row: EquipStats<Destructable<Levelable<GameBehavior<Model>>>>.

#include <string>
#include <utility>

#include "framework/equipment/IEquipStats.h"
#include "framework/equipment/IEquippable.h"
#include "framework/health/Destructable.h"
#include "framework/stats/Stats.h"

namespace keld {

template <class B>
class EquipStats : public Stats<B>, public virtual IEquipStats {
public:
    template <class... A>
    explicit EquipStats(A&&... a) : Stats<B>(std::forward<A>(a)...) {
        ownsItems = true;
    }
    ~EquipStats() override;

    void onEquip(Object* item) override {}
    void onUnequip(Object* item) override {}
    bool equip(IEquippable* item) override;
    bool unequip(IEquippable* item) override;
    bool unequipSlot(std::string_view slotName) override;
    Object* getEquipped(std::string_view slotName) const override;
    void unequipAll() override;
    void applyItemStats(IEquippable* item) override;
    void removeItemStat(EquipStatEntry& entry) override;
    bool removeItemStats(IEquippable* item) override;

private:
    // Both tables' entries for the slot; an emptied slot's entries are kept
    // for the next one, so a steady equip and unequip allocates nothing.
    void recordInSlot(const std::string& slot, IEquippable* item, Object* object);
    void dropSlot(const std::string& slot);

    decltype(IEquipStats::equippedItems)::node_type spareItemEntry_;
    decltype(IEquipStats::equippedObjects)::node_type spareObjectEntry_;
};

extern template class EquipStats<Destructable<Levelable<GameBehavior<Model>>>>;

}  // namespace keld
