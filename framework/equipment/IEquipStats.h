#pragma once
// A wearer of equippable items, one per named slot, with the items' stat
// entries applied as its own stat modifications.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace keld {

class IEquippable;
class Object;
struct EquipStatEntry;

class IEquipStats {
public:
    // By slot name (byte order); both tables hold the same names.
    std::map<std::string, IEquippable*, std::less<>> equippedItems;
    // An item taken off is destroyed (deferred).
    bool ownsItems = true;
    std::map<std::string, Object*, std::less<>> equippedObjects;

    virtual void onEquip(Object* item) = 0;
    virtual void onUnequip(Object* item) = 0;
    virtual bool equip(IEquippable* item) = 0;
    virtual bool unequip(IEquippable* item) = 0;
    virtual bool unequipSlot(std::string_view slotName) = 0;
    virtual Object* getEquipped(std::string_view slotName) const = 0;
    virtual void unequipAll() = 0;
    virtual void applyItemStats(IEquippable* item) = 0;
    virtual void removeItemStat(EquipStatEntry& entry) = 0;
    virtual bool removeItemStats(IEquippable* item) = 0;

    IEquipStats(const IEquipStats&) = delete;
    IEquipStats& operator=(const IEquipStats&) = delete;

protected:
    IEquipStats() = default;
    ~IEquipStats() = default;
};

}  // namespace keld
