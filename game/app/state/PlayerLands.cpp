// The map-land queries of the world map and the daily land update, and the
// unlock test of the build cards.
#include <cstdint>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/app/state/Player.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"

namespace keld {
namespace {
namespace player_lands {

// The registered lands 6000-6034 in id order, hidden ones left out.
template <class Visit>
void forEachShownLand(Visit&& visit) {
    for (int32_t id = GameGlobals::kFirstMapLandId; id <= GameGlobals::kLastMapLandId; ++id) {
        auto* land = dynamic_cast<MapLandData*>(getDataById(id));
        if (land && !land->isHidden) visit(*land);
    }
}

bool isHeldOutpost(const MapLandData& land) { return land.landKind == MapLandData::kOutpost && land.isHeld(); }

MapLandData* pickHeldOutpost(int32_t minimumUnderAttack, bool requireAttack) {
    std::vector<MapLandData*> found;
    forEachShownLand([&](MapLandData& land) {
        if (isHeldOutpost(land) && (!requireAttack || land.underAttack >= minimumUnderAttack)) found.push_back(&land);
    });
    if (found.empty()) return nullptr;
    return found[static_cast<size_t>(localRandomInt(0, static_cast<int32_t>(found.size()) - 1))];
}

}  // namespace player_lands
}  // namespace

int32_t Player::countHeldOutposts() {
    int32_t count = 0;
    player_lands::forEachShownLand([&](MapLandData& land) { count += player_lands::isHeldOutpost(land) ? 1 : 0; });
    return count;
}

int32_t Player::countOutposts() {
    int32_t count = 0;
    player_lands::forEachShownLand([&](MapLandData& land) { count += land.landKind == MapLandData::kOutpost ? 1 : 0; });
    return count;
}

float Player::getConquestRatio() {
    int32_t keeps = 0;
    int32_t heldKeeps = 0;
    for (int32_t id = GameGlobals::kFirstMapLandId; id <= GameGlobals::kLastMapLandId; ++id) {
        const auto* land = dynamic_cast<MapLandData*>(getDataById(id));
        if (!land || land->landKind != MapLandData::kEnemyKeep) continue;
        ++keeps;
        heldKeeps += land->isHeld() ? 1 : 0;
    }
    const int32_t divisor = countOutposts() + keeps;
    if (divisor == 0) return 0.0f;
    return static_cast<float>(countHeldOutposts() + heldKeeps) / static_cast<float>(divisor);
}

int32_t Player::countLandsUnderAttack(bool includeMainCastle) {
    const Level* mission = getCurrentMissionLevel();
    const bool castleCounts = includeMainCastle && !(mission && mission->isEndless);
    int32_t count = 0;
    player_lands::forEachShownLand([&](MapLandData& land) {
        if (land.underAttack < 0) return;
        if (player_lands::isHeldOutpost(land) || (castleCounts && land.landKind == MapLandData::kCastle)) ++count;
    });
    return count;
}

MapLandData* Player::getRandomHeldOutpost() { return player_lands::pickHeldOutpost(0, false); }

MapLandData* Player::getRandomAttackedOutpost(int32_t minimumUnderAttack) {
    return player_lands::pickHeldOutpost(minimumUnderAttack, true);
}

bool Player::isDataUnlocked(int32_t id) {
    if (gameGlobals().testNameMode) return true;
    const SVData* record = getDataById(id);
    return record && record->unlocked != 0;
}

}  // namespace keld
