#pragma once
// The combatant's movement: the fighter's movement with the combatant's own
// per-frame update. The update runs the fighter's steps (waypoints, lean,
// keep range, targeting, re-planning, walking) with the game's rules for
// which enemies a combatant may take: wall owners leave buildings and two
// kinds alone, the gate breaker skips gates of a team at its limit, and a
// magic or plain weapon prefers what it can hurt. Draws (synchronised only):
// one per waypoint change, one per rule-10 pass with listed candidates.

#include <cstdint>
#include <vector>

#include "engine/navigation/NavGrid.h"
#include "framework/fighters/CastMemo.h"
#include "framework/movement/Game3DMovement.h"

namespace keld {

class SVModel;

class SVMovement : public Game3DMovement {
public:
    explicit SVMovement(SVModel* model);
    ~SVMovement() override;

    // The engine's switch: a movement on a grid skips re-planning toward its
    // target model while neither end's cell has changed. Off by default.
    static bool replanOnCellChangeOnly;

    // Set while the combatant's target type lets it attack anything
    // (SVModel::targetsAnything, given by applyTargetType).
    uint8_t targetsAnything = 0;
    void setTargetsAnything(bool on) { targetsAnything = on ? 1 : 0; }

    // The combatant's own update: the fighter's steps with the combatant's
    // targeting rules.
    void update() override;

    // Hook ahead of the combatant's rules; takes every candidate.
    bool acceptsCandidate(Game3DModel* candidate) override;

private:
    // Outcomes of the targeting pass.
    enum class Pass { Skipped, Kept, Changed };
    Pass runTargetingPass(SVModel* self);
    bool passesCombatantRules(SVModel* self, Game3DModel* candidate) const;
    void replanTowardTarget(Game3DModel* followed);
    // False when the update ends in it.
    bool followPath(Game3DModel* self);
    void resetTurnMarks();
    void rememberPosition();

    // The moved object as a combatant, cast again only when it changes.
    SVModel* ownCombatant();
    Object3D* combatantCastFor_ = nullptr;
    SVModel* ownCombatant_ = nullptr;
    // The candidates as combatants, cast once a kind of candidate.
    mutable CastMemo<SVModel> candidateCast_;
    // The cells of the two ends at the last planning (grid switch).
    NavCell ownCellAtPlan_{-1.0f, -1.0f};
    NavCell followedCellAtPlan_{-1.0f, -1.0f};
};

}  // namespace keld
