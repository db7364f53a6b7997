#include "framework/equipment/EquipStats.h"

#include <string>

namespace keld {

template <class B>
EquipStats<B>::~EquipStats() {
    unequipAll();
}

template <class B>
bool EquipStats<B>::equip(IEquippable* item) {
    if (!item || item->isEquippedOn(this)) return false;
    if (auto it = equippedItems.find(item->slotName); it != equippedItems.end() && it->second != item) {
        this->unequip(it->second);
    }
    item->equip(this);
    Object* object = dynamic_cast<Object*>(item);
    recordInSlot(item->slotName, item, object);
    this->onEquip(object);
    return true;
}

template <class B>
bool EquipStats<B>::unequip(IEquippable* item) {
    if (!item) return false;
    const std::string slot = item->slotName;
    auto it = equippedItems.find(slot);
    // Only the slot that holds this very item is touched.
    const bool inSlot = it != equippedItems.end() && it->second == item;
    if (!item->isEquippedOn(this)) {
        if (inSlot) dropSlot(slot);
        return false;
    }
    item->unequip();
    it = equippedItems.find(slot);
    if (it == equippedItems.end() || it->second != item) return false;
    Object* object = equippedObjects[slot];
    this->onUnequip(object);
    if (ownsItems && object && !item->changingOwner && !item->beingDestroyed) object->destroy(true);
    dropSlot(slot);
    return true;
}

template <class B>
bool EquipStats<B>::unequipSlot(std::string_view slotName) {
    auto it = equippedItems.find(slotName);
    return it != equippedItems.end() && this->unequip(it->second);
}

template <class B>
Object* EquipStats<B>::getEquipped(std::string_view slotName) const {
    auto it = equippedObjects.find(slotName);
    return it == equippedObjects.end() ? nullptr : it->second;
}

template <class B>
void EquipStats<B>::unequipAll() {
    while (!equippedItems.empty()) {
        const std::string slot = equippedItems.begin()->first;
        this->unequip(equippedItems.begin()->second);
        dropSlot(slot);
    }
}

template <class B>
void EquipStats<B>::applyItemStats(IEquippable* item) {
    if (!item) return;
    for (EquipStatEntry& entry : item->equipStats) {
        if (entry.modificationId >= 0) this->removeStatModification(entry.modificationId);
        entry.modificationId =
            this->addStatModification(item->sourceName, entry.statName, entry.isPercent, -1, entry.value, 0.0f);
    }
}

template <class B>
void EquipStats<B>::removeItemStat(EquipStatEntry& entry) {
    if (entry.modificationId >= 0) this->removeStatModification(entry.modificationId);
}

template <class B>
bool EquipStats<B>::removeItemStats(IEquippable* item) {
    return item && this->removeStatModificationsFrom(item->sourceName);
}

template <class B>
void EquipStats<B>::recordInSlot(const std::string& slot, IEquippable* item, Object* object) {
    if (auto it = equippedItems.find(slot); it != equippedItems.end()) {
        it->second = item;
    } else if (spareItemEntry_) {
        spareItemEntry_.key() = slot;
        spareItemEntry_.mapped() = item;
        equippedItems.insert(std::move(spareItemEntry_));
    } else {
        equippedItems.emplace(slot, item);
    }
    if (auto it = equippedObjects.find(slot); it != equippedObjects.end()) {
        it->second = object;
    } else if (spareObjectEntry_) {
        spareObjectEntry_.key() = slot;
        spareObjectEntry_.mapped() = object;
        equippedObjects.insert(std::move(spareObjectEntry_));
    } else {
        equippedObjects.emplace(slot, object);
    }
}

template <class B>
void EquipStats<B>::dropSlot(const std::string& slot) {
    if (auto entry = equippedItems.extract(slot)) spareItemEntry_ = std::move(entry);
    if (auto entry = equippedObjects.extract(slot)) spareObjectEntry_ = std::move(entry);
}

template class EquipStats<Destructable<Levelable<GameBehavior<Model>>>>;

}  // namespace keld
