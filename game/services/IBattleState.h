#pragma once
// What the game's combatants and projectiles ask of the running battle: the
// once-a-second tick, the players' heroes, the fly-by sound budget, the
// castles' wall lines and the count of dead enemies. Whether a battle runs at all is the game state's
// isInBattle. The battle world installs its own; until then the default
// answers with nothing (no tick, no hero, no budget, no castle, team 0).

#include <cstdint>
#include <vector>

namespace keld {

class Game3DModel;

class IBattleState {
public:
    virtual ~IBattleState() = default;

    // The frame's index within the current second of game time: 0 on one
    // frame each second. -1 without a battle, so nothing counts as the tick.
    virtual int32_t secondTick() { return -1; }
    // The battle's hero whose player number is the argument, or null; not
    // owned, and not to be kept past the frame.
    virtual Game3DModel* findHeroOfPlayer(int32_t player) { return nullptr; }
    // What is left of the projectiles' fly-by sound budget (a sound plays
    // only while it is above 0; the battle refills it by the frame step).
    virtual float flyByBudget() { return 0.0f; }
    // Lowers the budget after a fly-by sound played.
    virtual void spendFlyByBudget(float amount) {}
    // A castle is registered for exactly that team number.
    virtual bool hasTeamCastle(int32_t team) { return false; }
    // The team whose castle wall line (its gate marker moved out by the
    // margin) the living model stands at or behind, or 0; `team` is the
    // model's current behind-wall team, whose line lies 90 further out for
    // models of other teams.
    virtual int32_t getBehindWallTeam(Game3DModel* model, int32_t team, float margin) { return 0; }
    // The same for a bare ground point, without the dead test or the 90.
    virtual int32_t getBehindWallTeamAt(float x, float y, float z, float margin) { return 0; }
    // The count of dead combatants not of this device's team: presentation
    // of this device only, never read in a turn.
    virtual void addDeadEnemy() {}
    virtual int32_t deadEnemyCount() { return 0; }
    // The navigation changes the battle queued (gates opened, walls gone):
    // the zones to unblock by index and the zone layers to unblock, appended
    // to the lists; taking them empties both queues. The projectiles apply
    // them before their wall test.
    virtual void takePendingZoneChanges(std::vector<int32_t>& zones, std::vector<int32_t>& layers) {}
    // The player's hero (by its hero id) was killed in the running battle.
    virtual bool isHeroFallen(int32_t heroId) { return false; }
};

// The installed battle state, or the do-nothing default.
IBattleState& battleState();
// The caller keeps ownership; null restores the default.
void setBattleState(IBattleState* state);

}  // namespace keld
