#pragma once
// The battle's move stick: an on-screen stick that publishes its state on
// the application dispatcher every frame for the world to read:
//   "moved"       1 while held and deflected (announced every frame), else 0
//   "moveX/Y"     the deflection, kept while "moved" is 0
//   "moveFinger"  the finger holding it, -1 when none
// A double tap raises kDoubleTap (the quick turn) on the same dispatcher.
//
// Game thread only.

#include <cstdint>

#include "engine/ui/input/AnalogStick.h"

namespace keld {

class Event;

class GameMoveStick : public AnalogStick {
public:
    static constexpr int32_t kDoubleTap = 92800;

    GameMoveStick();
    ~GameMoveStick() override;

    // --- Overrides, in slot order ---------------------------------------------------------
    // The stick's own handling, then the finger of a touch record.
    bool dispatchInput(InputEvent& event) override;
    void press(InputEvent* event, bool viaAction) override;
    bool release(InputEvent* event, bool viaAction, bool forceClick) override;

    // Every frame (global event 22).
    virtual void publish(Event* event);

protected:
    // The finger goes with any end of the hold, a broadcast release too.
    void onTrackingStopped() override;
};

}  // namespace keld
