#pragma once
// One random bonus of an equipment item or an inscribed rune: a named set of
// permanent stat changes, or one of three special effects (a poison chance,
// a discount on one unit type, extra damage with one weapon type). Type,
// level and value rebuild the same perk; the constructor draws only what a
// value of 0 leaves open (types 22 and 25), from the stream the caller names.

#include <cstdint>
#include <string>
#include <vector>

#include "game/services/IPerk.h"

namespace keld {

// Where a perk's own draws come from: the local stream (equipment, seeded by
// the item's seed) or the synchronised one (a rune inscribed in battle, which
// every device must build alike).
enum class PerkStream { Local, Synchronised };

struct PerkModification {
    uint8_t kind = 0;  // 0 adds to the stat
    int32_t serial = 0;
    std::string statName;
    float amount = 0.0f;
    int32_t duration = -1;  // permanent
};

class Perk : public IPerk {
public:
    Perk(int32_t type, int32_t level, float value, PerkStream stream = PerkStream::Local);

    uint8_t perkFlag = 1;
    int32_t perkType = 0;
    int32_t level = 0;
    int32_t version = 0;
    std::string name;
    std::string description;

    // Appends a permanent change with a new serial.
    virtual void addModification(const std::string& statName, uint8_t kind, float amount);
    // Type 22's unit: entry (value mod count) of the buildable, named unit
    // types 1000-1120 of the team's side, in id order; 0 for any other type
    // or when the side has none.
    int32_t getDiscountedUnitType(int32_t team) const override;

    const std::vector<PerkModification>& perkModifications() const { return modifications_; }

    int32_t perkId() const override { return perkType; }
    int32_t perkLevel() const override { return level; }
    std::string text() const override { return description; }
    const std::vector<Modification>& modifications() const override { return changes_; }
    float value() const override { return value_; }
    float amount() const override { return amount_; }

private:
    void nameProficiency(PerkStream stream);
    void describe();

    float value_ = 0.0f;
    float amount_ = 0.0f;
    std::vector<PerkModification> modifications_;
    // The same changes as the wearer reads them.
    std::vector<Modification> changes_;
};

// The roll pool: types 0 to 25 in ascending order.
std::vector<int32_t> getPerkTypePool();
// A type for an item of the location (0 right hand, 1 left hand, 2 armour,
// 3 rune) and rarity, never `avoid` (-1 none), drawn from the local stream;
// 2 when nothing is left to draw.
int32_t rollPerkType(int32_t location, int32_t rarity, int32_t avoid);

// The campaign's perk seam: an item's perk (local stream) and a rune's
// (synchronised stream, value 0). Owned by the caller.
Perk* makeItemPerk(int32_t type, int32_t level, float value);
Perk* makeRunePerk(int32_t type, int32_t level);

// A saved float as the int it stands for: 0 when not finite, held to the
// int range (a plain cast of a huge value is undefined).
int32_t perkValueAsInt(float value);

}  // namespace keld
