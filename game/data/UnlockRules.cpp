#include "game/data/UnlockRules.h"

#include "game/data/SVData.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

bool isSet(float requirement) { return requirement != -1.0f; }

UnlockChange unlockThroughHero(SVData& record, int32_t heroType, int32_t oldLevel, int32_t newLevel) {
    if (heroType < 0 || static_cast<float>(heroType) != record.unlockHeroType) return UnlockChange::None;
    if (record.unlocked != SVData::UnlockState::kLocked) return UnlockChange::None;
    const float at = record.unlockHeroLevel;
    if (!(static_cast<float>(oldLevel) < at && at <= static_cast<float>(newLevel))) return UnlockChange::None;
    record.unlocked = SVData::UnlockState::kUnlocked;
    record.setUpData();
    return UnlockChange::Unlocked;
}

bool landHeld(int32_t landId) { return campaign().landDaysHeld(landId) >= 1; }

}  // namespace

UnlockChange applyUnlockRules(SVData& record, int32_t heroType, int32_t oldLevel, int32_t newLevel) {
    if (isSet(record.unlockHeroType)) return unlockThroughHero(record, heroType, oldLevel, newLevel);
    if (heroType >= 0) return UnlockChange::None;
    const bool hasLand = record.requiredLandId != -1;
    const bool hasMission = record.requiredMissionIndex != -1;
    if (!hasLand && !hasMission && !isSet(record.requiredBuildingId)) return UnlockChange::None;

    if (isSet(record.requiredBuildingId)) {
        const auto buildingId = static_cast<int32_t>(record.requiredBuildingId);
        const int32_t landId = hasLand && buildingId == kCastleCrystalId && campaign().hasLand(record.requiredLandId)
                                   ? record.requiredLandId
                                   : kCastleLandId;
        const float buildingLevel = static_cast<float>(campaign().landBuildingLevel(landId, buildingId));
        if (buildingLevel < record.requiredBuildingLevel) return UnlockChange::None;
    }

    if (record.unlocked == SVData::UnlockState::kLocked) {
        const bool missionDone =
            !hasMission || record.requiredMissionIndex < gameState().profileInt("mainMissionIndex");
        if (missionDone && (!hasLand || landHeld(record.requiredLandId))) {
            record.unlocked = SVData::UnlockState::kUnlocked;
            record.setUpData();
            return UnlockChange::Unlocked;
        }
    } else if (record.unlocked == SVData::UnlockState::kUnlocked && hasLand && !landHeld(record.requiredLandId) &&
               !gameState().freePurchaseSwitch()) {
        record.unlocked = SVData::UnlockState::kLocked;
        record.setUpData();
        return UnlockChange::Relocked;
    }
    return UnlockChange::None;
}

}  // namespace keld
