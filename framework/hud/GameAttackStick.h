#pragma once
// The battle's attack stick: an on-screen stick that publishes its state on
// the application dispatcher every frame for the world to read:
//   "attacked"         1 while held (announced every frame), else 0
//   "attackX/Y"        the deflection while held
//   "autoAimAttacked"  in auto-aim mode, 1 while held instead; the
//                      deflection is then not published
//   "attackFinger"     the finger holding it, -1 when none
// It also carries the look boost of the HUD that places it: the look
// sensitivity of the world doubled while the stick is held.
//
// Game thread only.

#include <cstdint>

#include "engine/core/object/Reference.h"
#include "engine/ui/input/AnalogStick.h"

namespace keld {

class Event;

class GameAttackStick : public AnalogStick {
public:
    static constexpr float kLookBoost = 2.0f;

    GameAttackStick();
    ~GameAttackStick() override;

    // --- Overrides and operations, in slot order ------------------------------------------
    // The stick's own handling, then the finger of a touch record.
    bool dispatchInput(InputEvent& event) override;
    virtual void setAutoAim(bool on);
    // Every frame (global event 22).
    virtual void publish(Event* event);

    // The look boost, once a frame after the HUD's update: while the stick is
    // held and no pad 0 is connected, *lookSensitivity of `world` is
    // multiplied by kLookBoost once; on release, with a pad, or when the
    // world changed, the boosted world (when it still lives) gets its value
    // back. `lookSensitivity` must live as long as `world`; both may be null.
    void updateLookBoost(ReferenceObject* world, float* lookSensitivity);
    bool isLookBoostApplied() const { return lookBoostApplied; }

    // --- Fields -------------------------------------------------------------------------------
    bool autoAim = false;

private:
    void endLookBoost();

    bool lookBoostApplied = false;
    // The world the boost was applied to, and its sensitivity; read only
    // while the reference holds.
    Reference boostedWorld_;
    float* boostedSensitivity_ = nullptr;

protected:
    // The finger goes with any end of the hold, a broadcast release too.
    void onTrackingStopped() override;
};

}  // namespace keld
