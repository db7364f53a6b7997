#pragma once
// An item that can be equipped on a wearer: its slot name, its stat entries
// (permanent stat modifications on the wearer while equipped, under the
// item's own source name) and the handshake with the wearer's IEquipStats.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

class IEquipStats;
class Object;

// One effect of an item on its wearer.
struct EquipStatEntry {
    bool isPercent = false;
    // From nextUniqueId(): a key for removal only.
    int32_t id = 0;
    std::string statName;
    float value = 0.0f;
    // The modification applying it on the current or last wearer; -1 until
    // first applied (or when it would change nothing).
    int32_t modificationId = -1;
};

class IEquippable {
public:
    static constexpr int EQUIPPED = 5230;
    static constexpr int UNEQUIPPED = 5231;

    // Set while unequip runs: a nested unequip returns at once.
    bool unequipping = false;
    // Bound to "equipped".
    int32_t equipped = 0;
    IEquipStats* owner = nullptr;
    // Fields the weapon and equipment classes fill and read.
    int32_t extraColor = 0xFFFFFF;
    int32_t extraInt = 0;
    float extraScale = 1.0f;
    std::string extraText;
    // "Equippable" + a number from nextUniqueId(): the source of this item's
    // modifications on its wearer.
    std::string sourceName;
    std::string modelName;
    std::string extraText2;
    std::array<std::map<std::string, std::string, std::less<>>, 2> extraTables;
    std::string extraText3;
    // The wearer's slot the item goes into.
    std::string slotName;
    // In insertion order.
    std::vector<EquipStatEntry> equipStats;
    // Set while the item leaves one wearer for another, so the wearer it
    // leaves does not destroy it.
    bool changingOwner = false;
    // Set once the item's destruction started: no wearer destroys it again.
    bool beingDestroyed = false;

    virtual void onEquipped(Object* wearer) = 0;
    virtual void onUnequipped(Object* wearer) = 0;
    virtual void equip(IEquipStats* wearer) = 0;
    virtual void unequip() = 0;
    virtual bool isEquipped() const = 0;
    virtual bool isEquippedOn(const IEquipStats* wearer) const = 0;
    virtual IEquipStats* getOwner() const = 0;
    virtual int32_t addEquipStat(std::string_view statName, bool isPercent, float value) = 0;
    virtual void removeEquipStat(std::string_view statName, bool isPercent, float value) = 0;
    virtual void removeEquipStatById(int32_t id) = 0;
    virtual void clearEquipStats() = 0;

    IEquippable(const IEquippable&) = delete;
    IEquippable& operator=(const IEquippable&) = delete;

protected:
    IEquippable() = default;
    ~IEquippable() = default;
};

}  // namespace keld
