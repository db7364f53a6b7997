#pragma once
// The content record of one castle building type: the castle crystal, the
// wall, the forge and the three towers. Set up from its type and level like
// every content record (name, icon, texts, level-scaled stats, the highest
// level, the build and upgrade prices, the effect text); a land keeps its own
// copies and saves each one through the record's properties. Game thread
// only.

#include <cstdint>
#include <string>

#include "game/data/SVData.h"

namespace keld {

// What the campaign's map lands answer of their building lists. The
// campaign services implement it beside ICampaign; without it a tower is
// never found on a land.
class BuildingData : public SVData {
public:
    static constexpr int32_t kCastleCrystal = 2000;
    static constexpr int32_t kWall = 2001;
    static constexpr int32_t kForge = 2002;
    static constexpr int32_t kCannonTower = 2003;
    static constexpr int32_t kBallistaTower = 2004;
    static constexpr int32_t kCrystalTower = 2005;

    // The values of modelSubType.
    static constexpr int32_t kNoSubType = -1;
    static constexpr int32_t kWallSubType = 3;
    static constexpr int32_t kCrystalSubType = 4;
    static constexpr int32_t kTowerSubType = 5;

    // -1 for a loader that restores "type" and the rest afterwards.
    explicit BuildingData(int32_t id);
    ~BuildingData() override;

    // --- Fields, in order ---------------------------------------------------
    int32_t modelSubType = kNoSubType;
    // A tower's number among the towers of its land; 0 for the others.
    int32_t buildingIndex = 0;
    // Kept by the record's owner; set-up never touches it.
    float currentHp = 0.0f;

    // --- Overrides, in slot order --------------------------------------------
    // One level more; never changes `unlocked`.
    void upgrade() override;
    void levelUp() override;
    void setUpData() override;
    // The upgrade price when the local player's team already has this
    // building (this tower, by index) on the current land; else the build price.
    GameCurrencyAmount getCost(int32_t team, int32_t playerNumber) override;
    // The effect text, then a line for each unit and tech this level unlocks.
    std::string getDescription() override;

    // --- Added operations ------------------------------------------------------
    virtual bool isTowerRecord() const;
    // The effect text with its stat and param1 to param5 markers filled.
    virtual std::string formatDescription();

    static bool isTower(int32_t id);
};

}  // namespace keld
