#include "game/campaign/records/MapReward.h"

#include <cmath>

#include "engine/core/string/Strings.h"
#include "game/campaign/records/BattleTech.h"
#include "game/units/UnitData.h"

namespace keld {

namespace {

// Truncated toward zero; a value that names no int32 (NaN, out of range)
// gives the fallback.
int64_t truncated(float value, int64_t fallback) {
    if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f) return fallback;
    return static_cast<int64_t>(value);
}

// A record made only to read its name.
std::string unitName(float id) { return UnitData(static_cast<int32_t>(truncated(id, -1))).name; }
std::string techName(float id) { return BattleTech(static_cast<int32_t>(truncated(id, -1))).name; }

}  // namespace

MapReward::MapReward(int32_t type, float amountValue, float paramValue)
    : rewardType(type), amount(amountValue), param(paramValue) {
    className_ = "MapReward";
    text = describe(rewardType, amount, param);
}

MapReward::~MapReward() = default;

std::string MapReward::describe(int32_t rewardType, float amount, float param) {
    switch (rewardType) {
        case kCrystalsEveryBattles:
            return formatSignedFloat("%.0f", amount) + " Crystals every " +
                   pluralize("Battle", truncated(param, 0), true);
        case kCrystalsOnDefence:
            return formatSignedFloat("%.0f", amount) + " Crystals on Defense";
        case kEquipmentChance:
            return formatSignedFloat("%.0f", amount * 100.0f) + "% Chance of finding Equipment";
        case kUnitDiscount:
            return "-" + formatFloat("%.0f", param * 100.0f) + "% cost of " + unitName(amount);
        case kUnlockUnit:
            return "Unlock " + unitName(amount);
        case kUnlockTech:
            return "Unlock " + techName(amount) + " research";
        default:
            return {};
    }
}

}  // namespace keld
