#pragma once
// SDL's game controllers as the engine's game-pad service. Main thread: the
// desktop plug-in hands it SDL's controller events and calls tick() once per
// pump. Buttons report down and up as they happen (a press and release
// between two ticks still gives both), held buttons and sticks away from the
// centre report each tick. The first controller opened announces
// GAME_PAD_CONNECTED, the last one removed releases what it held and
// announces GAME_PAD_DISCONNECTED.

#include <vector>

#include "engine/input/GamePad.h"

typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace keld::linux_platform {

// How a haptic kind rumbles a pad: motor strengths 0-65535 and length.
struct RumbleKind {
    int kind;
    uint16_t lowFrequency;
    uint16_t highFrequency;
    uint32_t milliseconds;
};
// Null for kinds that do not rumble.
const RumbleKind* rumbleForKind(int kind);

class SdlGamePads : public IGamePad {
public:
    // Starts SDL's controller subsystem; controllers already attached arrive
    // as added events.
    SdlGamePads();
    ~SdlGamePads() override;

    bool hasControllers() override;
    bool isConnected(int pad) override;
    bool isAttached(int pad) override { return isConnected(pad); }

    // True when the event was a controller event.
    bool handle(const SDL_Event& event);
    // Held buttons, sticks and triggers of the first controller.
    void tick();
    // Rumbles the first controller that can; false when none can or the kind
    // has no rumble.
    bool rumble(int kind);
    bool hasRumble();

    // The current service when it is SDL's; null otherwise.
    static SdlGamePads* current();

private:
    void add(int deviceIndex);
    void remove(int instanceId);
    void setButton(int button, bool down);
    void updateHaptics();

    std::vector<SDL_GameController*> controllers_;
};

// Makes SDL's pads current on INITIALIZE_INTERFACES and the default again on
// APPLICATION_DESTROYING while installed.
void installSdlGamePadListeners();
void removeSdlGamePadListeners();

}  // namespace keld::linux_platform
