#include "game/app/state/BattleRewards.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <set>

#include "engine/core/math/Random.h"
#include "framework/levels/GameLevel.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/NewGamePlus.h"
#include "game/app/state/Player.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/MapLandData.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"

namespace keld {

namespace {
namespace battle_rewards {

constexpr int32_t kSteepCurve = 2;
constexpr int32_t kEasy = 0;
constexpr double kEasyTierFactor = 0.65;
constexpr int32_t kRarityCount = 6;

// Weights of rarities 1 to 6; 0 leaves the rarity out of the table.
struct RarityWeights {
    float weight[kRarityCount];
};

// Before New Game+, by the tier's upper bound.
struct TierRow {
    int32_t maxTier;
    RarityWeights weights;
};

constexpr TierRow kFirstCycle[] = {
    {5, {{0.85f, 0.15f, 0, 0, 0, 0}}},
    {10, {{0.75f, 0.2f, 0.05f, 0, 0, 0}}},
    {15, {{0.65f, 0.2f, 0.1f, 0.05f, 0, 0}}},
    {20, {{0.55f, 0.23f, 0.12f, 0.07f, 0.03f, 0}}},
    {std::numeric_limits<int32_t>::max(), {{0.45f, 0.25f, 0.15f, 0.1f, 0.05f, 0}}},
};

// New Game+ cycles 1 to 5; later cycles keep the last row.
constexpr RarityWeights kNewGamePlus[] = {
    {{0.4f, 0.25f, 0.15f, 0.1f, 0.05f, 0.05f}},
    {{0.3f, 0.25f, 0.15f, 0.1f, 0.1f, 0.1f}},
    {{0, 0.25f, 0.25f, 0.2f, 0.15f, 0.15f}},
    {{0, 0, 0.3f, 0.3f, 0.2f, 0.2f}},
    {{0, 0, 0, 0.5f, 0.25f, 0.25f}},
};

const RarityWeights& weightsFor(int32_t tier, int32_t newGamePlusCount) {
    if (newGamePlusCount > 0) {
        const auto last = static_cast<int32_t>(std::size(kNewGamePlus));
        return kNewGamePlus[std::min(newGamePlusCount, last) - 1];
    }
    for (const TierRow& row : kFirstCycle) {
        if (tier <= row.maxTier) return row.weights;
    }
    return kFirstCycle[std::size(kFirstCycle) - 1].weights;
}

int64_t experienceFor(int32_t level, int32_t curve) {
    if (level < 1) return 0;
    const __int128 l = level;
    const __int128 total = (curve == kSteepCurve ? 100 : 50) * l * (l + 1);
    constexpr __int128 kTop = std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::min(total, kTop));
}

// The race an armour piece is made for: one of the races the player's heroes
// are, or (without heroes) one of the three good ones, from the local stream.
int32_t drawArmourRace() {
    std::set<int32_t> races;
    for (const HeroData* hero : gameGlobals().heroList) {
        if (hero) races.insert(hero->type);
    }
    if (races.empty()) return localRandomInt(0, 2);
    auto it = races.begin();
    std::advance(it, localRandomInt(0, static_cast<int32_t>(races.size()) - 1));
    return *it;
}

}  // namespace battle_rewards
}  // namespace

int64_t getExperienceForLevel(int32_t level, int32_t curve) {
    if (level < 1) return 0;
    std::map<int32_t, int64_t>& memo = gameGlobals().experienceTable[curve];
    auto it = memo.find(level);
    if (it != memo.end()) return it->second;
    const int64_t experience = battle_rewards::experienceFor(level, curve);
    memo.emplace(level, experience);
    return experience;
}

int32_t getLandBattleCrystalReward() {
    const GameGlobals& g = gameGlobals();
    if (g.isSideBattle) return 1;
    const MapLandData* land = g.currentMapLand;
    const int32_t base = land && land->landKind == MapLandData::kOutpost ? 1 : 3;
    return std::max(0, base - static_cast<int32_t>(g.mercenariesHired));
}

int32_t battleRewardTier(int32_t rewardItemLevel, int32_t levelId, bool endless, int32_t difficulty) {
    int32_t tier = rewardItemLevel != 0 ? rewardItemLevel : levelId + 1;
    const bool eased = !endless && levelId != Level::kCoop && levelId != Level::kVersus && levelId != Level::kArena &&
                       difficulty == battle_rewards::kEasy;
    if (eased) tier = static_cast<int32_t>(tier * battle_rewards::kEasyTierFactor);
    return tier;
}

void fillRewardRarityTable(int32_t tier, int32_t newGamePlusCount) {
    removeRandomTable(kRewardRarityTable);
    const battle_rewards::RarityWeights& row = battle_rewards::weightsFor(tier, newGamePlusCount);
    for (int32_t i = 0; i < battle_rewards::kRarityCount; ++i) {
        if (row.weight[i] > 0.0f) setRandomWeight(kRewardRarityTable, i + 1, row.weight[i]);
    }
}

int32_t drawRewardRarity(int32_t tier, int32_t newGamePlusCount) {
    fillRewardRarityTable(tier, newGamePlusCount);
    return std::max(1, pickWeightedRandom(kRewardRarityTable));
}

Equipment* generateBattleRewardEquipment() {
    const auto* level = dynamic_cast<const Level*>(GameLevel::currentLevel());
    if (!level) return nullptr;
    GameGlobals& g = gameGlobals();
    const int32_t location = localRandomInt(Equipment::kRightHand, Equipment::kRune);
    auto* item = new Equipment();
    // Left to itself the item would pick a shield's race from the
    // synchronised stream; a reward never moves the lockstep.
    if (location == Equipment::kArmour) item->raceType = battle_rewards::drawArmourRace();
    if (location == Equipment::kLeftHand) item->raceType = localRandomInt(0, 2);
    const int32_t tier = battleRewardTier(level->rewardItemLevel, level->type, level->isEndless, difficultyInForce());
    const int32_t rarity = drawRewardRarity(tier, newGamePlusCountInForce());
    item->generate(rarity, location);
    if (Player* player = g.currentPlayer.as<Player>()) {
        player->addEquipmentToInventory(item);
    } else {
        g.inventory.push_back(item);
    }
    ++g.numEquipmentForged;
    return item;
}

int32_t getCraftCrystalCost(int32_t location, int32_t variant) {
    if (location == Equipment::kRightHand && variant != -1) return 5;
    return location == Equipment::kRune ? 2 : 3;
}

int32_t getNewHeroCrystalCost() { return 10; }

}  // namespace keld
