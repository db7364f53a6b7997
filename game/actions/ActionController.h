#pragma once
// The game's action controller (class "ActionController"): the battle's
// controller with the game's own actions 200 to 209 (building, the hero's
// run, block, roll, heavy attack and weapon toggle, research and automatic
// buying) and the chat shown as the game shows it (kind 108, the
// achievement sound while the controller lives). Every executed action
// writes one "player %d action: ..." trace line.
//
// Actions come from peers: an action acts only for its own player (its int
// parameter is the record's player), a team action only on a team that
// player belongs to, and a roll direction, team or type must be finite and
// within ±1e6; otherwise nothing changes, the action counts as handled and
// one line is logged per id and battle. Game thread only.

#include <cstdint>
#include <string>

#include "framework/battle/Game3DActionController.h"

namespace keld {

class GameTeam;
class SVModel;

class ActionController : public Game3DActionController {
public:
    static constexpr int kBuildUnitFlagged = 200;
    static constexpr int kRun = 201;
    static constexpr int kBlock = 202;
    static constexpr int kRoll = 203;
    static constexpr int kHeavyAttack = 204;
    static constexpr int kToggleWeapon = 205;
    static constexpr int kResearchTech = 206;
    static constexpr int kAutoBuyUnit = 207;
    static constexpr int kCancelTech = 208;
    static constexpr int kBuildUnit = 209;

    static constexpr int kChatNotification = 108;
    static constexpr const char* kChatSound = "achievement_complete.wav";
    static constexpr int kWaitNotificationKind = 101;
    static constexpr float kWaitNotificationSeconds = 2.0f;
    static constexpr float kRollRecoverySeconds = 0.05f;
    // The panes refreshed.
    static constexpr int32_t kBuildPanes = 1;
    static constexpr int32_t kResearchPanes = 5;

    // The unit type of the last automatic buying switched on any team, -1
    // before the first: game-wide, as the build panes read it.
    static int32_t autoBuyChangedUnitId;

    // Sets the installed lockstep's chat sound.
    ActionController();
    // Clears the chat sound when the installed lockstep still has ours.
    ~ActionController() override;

    // 100 to 115 and the leave go to the battle's controller; 200 to 209 are
    // the game's. False for other ids and when a precondition is missing
    // (the battle world, the battle's HUD, the player's living hero).
    bool doAction(const LockstepAction& action) override;

private:
    bool doHeroAction(const LockstepAction& action);
    bool doTeamAction(const LockstepAction& action);
    // The side `team` names when the player is on it; else null, the refusal
    // logged once per id and battle.
    GameTeam* playersSide(const LockstepAction& action, int32_t team);
    // The action is its own player's; else the refusal is logged once.
    bool actsForItself(const LockstepAction& action);
};

}  // namespace keld
