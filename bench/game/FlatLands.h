#pragma once
// The map lands as packed rows for the campaign benchmarks' flat loops, and
// the reads and writes of one land's day on them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/world/MapLandData.h"

namespace keld::bench {

struct FlatLand {
    int32_t id;
    int32_t kind;
    bool hidden;
    int32_t daysHeld;
    int32_t underAttack;
    int32_t missionType;
    int32_t seed;
    int32_t treasures;
    int32_t pending;
    int32_t rewardType;  // -1 none
    float amount;
    float param;
};

// The 35 lands' kinds, hidden flags and first rewards.
inline std::vector<FlatLand> makeFlatLands() {
    std::vector<FlatLand> lands;
    for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
        MapLandData record(id);
        const MapReward* reward = record.rewards.empty() ? nullptr : record.rewards.front();
        lands.push_back({id, record.landKind, record.isHidden, 0, -1, -1, -1, 0, 0, reward ? reward->rewardType : -1,
                         reward ? reward->amount : 0.0f, reward ? reward->param : 0.0f});
    }
    deleteDeferredObjects();
    return lands;
}

// A run's start: the outposts held a day, no attacks, nothing pending.
inline void resetFlatLands(std::vector<FlatLand>& lands) {
    for (FlatLand& l : lands) {
        l.daysHeld = l.kind == 2 ? 1 : 0;
        l.underAttack = -1;
        l.missionType = -1;
        l.pending = 0;
    }
}

// One land's day: its counters, a new seed and mission where none waits
// (`heldDraw(land)` for a held one), its treasure and the reward in force.
template <class HeldDraw>
void flatLandDay(FlatLand& l, int32_t& found, std::vector<const FlatLand*>& active, HeldDraw&& heldDraw) {
    if (l.hidden) {
        l.underAttack = -1;
        return;
    }
    if (l.daysHeld >= 1) ++l.daysHeld;
    if (l.underAttack >= 0) --l.underAttack;
    if (l.id != MapLandData::kCastleLand && l.missionType == -1) {
        l.seed = localRandomInt(0, 2147483647);
        if (l.daysHeld != 0) {
            heldDraw(l);
        } else {
            l.missionType = localRandomChance(0.5f) ? 1 : 3;
        }
    }
    l.treasures = 0;
    if (l.kind == 2 && l.underAttack < 0 && l.daysHeld >= 1 && found <= 2 && localRandomChance(0.05f)) l.treasures = 1;
    found += l.treasures;
    if (l.rewardType < 0) return;
    active.erase(std::remove(active.begin(), active.end(), &l), active.end());
    if (l.daysHeld < 1) return;
    active.push_back(&l);
    const int32_t every = static_cast<int32_t>(l.param);
    if (l.rewardType == 0 && l.daysHeld >= 2 && every > 0 && (l.daysHeld - 1) % every == 0)
        l.pending = static_cast<int32_t>(static_cast<float>(l.pending) + l.amount);
}

}  // namespace keld::bench
