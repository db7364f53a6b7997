#pragma once
// What the battle's action controller asks of the 2D layer that shows the
// pause window: the HUD implements it, and the controller finds it on the
// application's 2D scene layer without knowing the HUD's class.

#include <cstdint>

namespace keld {

class PauseWindowHost {
public:
    virtual ~PauseWindowHost() = default;

    // Action 112 executed: the pause window opens on this device.
    virtual void openPauseWindow(int32_t playerNumber) = 0;
    // Action 113 executed: the pause window closes on this device.
    virtual void closePauseWindow(int32_t playerNumber) = 0;
};

}  // namespace keld
