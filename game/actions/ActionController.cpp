#include "game/actions/ActionController.h"

#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Vector.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/Log.h"
#include "engine/network/Lockstep.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamServices.h"
#include "framework/weapons/Usable.h"
#include "game/combat/SVModel.h"
#include "game/services/IBattleHud.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"

namespace keld {

int32_t ActionController::autoBuyChangedUnitId = -1;

ActionController::ActionController() {
    className_ = "ActionController";
    chatNotificationKind = kChatNotification;
    if (auto* matched = dynamic_cast<Lockstep*>(&lockstep())) matched->chatSoundName = kChatSound;
}

ActionController::~ActionController() {
    auto* matched = dynamic_cast<Lockstep*>(&lockstep());
    if (matched && matched->chatSoundName == kChatSound) matched->chatSoundName.clear();
}

bool ActionController::doAction(const LockstepAction& a) {
    if (Game3DActionController::doAction(a)) return true;
    if (a.actionId < kBuildUnitFlagged || a.actionId > kBuildUnit) return false;
    if (Game3DEnvironment* world = battleWorld()) followBattle(world);
    switch (a.actionId) {
        case kRun:
        case kBlock:
        case kRoll:
        case kHeavyAttack:
        case kToggleWeapon:
            return doHeroAction(a);
        default:
            return doTeamAction(a);
    }
}

bool ActionController::actsForItself(const LockstepAction& a) {
    if (a.intParam == int32_t(a.playerNumber)) return true;
    if (firstRefusal(a.actionId, kRefusedOtherSide)) {
        logMessage("Action %d of player %d refused: it acts for player %d", a.actionId, a.playerNumber, a.intParam);
    }
    return false;
}

GameTeam* ActionController::playersSide(const LockstepAction& a, int32_t team) {
    GameTeam* side = gameState().getTeam(team);
    if (side && side->getPlayer(a.intParam)) return side;
    if (firstRefusal(a.actionId, kRefusedOtherSide)) {
        logMessage("Action %d of player %d refused: team %d is not the player's", a.actionId, a.playerNumber, team);
    }
    return nullptr;
}

bool ActionController::doHeroAction(const LockstepAction& a) {
    auto* hero = dynamic_cast<SVModel*>(battleState().findHeroOfPlayer(a.intParam));
    if (!hero || hero->isReleased() || hero->dead != 0) return false;
    if (!actsForItself(a)) return true;
    if (a.actionId == kRoll && !checkValues(a, 0, 2)) return true;
    Game3DEnvironment* world = battleWorld();
    const bool controlled = world && world->controlledCharacter() == hero;
    const int32_t player = a.intParam;
    const bool on = a.params[0] > 0.0f;

    switch (a.actionId) {
        case kRun:
            if (on) {
                lockstepLog("player %d action: start run", player);
                hero->startRun(true);
                if (controlled && !hero->running && hero->stamina() <= 0.0f) {
                    showNotification("Wait for your stamina to recharge!", kWaitNotificationKind,
                                     kWaitNotificationSeconds);
                }
            } else {
                lockstepLog("player %d action: end run", player);
                hero->stopRun(true);
            }
            break;
        case kBlock:
            if (on) {
                lockstepLog("player %d action: start block", player);
                hero->raiseShield(true);
                if (controlled && hero->blocking == 0 && hero->blockTime <= hero->blockUseTimeStat) {
                    showNotification("Wait for your block meter to recharge!", kWaitNotificationKind,
                                     kWaitNotificationSeconds);
                }
            } else {
                lockstepLog("player %d action: end block", player);
                hero->lowerShield(true);
            }
            break;
        case kRoll: {
            lockstepLog("player %d action: roll", player);
            Vector3 direction{a.params[0], 0.0f, -a.params[1]};
            // No direction: along the hero's own heading.
            if (direction.x == 0.0f && direction.z == 0.0f) direction = Vector3{0.0f, 0.0f, 1.0f};
            rotateAboutY(direction, -hero->rotationY);
            hero->dash(direction.x, direction.y, direction.z, hero->rollDistanceStat, kRollRecoverySeconds);
            break;
        }
        case kHeavyAttack:
            lockstepLog("player %d action: heavy attack", player);
            hero->attackWithSecondary();
            break;
        default:
            lockstepLog("player %d action: toggle weapon", player);
            hero->toggleWeapon();
            break;
    }
    return true;
}

bool ActionController::doTeamAction(const LockstepAction& a) {
    if (!battleWorld()) return false;
    const bool builds = a.actionId == kBuildUnitFlagged || a.actionId == kBuildUnit;
    // The battle's HUD, whose quick-build row the flagged build changes.
    if (builds && !pauseWindowHost()) return false;
    if (!actsForItself(a) || !checkValues(a, 0, 2)) return true;
    const int32_t team = countToInt(a.params[0]);
    const int32_t type = countToInt(a.params[1]);
    GameTeam* side = playersSide(a, team);
    if (!side) return true;
    const int32_t player = a.intParam;
    const double teamValue = a.params[0], typeValue = a.params[1];

    switch (a.actionId) {
        case kResearchTech:
            lockstepLog("player %d action: research tech %.0f for team %.0f", player, typeValue, teamValue);
            if (side->startResearch(type, player)) battleHud().refreshOpenPanes(kResearchPanes, -1);
            break;
        case kAutoBuyUnit:
            lockstepLog("player %d action: auto buy unit %.0f for team %.0f", player, typeValue, teamValue);
            if (gameState().toggleAutoBuy(team, type, player)) {
                autoBuyChangedUnitId = type;
                // The local team's HUD shows the notice of the unit switched.
                battleHud().refreshOpenPanes(kBuildPanes, team == gameState().localTeam() ? type : -1);
            }
            break;
        case kCancelTech:
            lockstepLog("player %d action: cancel tech %.0f for team %.0f", player, typeValue, teamValue);
            if (side->cancelResearch(type, player)) battleHud().refreshOpenPanes(kResearchPanes, -1);
            break;
        default: {
            lockstepLog("player %d action: build unit %.0f for team %.0f", player, typeValue, teamValue);
            const bool flagged = a.actionId == kBuildUnitFlagged;
            if (flagged) battleHud().setQuickBuildToFront(true);
            const bool built = teamGame().buildUnit(team, type, player, 0);
            if (flagged) battleHud().setQuickBuildToFront(false);
            if (built) battleHud().refreshOpenPanes(kBuildPanes, -1);
            break;
        }
    }
    return true;
}

}  // namespace keld
