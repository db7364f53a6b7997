#pragma once
// The combatant's movement: the fighter's movement made for one combatant.
// The combatant's own steering (units' movement) fills it later; for now it
// moves as the fighter's does, with the combatant's targets-anything switch.

#include "framework/movement/Game3DMovement.h"

namespace keld {

class SVModel;

class SVMovement : public Game3DMovement {
public:
    explicit SVMovement(SVModel* model);
    ~SVMovement() override;

    // Set while the combatant's target type lets it attack anything
    // (SVModel::targetsAnything, given by applyTargetType).
    uint8_t targetsAnything = 0;
    void setTargetsAnything(bool on) { targetsAnything = on ? 1 : 0; }

    // A combatant that targets anything takes every live candidate; the
    // others go through the combatant's own candidate rules, which take
    // every candidate until the units' steering brings them.
    bool acceptsCandidate(Game3DModel* candidate) override;
};

}  // namespace keld
