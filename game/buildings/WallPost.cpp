#include "game/buildings/WallPost.h"

#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "game/buildings/Building.h"
#include "game/data/SVData.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

constexpr int32_t kWallPostAI = 15;
constexpr float kWallProtectionPerLevel = 5.0f;

}  // namespace

bool postOnNextWall(SVModel& fighter, TypedReference<Game3DModel>& post, float& heightOffset) {
    GameTeam* side = gameState().getTeam(fighter.team);
    auto* wall = side ? dynamic_cast<Building*>(side->nextWall()) : nullptr;
    if (!wall) return false;
    post.reset(wall);
    if (fighter.ais.empty()) fighter.addAI(kWallPostAI, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    fighter.pushesCrowd = 0;
    fighter.pushableByAllies = 0;
    fighter.setOccupySpace(0);
    fighter.wallUnitPriority = 1;
    const Vector3 spot = wall->getWallStandPoint();
    fighter.setPosition(spot.x, spot.y, spot.z);
    heightOffset = spot.y - wall->y;
    fighter.setStat("speedStat", 0.0f);
    if (fighter.movement) fighter.movement->setNavMesh(nullptr);
    if (SVData* record = wall->contentRecord.get()) {
        fighter.replaceStatModification("wallProtection", "armorStat", false, -1,
                                        kWallProtectionPerLevel * float(record->level), 0.0f);
    }
    return true;
}

}  // namespace keld
