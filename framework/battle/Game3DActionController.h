#pragma once
// The battle's action controller: executes the character actions 100 to 115
// on the player characters of the battle world, and keeps every device's
// fighters in step with the unit-state record (kind 500). The game's own
// controller derives from it and passes the actions it does not know here.
//
// Actions come from peers, so each is checked before it acts: a character
// action acts only on a character of the world's table whose "playerNumber"
// is the action's player, pause and resume only for the action's own
// player; weapon ids convert by saturating; move, look, dash, point and pose
// values must be finite and within ±1e6, or the action changes nothing
// (logged once per id and battle) and still counts as handled. A unit-state
// record is applied only to a fighter its sender owns or, unowned or
// orphaned, is responsible for. Game thread only.

#include <bitset>
#include <cstdint>
#include <set>

#include "framework/app/GameActionController.h"

namespace keld {

class Game3DEnvironment;
class Game3DModel;
class PauseWindowHost;

class Game3DActionController : public GameActionController {
public:
    // The unit-state record's kind: the sender's executed turn, then one
    // state record per fighter it is responsible for, ascending unit numbers.
    static constexpr int kUnitStateMessage = 500;
    static constexpr int kMove = 100;
    static constexpr int kMoveAndLook = 101;
    static constexpr int kSubclassMoveLast = 104;
    static constexpr int kUseWeapon = 105;
    static constexpr int kReloadWeapon = 106;
    static constexpr int kUpgradeSkill = 107;
    static constexpr int kSelectWeapon = 108;
    static constexpr int kDeselectWeapon = 109;
    static constexpr int kQuickTurn = 110;
    static constexpr int kDash = 111;
    static constexpr int kPause = 112;
    static constexpr int kResume = 113;
    static constexpr int kAbilityAtPoint = 114;
    static constexpr int kReplayAimedAttack = 115;
    // Moves, looks, dashes, points and poses beyond this are refused.
    static constexpr float kLargestActionValue = 1e6f;
    static constexpr float kDashSeconds = 0.1f;

    Game3DActionController();
    ~Game3DActionController() override;

    // Kind 500: the unit states this device sends.
    void writeMessage(int kind) override;
    // Kind 500: the sender's unit states, from the local executed turn on.
    void readMessage(int sender, int kind, const uint8_t* bytes, int32_t length) override;
    // True when the battle world takes the action (whether or not a
    // character matched); false outside the battle or for other ids.
    bool doAction(const LockstepAction& action) override;

    // --- Hooks of the pause actions -------------------------------------------------
    // Pauses the game for the player, once per player until resumed: the
    // first pause opens the pause window of the 2D scene layer when that is
    // a PauseWindowHost, else holds the global pause itself.
    virtual void openPauseWindow(int32_t playerNumber);
    // Resumes the player's pause, when it holds one; the host's window
    // closes once no player pauses.
    virtual void closePauseWindow(int32_t playerNumber);

    // Whether the player may send the fighter's unit state: its owner, or
    // for an unowned or orphaned fighter the responsible player.
    static bool sendsUnitState(const Game3DModel& fighter, int32_t playerNumber);
    // Actions 100 to 115 refused for their values in this battle (bit id - 100).
    uint32_t refusedActionsLogged() const;

protected:
    // Why an action was refused; each is logged once per id and battle.
    static constexpr int32_t kRefusedValues = 0;
    static constexpr int32_t kRefusedOtherSide = 1;

    // The battle's world while the application is in the battle state, else null.
    static Game3DEnvironment* battleWorld();
    // The 2D scene layer while the application is in the battle state, when
    // it shows the pause window (the HUD); else null.
    static PauseWindowHost* pauseWindowHost();
    // Finite and within ±kLargestActionValue.
    static bool actionValueUsable(float value);

    // Whether params[first .. first + count) are usable; logs the refusal
    // once per id and battle when not.
    bool checkValues(const LockstepAction& action, int first, int count);
    // True the first time in this battle the id is refused for the reason:
    // the caller logs it then (every time for an id past 255).
    bool firstRefusal(int32_t actionId, int32_t reason);
    // A new battle world logs refusals again and resumes every pause.
    void followBattle(const Game3DEnvironment* world);

private:
    // The move, look, dash, point and pose values of 100 to 115.
    bool checkCharacterValues(const LockstepAction& action);

    // The ids whose refusals are kept (the lockstep's action ids are below it).
    static constexpr int32_t kRefusalIds = 256;

    int32_t battleId_ = -1;
    // Bit reason * kRefusalIds + id: logged in this battle. Fixed, so a
    // refusal never touches the heap.
    std::bitset<2 * kRefusalIds> refusals_;
    std::set<int32_t> pausingPlayers_;
};

}  // namespace keld
