#pragma once
// The game framework's application: the lockstep turn loop that replaces the
// engine's per-frame update while a battle is on screen, and the application's
// link to the framework's services (the game network's match events, the
// networking's redeem replies, the store's purchase events), the framework
// screens of its states, the music of each state, first-boot statistics and
// the rating request. The game's application derives from it. Game thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Reference.h"
#include "framework/app/ScenePassJoin.h"

namespace keld {

class Data;
class Event;
class ILockstepController;
class Profile;

class GameApplication : public KeldApplication {
public:
    // The battle: the state whose frames run as lockstep turns.
    static constexpr int BATTLE_STATE = 5980;
    static constexpr int OPTIONS_STATE = 5981;
    // The reason the turn loop ends a match with when the connection buffer
    // ran out.
    static constexpr int CONNECTION_TIMED_OUT = 46;
    static constexpr float kConnectionBufferSeconds = 10.0f;
    static constexpr float kMatchFrameRate = 30.0f;
    static constexpr float kInviteAcceptDelay = 0.6f;
    static constexpr float kMusicFadeSeconds = 1.0f;
    static constexpr float kMatchMessageSeconds = 2.0f;

    // Binds the action controller to the lockstep turns, listens to the game
    // network, the networking and the store, and seeds both random streams.
    GameApplication();
    // Removes the listeners from the services current now, destroys every
    // level and achievement and unbinds the action controller.
    ~GameApplication() override;

    static GameApplication* current();

    // --- Process-wide music and store settings (empty at start) ---------------
    // The default music outside and inside the battle state.
    static inline std::string menuMusic;
    static inline std::string battleMusic;
    // State -> music names; a state's own list wins over the defaults.
    static inline std::map<int, std::vector<std::string>> stateMusic;
    // The application's id in the platform store (the rating request).
    static inline int32_t storeAppId = 0;

    // --- Virtual operations, in slot order --------------------------------------
    // Called by the opening loading window's loading work (and by a game as
    // it is made): a new current profile (createProfile), the menu music
    // faded in, gameSetUp set. Nothing once gameSetUp is set.
    virtual void setUpGame();
    // In the battle state: with a match always; without one while the top
    // layer holds no open blocking window.
    virtual bool isLockstepActive();
    // Starts the music of the pending state.
    virtual void selectMusicForState();
    virtual void onMatchStarted(Event* event);
    virtual void afterMatchStarted(Event* event) {}
    virtual void onNetworkMessage(Event* event);
    virtual void onMatchEnded(Event* event);
    virtual void onMatchJoined(Event* event);
    virtual void onPlayerGroup(Event* event) {}
    virtual void onPlayerDisconnected(Event* event);
    virtual void onRedeemFailed(Event* event) {}
    virtual void onRedeemResult(Event* event);
    // Whether the reward was applied; the game overrides it.
    virtual bool applyRedeemReward(const std::string& name, const Data& reward) { return false; }
    virtual void onPurchaseComplete(Event* event) {}
    virtual void onRestoreFinished(Event* event);
    virtual void onRestoreFailed(Event* event);
    // The profile setUpGame makes current: a GamePlayer here, the game's own
    // player in the game.
    virtual Profile* createProfile();

    // --- KeldApplication's operations ------------------------------------------------
    // The turn loop while isLockstepActive; otherwise the engine's update.
    void update() override;
    // The framework's screens and music for the state, a fresh lockstep.
    void applyPendingState() override;
    // First-boot statistics once; the profile's lastTimeChecked back to 0.
    void afterSuspend() override;
    // Opens the pause window in the battle outside a match.
    void onFocusLost() override;
    // A new TopLayer, released when replaced, its queues already in the
    // renderer's main pass (after the 2D layer's): no scene code attaches it.
    LayerSlot* createTopLayer() override;
    // Scene layers set since the last join join the renderer's main pass
    // (update runs it after each frame's work).
    void joinSceneLayers() { passJoin_.update(sceneLayer2D(), sceneLayer3D()); }
    void willQuit() override;
    void suspend() override;
    void resume() override;

    // Leaves the match as a player who quits: this player's leave goes into
    // the turns and the turn loop runs on until every other device holds it
    // (or the match ends, or connectionBufferMax seconds of frames passed),
    // so that every device runs its actions through the same turn; then
    // endMatch(reason) and setState(nextState). Without a match (or a
    // lockstep that can leave), both at once. Later calls while it waits
    // change nothing.
    void quitMatch(int reason, int nextState);
    bool isQuittingMatch() const { return quitting_; }

    // The controller the lockstep executes actions through until the
    // game's own is installed: a GameActionController (chat only).
    static std::unique_ptr<ILockstepController> createActionController();
    ILockstepController* actionController() const { return controller_.get(); }

    // --- Fields, in order --------------------------------------------------------------
    Reference reference;
    uint8_t crossfadeMusic = 1;
    uint8_t gameSetUp = 0;
    float connectionBufferMax = kConnectionBufferSeconds;
    float connectionBuffer = kConnectionBufferSeconds;

private:
    // One frame of turns (one, or two while catching up).
    void runTurns();
    // The turn's update phases with their trace lines.
    void runTurnPhases(bool inMatch);
    // The quit's end once its leave is confirmed.
    void finishQuitWhenLeft();
    void playMenuMusic(const std::string& name);
    void acceptInviteLater();
    void addListeners();
    void removeListeners();

    std::unique_ptr<ILockstepController> controller_;
    ScenePassJoin passJoin_;
    bool quitting_ = false;
    int quitReason_ = 0;
    int quitState_ = 0;
    float quitWaited_ = 0.0f;
};

// Asks the player for a store rating, at most once per version; an empty
// message takes the built-in one. The game's title screen calls it.
void requestRatingPrompt(const std::string& message);

}  // namespace keld
