#pragma once
// The HUD of a third-person battle: the battle HUD with the attack stick in
// the bottom-right corner (auto-aim, full travel, always shown) and a pause
// button in place of the radar. While the attack stick is held and no pad
// drives the game, the look sensitivity of the current third-person world
// is doubled; the stick remembers which world it boosted and gives exactly
// that one its value back.
//
// Game thread only.

#include <cstdint>

#include "framework/controls/Game3DControls.h"

namespace keld {

class TPSControls : public Game3DControls {
public:
    // Clears showRadar: a pause button sits in the bottom-left corner.
    TPSControls();
    ~TPSControls() override;

    // --- Overrides, in slot order
    // ------------------------------------------------------------------ The
    // base's, then the attack stick when it is missing.
    void buildHud() override;
    // The layer's, then the look boost.
    void update() override;
    // The base's move stick, then the attack stick's look and place.
    void layoutSticks(int32_t reason) override;

    // Whether the current world's look sensitivity holds the boost.
    bool isLookBoostApplied() const;
};

}  // namespace keld
