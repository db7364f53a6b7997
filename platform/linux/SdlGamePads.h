#pragma once
// SDL's game controllers as the engine's game-pad service. The main thread
// hands it SDL's controller events (the desktop plug-in's pump): each usable
// controller joins the list in connection order with a player index. The
// game thread reads every listed controller once a frame (UPDATE_LATE): down
// when a button goes down, held each frame while it stays, up when it goes,
// sticks with their axes. The first controller into an empty list announces
// GAME_PAD_CONNECTED and keeps the screen awake; the list becoming empty
// announces GAME_PAD_DISCONNECTED, and the next read releases what its pads
// held.

#include <cstdint>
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
    // Starts SDL's controller subsystem (supported when it starts) and
    // listens for the frame's late update and the main-thread update.
    // Controllers already attached arrive as added events.
    SdlGamePads();
    ~SdlGamePads() override;

    bool hasControllers() override;
    // Supported, enabled and below the system's controller count.
    bool isConnected(int pad) override;
    bool isAttached(int pad) override { return isConnected(pad); }
    // Asks the main thread to rescan the attached joysticks (the system
    // pairs wireless pads itself; SDL reports what is attached).
    bool startDiscovery() override;
    void stopDiscovery() override;

    // Main thread: controllers added and removed; a button pressed is kept
    // for the next frame's read, so a press and release between two reads
    // still gives both. True when the event was a controller event.
    bool handle(const SDL_Event& event);
    // Main thread, once per pump: the first controller's accelerometer (in
    // g) while the game wants readings.
    void tick();
    // Game thread, once a frame: every listed controller's buttons, triggers,
    // direction pad and sticks into pad events; the releases of pads that
    // went; discovery while no controller is there.
    void update();
    // Main thread: runs the discovery asked for.
    void mainThreadUpdate();

    // Rumbles the first controller that can; false when none can or the kind
    // has no rumble.
    bool rumble(int kind);
    bool hasRumble();

    // The player index of the listed controller with SDL's instance id; -1
    // when it is not listed.
    int playerIndexOf(int instanceId);
    // Controllers in the list, and the count isConnected answers from.
    int listedCount();
    int controllerCount();

    // The current service when it is SDL's; null otherwise.
    static SdlGamePads* current();

    // The name rule: a controller whose name contains this is never used.
    static bool isForwarded(const char* name);

private:
    void onLateUpdate(Event*) { update(); }
    void onMainThreadUpdate(Event*) { mainThreadUpdate(); }

    struct Pad {
        SDL_GameController* controller = nullptr;
        int instanceId = -1;
        int player = 0;
        // Buttons (SDL's numbering) pressed since the last read.
        uint32_t latched = 0;
    };

    // Main thread, the pad lock held.
    void controllerConnected(int deviceIndex);
    // The pad lock held: closes and drops the controller; the list becoming
    // empty announces it and lets the screen sleep again.
    void removeController(int instanceId);
    void refreshControllerCount();
    int freePlayerIndex() const;
    bool playerIndexHeld(int player) const;
    // The pad lock and the event lock held.
    void readPad(Pad& pad);
    void readButton(Pad& pad, int button, bool pressed);
    void readStick(const Pad& pad, int button, float x, float y);
    void readDirectionPad(Pad& pad);
    void releaseVanishedPads();
    bool pressed(Pad& pad, int sdlButton) const;
    // The event lock held: the queue has no room; the player holds the button.
    bool full() const;
    bool downOn(int player, int button) const;
    void updateHaptics();
    void readAccelerometer(SDL_GameController* c);

    // Guards the list, the count, the requests and the frame's read; taken
    // before the event lock.
    Mutex padLock_;
    std::vector<Pad> pads_;
    int controllerCount_ = 0;
    bool startDiscoveryRequested_ = false;
    bool stopDiscoveryRequested_ = false;
    double discoveryClock_ = 0.0;

    ShakeCounter shakes_;
    SDL_GameController* sensorOn_ = nullptr;
};

}  // namespace keld::linux_platform
