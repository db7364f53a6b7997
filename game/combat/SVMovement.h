#pragma once
// The combatant's movement: the fighter's movement made for one combatant.
// The combatant's own steering (units' movement) fills it later; for now it
// moves as the fighter's does.

#include "framework/movement/Game3DMovement.h"

namespace keld {

class SVModel;

class SVMovement : public Game3DMovement {
public:
    explicit SVMovement(SVModel* model);
    ~SVMovement() override;
};

}  // namespace keld
