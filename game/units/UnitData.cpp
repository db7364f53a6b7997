#include "game/units/UnitData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app/GameNetwork.h"
#include "engine/core/string/StringMap.h"
#include "engine/core/string/Strings.h"
#include "framework/stats/StatText.h"
#include "framework/teams/GameTeam.h"
#include "game/services/IGameState.h"
#include "game/units/UnitTable.h"

namespace keld {

namespace {

// Crystals of the next upgrade of an unlocked record, by level 1 to 7.
constexpr int32_t kUpgradeCrystals[] = {2, 2, 3, 5, 10, 15, 20};
constexpr int32_t kLockedCrystals = 7;

bool isStartingUnit(int32_t localTeam, int32_t type) {
    if (type == 1000) return localTeam == 1 || localTeam == 3;
    return localTeam == 1 && (type == 1054 || type == 1055 || type == 1057);
}

}  // namespace

UnitData::UnitData(int32_t unitType) : SVData(unitType) {
    className_ = "UnitData";
    recordKind = RecordKind::kUnitOrHero;
    bindStringProperty("levelUpDataString", &levelUpDataString, {}, PropertyFlags::Saved);
    setUpData();
}

UnitData::~UnitData() = default;

std::string UnitData::serializeProperties() const {
    // Unchanged since loading: the loaded text as it was, so a text that
    // does not unpack, or packs another way, survives.
    if (levelUpData == loadedLevelUpData_) {
        levelUpDataString = loadedLevelUpDataText_;
    } else {
        levelUpDataString = levelUpData.empty() ? std::string() : packStringMap(levelUpData);
    }
    return Object::serializeProperties();
}

void UnitData::deserializeProperties(std::string_view packed) {
    SVData::deserializeProperties(packed);
    levelUpData.clear();
    if (!levelUpDataString.empty() && !tryUnpackStringMap(levelUpDataString, levelUpData)) levelUpData.clear();
    loadedLevelUpData_ = levelUpData;
    loadedLevelUpDataText_ = levelUpDataString;
}

void UnitData::upgrade() {
    if (unlocked != UnlockState::kLocked) {
        if (level < std::numeric_limits<int32_t>::max()) ++level;
    } else if (ownerTeam == -1 || ownerTeam == gameState().localTeam()) {
        unlocked = UnlockState::kUnlockedForGood;
    } else if (level < std::numeric_limits<int32_t>::max()) {
        ++level;
    }
    setUpData();
}

void UnitData::setUpData() {
    IGameState& state = gameState();
    if (state.freePurchaseSwitch() || isStartingUnit(state.localTeam(), type)) {
        unlocked = UnlockState::kUnlockedForGood;
    }

    effectText.clear();
    excludedFromSpawnPoints = false;
    maxLevel = 6;
    cost.clear();
    upgradeCost.clear();
    sounds.clear();

    if (unlocked == UnlockState::kLocked) {
        upgradeCost.setAmount("crystals", kLockedCrystals);
    } else if (level >= 1 && level <= 7) {
        upgradeCost.setAmount("crystals", kUpgradeCrystals[level - 1]);
    }

    if (const UnitEntry* entry = findUnitEntry(type)) applyUnitEntry(*entry, *this);

    if (armorStat > 95.0f) armorStat = 95.0f;
    if (defenseStat > 95.0f) defenseStat = 95.0f;
    if (armorPiercingStat > 100.0f) armorPiercingStat = 100.0f;
    if (runSpeedStat < speedStat) runSpeedStat = speedStat + 2.0f;
    if (sounds.empty()) {
        for (const char* sound : raceDefaultSounds(race)) sounds.emplace_back(sound);
    }
}

void UnitData::refuse(int32_t code, const char* message) {
    refusalCode = code;
    refusalMessage = message;
}

bool UnitData::canBuild(int32_t team, int32_t playerNumber) {
    refusalCode = 0;
    refusalMessage.clear();
    IGameState& state = gameState();
    if (state.isUnitBlockedForTeam(type, team)) {
        refuse(kBlockedRefusal, kBlockedMessage);
        return false;
    }
    GameTeam* side = state.getTeam(team);
    if (!side) return true;

    if (maxAllowed > 0.0f) {
        const double players = std::max<double>(1.0, static_cast<double>(side->players.size()));
        const double limit = std::ceil(static_cast<double>(maxAllowed) / players);
        const int32_t count = side->getUnitCount(type, playerNumber);
        if (static_cast<double>(count) >= limit) {
            refuse(kLimitRefusal, kLimitMessage);
            return false;
        }
    }
    const double squad = squadMembers;
    if (groundPopulation > 0 &&
        side->population + groundPopulation * squad > static_cast<double>(side->populationCap)) {
        refuse(kPopulationRefusal, kGroundFullMessage);
        return false;
    }
    if (wallPopulation > 0) {
        const double need = wallPopulation * squad;
        if (side->wallPopulationCap == 0) {
            if (side->population + need > static_cast<double>(side->populationCap)) {
                refuse(kPopulationRefusal, kGroundFullMessage);
                return false;
            }
        } else if (side->wallPopulationCap > 0 &&
                   side->wallPopulation + need > static_cast<double>(side->wallPopulationCap)) {
            refuse(kPopulationRefusal, kWallFullMessage);
            return false;
        }
    }
    return true;
}

GameCurrencyAmount UnitData::getCost(int32_t team, int32_t playerNumber) {
    IGameState& state = gameState();
    if (!state.isInBattle()) return upgradeCost;

    GameCurrencyAmount result;
    if (!canBuild(team, playerNumber) && refusalCode != kPopulationRefusal) return result;
    result = cost;

    GameTeam* side = state.getTeam(team);
    if (side) {
        int64_t n = std::max(0, side->getUnitCount(type, playerNumber));
        if (state.multiplayerMode() == 1 && type == kBannermanType) n = 2 * n + 1;
        if (n > 0) {
            for (const auto& [currency, low] : costIncrement.lowParts()) {
                const int64_t step = costIncrement.getAmount(currency);
                // Saturates rather than wrapping for an absurd count.
                const double total = static_cast<double>(step) * static_cast<double>(n);
                const int64_t add = total >= 9.0e18    ? std::numeric_limits<int64_t>::max()
                                    : total <= -9.0e18 ? std::numeric_limits<int64_t>::min()
                                                       : step * n;
                result.addAmount(currency, add);
            }
        }
        const int32_t techId = type == kFootmanType  ? kFootmanSurchargeTech
                               : type == kArcherType ? kArcherSurchargeTech
                                                     : 0;
        if (techId != 0) {
            ITeamRecord* tech = side->getTech(techId);
            if (tech && tech->isUnlocked()) {
                const double surcharge = std::trunc(static_cast<double>(tech->getStat("costSurcharge")));
                if (std::isfinite(surcharge) && std::fabs(surcharge) < 9.0e18) {
                    result.addAmount("gold", static_cast<int64_t>(surcharge));
                }
            }
        }
    }

    // Summed in double and held to 0...1: a price is at most free, never
    // negative (a negative price would pay the buyer).
    double discount = 0.0;
    if (team == state.localTeam() && !IGameNetwork::instance()->isInMatch()) {
        for (const ActiveMapReward& reward : state.activeMapRewards()) {
            if (reward.kind == kUnitDiscountReward && reward.targetValue == static_cast<float>(type)) {
                discount += reward.amount;
            }
        }
    }
    if (side) {
        ITeamModel* hero = nullptr;
        if (playerNumber >= 1) {
            if (GameTeam::Player* player = side->getPlayer(playerNumber)) hero = player->hero.as<ITeamModel>();
        } else {
            hero = side->hero.as<ITeamModel>();
        }
        if (hero) {
            discount += hero->getStat("unitDiscount");
            if (auto* perType = dynamic_cast<IUnitDiscounts*>(hero)) discount += perType->unitDiscountFor(type);
        }
    }
    if (discount > 0.0) result.applyDiscount(static_cast<float>(std::min(discount, 1.0)));
    return result;
}

std::string UnitData::getDescription() {
    if (effectText.empty()) return {};
    std::string text = fillStatPlaceholders(statStorage, effectText, "[", "]");
    std::map<std::string, float*, StatNameLess> paramStorage;
    for (int32_t i = 0; i < kParamCount; ++i) {
        paramStorage.emplace("param" + intToString(i + 1), &params[i]);
    }
    return fillStatPlaceholders(paramStorage, text, "[", "]");
}

}  // namespace keld
