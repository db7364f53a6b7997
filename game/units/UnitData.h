#pragma once
// The content record of one unit type: name, texts, prices, unlock state and
// the level-scaled stats that the build screens show and that summoning a
// unit in battle copies. setUpData rebuilds it from the unit table each time
// its level or unlock state changes. It answers whether a team may build the
// unit now, what the unit costs and what its effect line says. Game thread
// only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "game/data/SVData.h"

namespace keld {

// What a hero's combatant adds to the discount of one unit type (filled by
// the hero's skills). The price asks the hero's model for it when the model
// has it.
class IUnitDiscounts {
public:
    virtual ~IUnitDiscounts() = default;
    // 0 for a type without an entry.
    virtual float unitDiscountFor(int32_t unitType) = 0;
};

class UnitData : public SVData {
public:
    // Refusal codes of canBuild.
    static constexpr int32_t kBlockedRefusal = 1;
    static constexpr int32_t kLimitRefusal = 2;
    static constexpr int32_t kPopulationRefusal = 3;
    static constexpr const char* kBlockedMessage = "Can't build this this unit here!";
    static constexpr const char* kLimitMessage = "Can't build anymore of this unit!";
    static constexpr const char* kGroundFullMessage = "Ground population maxed!";
    static constexpr const char* kWallFullMessage = "Wall population maxed!";

    static constexpr int32_t kBannermanType = 1054;
    static constexpr int32_t kFootmanType = 1055;
    static constexpr int32_t kArcherType = 1057;
    // The techs whose "costSurcharge" raises the footman's and archer's price.
    static constexpr int32_t kFootmanSurchargeTech = 3011;
    static constexpr int32_t kArcherSurchargeTech = 3012;
    // Map reward kind: a discount on one unit type.
    static constexpr int32_t kUnitDiscountReward = 3;

    explicit UnitData(int32_t unitType);
    ~UnitData() override;

    // --- Fields, in order ---------------------------------------------------
    // Set by the table for large siege units; spawn points may refuse them.
    bool excludedFromSpawnPoints = false;
    // Saved; levelUpData packed. Written when the record is saved.
    mutable std::string levelUpDataString;
    // Nothing reads it; it only survives saving and loading.
    std::map<std::string, std::string> levelUpData;

    // --- Overrides, in slot order --------------------------------------------
    std::string serializeProperties() const override;
    void deserializeProperties(std::string_view packed) override;
    // Unlocked: one level more. Locked: the local side (or a record of no
    // side) unlocks for good at the same level; the other side levels up
    // locked. No cap check.
    void upgrade() override;
    void setUpData() override;
    bool canBuild(int32_t team, int32_t playerNumber) override;
    // Between battles the crystal price of the next upgrade; in battle the
    // summoning price, empty when the unit may not be built (codes 1 and 2).
    GameCurrencyAmount getCost(int32_t team, int32_t playerNumber) override;
    // The effect text with its stat and parameter placeholders filled.
    std::string getDescription() override;

private:
    void refuse(int32_t code, const char* message);

    // What the last load read, written back as it was while levelUpData
    // keeps the loaded entries.
    std::map<std::string, std::string> loadedLevelUpData_;
    std::string loadedLevelUpDataText_;
};

}  // namespace keld
