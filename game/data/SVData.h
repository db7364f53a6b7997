#pragma once
// The content record: what a unit type, a hero, a hero skill (and the
// campaign's techs, lands and buildings) share. A record is rebuilt from its
// id and level by setUpData, which each subclass fills from its own table;
// only "level", "unlocked" and what a subclass adds are saved, as the packed
// map in saveString. Game thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/Object.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/stats/Stats.h"
#include "game/data/SVCharacterStats.h"

namespace keld {

class SVData : public SVCharacterStats<Stats<Object>> {
public:
    // The values of `unlocked`.
    struct UnlockState {
        static constexpr int32_t kLocked = 0;
        static constexpr int32_t kUnlocked = 1;
        // Never locked again.
        static constexpr int32_t kUnlockedForGood = 2;
    };
    // The values of `recordKind`.
    struct RecordKind {
        static constexpr int32_t kOther = 0;
        static constexpr int32_t kUnitOrHero = 1;
        static constexpr int32_t kBuilding = 2;
        static constexpr int32_t kMapLand = 4;
        static constexpr int32_t kBattleTech = 5;
    };
    static constexpr int32_t kParamCount = 7;

    explicit SVData(int32_t id);
    ~SVData() override;

    // --- Fields, in order ---------------------------------------------------
    int32_t type = 0;
    int32_t level = 1;
    int32_t maxLevel = 1;
    int32_t unlocked = 0;
    // 0: the table never offers the record.
    int32_t buildable = 1;
    int32_t category = 0;
    int32_t color = 0xFFFFFF;
    std::string name;
    std::string icon;
    std::string description;
    std::string saveString;
    GameCurrencyAmount cost;
    GameCurrencyAmount costIncrement;
    GameCurrencyAmount upgradeCost;
    // Why canBuild last refused; 0 none. The codes are the subclass's.
    int32_t refusalCode = 0;
    std::string refusalMessage;
    std::string effectText;
    // -1: any team.
    int32_t ownerTeam = -1;
    int32_t recordKind = RecordKind::kOther;
    int32_t race = 207;
    int32_t ownerPlayer = -1;
    float params[kParamCount] = {};
    // Requirements; -1 unset in each.
    int32_t requiredLandId = -1;
    int32_t requiredMissionIndex = -1;
    float requiredBuildingId = -1.0f;
    float requiredBuildingLevel = -1.0f;
    float unlockHeroType = -1.0f;
    float unlockHeroLevel = -1.0f;
    // The level and wave of a battle that unlock the record when reached.
    float unlockLevel = -1.0f;
    float unlockWave = -1.0f;
    std::vector<std::string> sounds;

    // --- Operations, in slot order ---------------------------------------------
    // Locked: unlocked at the current level; else one level more. No cap check.
    virtual void upgrade();
    // No cap check.
    virtual void levelUp();
    virtual void setUpData();
    // Every property back to its bound value, then setUpData.
    virtual void reset();
    virtual void updateSaveString();
    virtual bool isUnlocked() const;
    virtual float getBuildTime(int32_t team, int32_t player);
    virtual bool canBuild(int32_t team, int32_t player);
    // A copy of `cost`.
    virtual GameCurrencyAmount getCost(int32_t team, int32_t player);
    virtual std::string getDescription();

    // Saved values that cannot be right (a "level" below 1, a number that
    // does not parse) are refused with a log line and keep their value.
    void deserializeProperties(std::string_view packed) override;

    // The profile's key of a record: the prefix and the id in decimal.
    static std::string profileKey(std::string_view prefix, int32_t id);

protected:
    // Whether the saved text of a property is acceptable; the record logs
    // and drops what is not. Subclasses add their own keys.
    virtual bool acceptsSavedValue(const std::string& key, const std::string& text) const;
    // Logs the refusal of one saved value.
    void refuseSavedValue(const std::string& key, const std::string& text) const;
};

// Strict readers of saved text: the whole text a number, finite.
bool parseSavedInt(std::string_view text, int32_t& out);
bool parseSavedFloat(std::string_view text, float& out);

}  // namespace keld
