#pragma once
// One achievement of a hero as the campaign makes it: saved "unlocked" (int)
// and "counter" (float) properties, a goal and a crystal reward from the
// campaign's table, and the announcement posted when it is reached.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"

namespace keld {

class IHeroAchievement : public Object {
public:
    int32_t achievementId = 0;
    int32_t unlocked = 0;
    float counter = 0.0f;

    virtual int32_t goal() const = 0;
    virtual int32_t crystalReward() const = 0;
    virtual bool isComplete() const = 0;
    // Posts "<hero name> has completed an achievement! ..." to the messages.
    virtual void announceCompletion() = 0;
    // Zeroes the running streak (the count of a run of kills or wins that
    // must not carry over into a new battle); none by default.
    virtual void resetStreak() {}
};

// One perk of an item or a hero.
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
