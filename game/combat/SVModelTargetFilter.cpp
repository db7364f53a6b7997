// The collection a combatant picks its targets from: the fighter's
// attackable enemies narrowed by walls and target types. Every step is a
// not-equal filter on a named int property, so the result is a shared live
// sub-collection that follows its members ("behindWall", "targetType").
#include <algorithm>

#include "engine/data/DataCollection.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/services/IGameState.h"

namespace keld {

namespace svtargetfilter {

// Target types a set of allowed ones can leave out.
constexpr int32_t kLastFilteredTargetType = 7;
constexpr int32_t kWallTargetType = 3;
constexpr int32_t kGateTargetType = 4;

}  // namespace svtargetfilter

int32_t SVModel::opposingTeam() const {
    const int32_t local = gameState().localTeam();
    if (team != local) return local;
    IBattleWorld* world = currentBattleWorld();
    if (!world) return 0;
    // The battle teams ascend: the first that is not the local one.
    for (int32_t t : world->battleTeams()) {
        if (t != local) return t;
    }
    return 0;
}

DataCollection* SVModel::getTargetCandidates() {
    DataCollection* c = Game3DModel::getTargetCandidates();
    if (!c) return nullptr;
    if (!ignoresWalls) {
        // 0 is "behind no wall": with no opposing team nothing is left out.
        const int32_t opposing = opposingTeam();
        if (opposing != 0) c = c->filterByInt("behindWall", opposing, DataCollection::NotEqual);
    }
    if (!extraTargetTypes.empty()) {
        for (int32_t t = 0; t <= svtargetfilter::kLastFilteredTargetType; ++t) {
            if (std::find(extraTargetTypes.begin(), extraTargetTypes.end(), t) == extraTargetTypes.end())
                c = c->filterByInt("targetType", t, DataCollection::NotEqual);
        }
        return c;
    }
    // A fighter that shoots first keeps walls and gates; a melee one (or
    // one without weapons) leaves them.
    if (!weapons.empty() && weapons.front() && !weapons.front()->coneStrike) return c;
    c = c->filterByInt("targetType", svtargetfilter::kWallTargetType, DataCollection::NotEqual);
    return c->filterByInt("targetType", svtargetfilter::kGateTargetType, DataCollection::NotEqual);
}

}  // namespace keld
