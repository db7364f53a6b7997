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

// The shake rule of pad sensors: a reading whose strength departs from 1 g by
// more than kThreshold after one that did not is a shake; shakes less than
// kBurstGap apart count up one burst, a longer pause starts a new one.
class ShakeCounter {
public:
    static constexpr float kThreshold = 1.5f;
    static constexpr double kBurstGap = 1.0;
    // The burst's count when this reading is a shake, else 0.
    int feed(float x, float y, float z, double seconds);

private:
    bool above_ = false;
    int count_ = 0;
    double lastShake_ = -1e9;
};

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
    // Held buttons, sticks and triggers of the first controller, and its
    // accelerometer (in g) while the game wants readings.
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
    void readAccelerometer(SDL_GameController* c);

    ShakeCounter shakes_;
    SDL_GameController* sensorOn_ = nullptr;

    std::vector<SDL_GameController*> controllers_;
};

}  // namespace keld::linux_platform
