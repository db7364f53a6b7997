#pragma once
// The battle seen over the shoulder of the controlled character: a follow
// camera with four modes, the look drag that turns the character (the
// camera alone while it is dead), look inertia, the prediction of turns
// still travelling through the lockstep, a soft auto-aim, the quick turn,
// the damage shake and the rule that a match is lost once no living player
// character of the local team is left.
//
// Talks to the HUD and the sticks only through the application
// dispatcher: the properties "moveFinger", "attackFinger", "attacked",
// "autoAimAttacked", "attackX" and "attackY" and the events 92800 (double
// tap on the move stick) and 12902 (targeting started).
//
// Camera, look and auto-aim are local to the device; only the actions 101
// (move and look), 110 (quick turn) and 114 reach the battle.
// Sources: TPSEnvironment.cpp (life, frame, actions, damage),
// TPSEnvironmentInput.cpp (look and taps), TPSEnvironmentCamera.cpp
// (follow camera and modes), TPSEnvironmentAutoAim.cpp.

#include <cstdint>
#include <vector>

#include "framework/battle/Game3DEnvironment.h"

namespace keld {

class BoundingGeometry2D;
class DataCollection;

class TPSEnvironment : public Game3DEnvironment {
public:
    static constexpr int32_t kMoveAndLookAction = 101;
    static constexpr int32_t kQuickTurnRequestAction = 110;
    // A double tap on the move stick.
    static constexpr int32_t kMoveStickDoubleTap = 92800;
    // A look drag shorter than this still lets the auto-aim steer while the
    // attack is held.
    static constexpr float kAimDragAllowance = 4.0f;

    TPSEnvironment();
    ~TPSEnvironment() override;

    // --- Own members, in order ---------------------------------------------
    bool autoAimSteering = false;
    bool cameraTransitionRunning = false;
    bool looking = false;
    float cameraFocus[3] = {0.0f, 0.0f, 0.0f};
    float previousCameraRotation[3] = {0.0f, 0.0f, 0.0f};
    float cameraPitchOffset = 0.0f;
    float pitchRecentreDelay = 0.0f;
    float lookDragDistance = 0.0f;
    float shootPointOffset[3] = {0.0f, 0.0f, 0.0f};
    float aimPoint[3] = {0.0f, 0.0f, 0.0f};
    float pendingPitch = 0.0f;
    float pendingYaw = 0.0f;
    GameWeapon* shootPointWeapon = nullptr;
    // Ascending turn numbers; turns only grow, so a sorted vector whose
    // storage stays is the set.
    std::vector<int32_t> pendingTurnNumbers;
    int32_t cameraMode = 0;
    int32_t lastNormalMode = 0;
    int32_t modeBeforeFreeLook = 0;
    float autoTurnRate = 0.8f;
    float autoAimAngle = 45.0f;
    float meleeAimRange = 350.0f;
    float rangedAimRange = 500.0f;
    float cameraDistance = 0.0f;
    float cameraAngle = 0.0f;
    float pitchMin = 0.0f;
    float pitchMax = 0.0f;
    float lookSensitivity = 0.6f;
    // Owned.
    BoundingGeometry2D* cameraBoundary = nullptr;
    Model* cameraCollider = nullptr;
    // Tracked: reads null once the enemy is deleted.
    Game3DModel* autoAimTarget = nullptr;

    // --- Overrides, in slot order --------------------------------------------
    // Look, taps, quick turn and swipe; never consumes the event.
    bool dispatchInput(InputEvent& event) override;
    void startBattle() override;
    void update() override;
    void suspendControl(float delay) override;
    void setControlledCharacter(Game3DModel* fighter) override;
    void updateCamera() override;
    void setCameraFocus(float x, float y, float z) override;
    void quickTurn() override;
    // Actions come from peers: only the character's own player moves it,
    // and its numbers must be finite and within ±1e6.
    void executeAction(const LockstepAction& action) override;
    void moveCharacter(Game3DModel* fighter, float dx, float dy) override;
    bool isAimedAttack(Game3DModel* fighter, GameWeapon* weapon) override;
    void finishTargeting(Event* event) override;
    void cancelTargeting() override;
    void onDamageTaken(float damage, float x, float y, float z) override;
    void onControlledCharacterDeath(int32_t dead) override;

    // --- New operations, in slot order ------------------------------------------
    virtual void pitchCamera(float delta, float min, float max, float duration);
    // Null: the controlled character's attackable enemies.
    virtual void updateAutoAim(DataCollection* candidates);
    virtual void updateAutoAttack(DataCollection* candidates) {}
    virtual void cancelLookWhenWindowOpen();
    virtual void enterTargetingCamera(Event* event);
    virtual void reapplyCameraFocus();
    virtual void setCameraMode(int32_t mode, float duration);
    virtual void endCameraTransition();
    virtual void onAutoAimTargetChanged(Game3DModel* previous, Game3DModel* current) {}

    // The behaviour time scale of the controlled character (1 without one).
    float controlledTimeScale() const;

protected:
    // Event 92800: a quick turn when the profile allows the double tap.
    void onMoveStickDoubleTap(Event* event);
    // One look step of a drag, hover or analog event.
    void applyLook(const InputEvent& event, bool analog);
    // The member to the value at once (duration <= 0) or eased there.
    void animateCameraValue(float* member, float value, float duration);
    bool localTeamHasLivingCharacter() const;
    void removePendingTurnsThrough(int32_t turn);
    // The follow camera with smoothing factor f (1 places it).
    void placeCamera(float f);

private:
    bool screenRotated_ = false;
};

// Profile settings of the current player, read by name: an int or a float
// property of GamePlayer::current(); the fallback when absent or unusable.
int32_t tpsProfileInt(const char* name, int32_t fallback);
float tpsProfileFloat(const char* name, float fallback);

}  // namespace keld
