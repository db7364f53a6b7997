#pragma once
// One unit AI behaviour a combatant carries in its AI list: a type, five
// parameters, a state in the object's tag (0 waiting) and two timers (-1:
// not drawn yet). The behaviours of each type come later; for now a step
// does nothing.

#include <cstdint>

#include "engine/core/object/Object.h"

namespace keld {

class SVModel;

class UnitAI : public Object {
public:
    static constexpr int32_t kParamCount = 5;

    UnitAI(int32_t type, float p1, float p2, float p3, float p4, float p5);
    ~UnitAI() override;

    // 0 to 21; any other type does nothing.
    int32_t type = 0;
    float params[kParamCount] = {};
    // Seconds left in the current phase.
    float timer = -1.0f;
    float timer2 = -1.0f;

    // One step for the owner.
    virtual void update(SVModel* owner);
    // Called before the owner destroys it.
    virtual void onRemove(SVModel* owner);
};

}  // namespace keld
