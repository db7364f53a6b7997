#include "framework/equipment/Equippable.h"

#include <algorithm>
#include <string>

#include "engine/core/os/UniqueId.h"

namespace keld {

template <class Base>
void Equippable<Base>::constructEquippable() {
    this->addIntProperty("Equippable", 1, true);
    // A second level of the mix-in in one chain keeps the first source name.
    if (sourceName.empty()) sourceName = "Equippable" + std::to_string(nextUniqueId());
    this->bindIntProperty("equipped", &equipped, 0);
}

template <class Base>
Equippable<Base>::~Equippable() {
    // The wearer's tables must not keep an item that is going: unequip while
    // this is still an Equippable, and let no wearer destroy it again.
    beingDestroyed = true;
    if (equipped) this->unequip();
}

template <class Base>
void Equippable<Base>::equip(IEquipStats* wearer) {
    if (!wearer) return;
    if (equipped) {
        if (wearer == owner) return;
        if (owner) {
            // The wearer left keeps the item alive: it moves on.
            changingOwner = true;
            this->unequip();
            changingOwner = false;
        }
    }
    this->Object::setIntProperty("equipped", 1);
    owner = wearer;
    wearer->applyItemStats(this);
    wearer->equip(this);
    this->onEquipped(dynamic_cast<Object*>(wearer));
    this->dispatchEvent(EQUIPPED);
}

template <class Base>
void Equippable<Base>::unequip() {
    if (!equipped || unequipping) return;
    unequipping = true;
    if (IEquipStats* wearer = owner) {
        this->onUnequipped(dynamic_cast<Object*>(wearer));
        wearer->removeItemStats(this);
        wearer->unequip(this);
        owner = nullptr;
    }
    this->Object::setIntProperty("equipped", 0);
    this->dispatchEvent(UNEQUIPPED);
    unequipping = false;
}

template <class Base>
int32_t Equippable<Base>::addEquipStat(std::string_view statName, bool isPercent, float value) {
    EquipStatEntry entry;
    entry.isPercent = isPercent;
    entry.id = nextUniqueId();
    entry.statName = std::string(statName);
    entry.value = value;
    equipStats.push_back(std::move(entry));
    return equipStats.back().id;
}

template <class Base>
void Equippable<Base>::removeEquipStat(std::string_view statName, bool isPercent, float value) {
    for (auto it = equipStats.begin(); it != equipStats.end();) {
        if (it->statName == statName && it->isPercent == isPercent && it->value == value) {
            if (owner && equipped && it->modificationId >= 0) owner->removeItemStat(*it);
            it = equipStats.erase(it);
        } else {
            ++it;
        }
    }
}

template <class Base>
void Equippable<Base>::removeEquipStatById(int32_t id) {
    auto it = std::find_if(equipStats.begin(), equipStats.end(), [id](const EquipStatEntry& e) { return e.id == id; });
    if (it == equipStats.end()) return;
    if (owner && equipped && it->modificationId >= 0) owner->removeItemStat(*it);
    equipStats.erase(it);
}

template <class Base>
void Equippable<Base>::clearEquipStats() {
    if (owner) owner->removeItemStats(this);
    equipStats.clear();
}

template class Equippable<Upgradable<Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>>>;
template class Equippable<EventDispatcher>;

}  // namespace keld
