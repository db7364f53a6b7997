#pragma once
// One ownership reward of a map land: crystals every few battles, crystals
// on defence, a better chance of finding equipment, a cheaper unit, or the
// use of a unit or a battle tech, with its display text. The land owns it
// and sets requiredLevel; while it is in force the game applies it through
// the game state's active rewards. Game thread only.

#include <cstdint>
#include <string>

#include "engine/core/object/Object.h"

namespace keld {

class MapReward : public Object {
public:
    // The values of rewardType.
    static constexpr int32_t kCrystalsEveryBattles = 0;
    static constexpr int32_t kCrystalsOnDefence = 1;
    static constexpr int32_t kEquipmentChance = 2;
    static constexpr int32_t kUnitDiscount = 3;
    static constexpr int32_t kUnlockUnit = 4;
    static constexpr int32_t kUnlockTech = 5;

    // Builds the text; an unknown type has none.
    MapReward(int32_t rewardType, float amount, float param);
    ~MapReward() override;

    // --- Fields, in order ---------------------------------------------------
    std::string text;
    int32_t rewardType = 0;
    // The land level the reward needs to be in force.
    int32_t requiredLevel = 1;
    // Crystals, a chance, or the id of a unit or tech, by type.
    float amount = 0.0f;
    float param = 0.0f;

    // The reward's text for the fields given.
    static std::string describe(int32_t rewardType, float amount, float param);
};

}  // namespace keld
