#pragma once
// One perk of an item or a hero, as the campaign makes it: its id and level,
// its text, and what a wearer takes from it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"

namespace keld {

class IPerk : public Object {
public:
    virtual int32_t perkId() const = 0;
    virtual int32_t perkLevel() const = 0;
    virtual std::string text() const = 0;

    // What a wearer takes from the perk: its stat changes (kind 0 adds, 1
    // multiplies), its value (perk 8's poison chance, perk 25's weapon type
    // id) and its amount (the discount of 22, the damage of 25), and perk
    // 22's unit type for a team. The defaults give nothing.
    struct Modification {
        uint8_t kind = 0;
        std::string statName;
        float amount = 0.0f;
    };
    virtual const std::vector<Modification>& modifications() const {
        static const std::vector<Modification> none;
        return none;
    }
    virtual float value() const { return 0.0f; }
    virtual float amount() const { return 0.0f; }
    virtual int32_t getDiscountedUnitType(int32_t team) const { return 0; }
};

}  // namespace keld
