#pragma once
// The 3D world of a battle: the layer the fighters stand in. It owns the
// main light and the effects that fighters and projectiles draw into (and
// publishes them while it lives), the table of the match's player
// characters and the one this device controls. Each frame it runs the
// behaviour pass, sends the local move input into the lockstep and watches
// for the end of the battle. One battle world at a time: while it lives it
// is currentBattleWorld().
//
// Talks to the HUD only through the application dispatcher's properties
// ("moved", "moveX", "moveY", "damageTaken", "characterHP", ...) and events
// (930 won, 931 lost, the targeting events 12902-12907).

#include <cstdint>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/display/Layer3D.h"
#include "framework/battle/GroundProp.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterTable.h"

namespace keld {

class Effect;
class Event;
class Game3DModel;
class GameWeapon;
class Light;
class Model;
class ParticleSystem;
class SingleParticleEffects;
struct InputEvent;
struct LockstepAction;

class Game3DEnvironment : public Layer3D, public IBattleWorld {
public:
    static constexpr int32_t kNoTeam = -1000;
    static constexpr int32_t kBattleWon = 930;
    static constexpr int32_t kBattleLost = 931;
    static constexpr int32_t kOptionsChanged = 95823;
    static constexpr int32_t kTargetingStarted = 12902;
    static constexpr int32_t kAbilityUseQueued = 12903;
    static constexpr int32_t kTargetingCancelled = 12904;
    static constexpr int32_t kAbilityAttackEnded = 12905;
    static constexpr int32_t kTargetRefused = 12906;
    static constexpr int32_t kAbilityEffect = 12907;
    static constexpr int32_t kMoveAction = 100;
    static constexpr int32_t kAbilityAtPointAction = 114;

    // --- Process-wide (one battle world at a time) --------------------------
    // The shared effects not published by the fighters or projectiles: the
    // first particle effects (normal blending) and the ambient effects.
    static SingleParticleEffects* sharedNormalParticles;
    static Effect* sharedEnvironmentEffects;
    // The controlled character's position as the follow camera last placed
    // itself behind it, for effect code.
    static float sharedCharacterPosition[3];
    // Teams of the characters added with addPlayerCharacter (no kNoTeam).
    static std::set<int32_t> teams;
    static int32_t frameCounter;
    static float damageTaken;
    // The camera shakes only for attacks that hit.
    static bool shakeOnlyOnHit;
    // currentBattleWorld() as a battle world layer; null otherwise.
    static Game3DEnvironment* current();

    Game3DEnvironment();
    ~Game3DEnvironment() override;

    // --- Members, in order -------------------------------------------------
    Light* mainLight = nullptr;
    bool moveChanged = false;
    bool cameraBob = true;
    bool bobFollowsInput = false;
    bool bobZoomed = false;
    bool quickTurnBlock = false;
    bool visibleTargetsOnly = false;
    int32_t bobState = -1;
    float bobScale = 1.0f;
    float bobDuration = 0.5f;
    float bobRestAmplitude = 0.0f;
    float walkBobOffset[2] = {1.0f, 1.66f};
    float zoomBobOffset[2] = {0.0f, 0.0f};
    float walkBobTilt[3] = {0.5f, 1.0f, -0.75f};
    float zoomBobTilt[3] = {0.0f, 0.0f, 0.0f};
    float bobOffset[3] = {0.0f, 0.0f, 0.0f};
    float bobTilt[3] = {0.0f, 0.0f, 0.0f};
    float lookVelocity[3] = {0.0f, 0.0f, 0.0f};
    int32_t attackInput = 0;
    float moveInput[2] = {0.0f, 0.0f};
    float pitchInput = 0.0f;
    float turnInput = 0.0f;
    float pickPoint[2] = {-1.0f, -1.0f};
    float pickRayStart[3] = {0.0f, 0.0f, 0.0f};
    float pickRayDirection[3] = {0.0f, 0.0f, 0.0f};
    std::vector<GroundPropData> groundPropKinds;
    GameWeapon* selectedAbility = nullptr;
    // Watched: an effect may be deleted at once, by itself or by another.
    std::vector<TypedReference<DisplayObject>> pauseProofBehaviours;
    bool battleLost = false;
    bool battleWon = false;
    bool keepCursor = true;
    bool ignoreGroundOcclusion = false;
    bool characterReplaced = false;
    bool keepOldCharacter = false;
    bool sweepInputMoves = true;
    bool controlEnabled = true;
    bool friendlyTargetsOn = false;
    bool analogMove = true;
    bool createReviveMarkers = true;
    bool loseWhenTeamDead = true;
    float cameraSmoothing = 1.0f;
    float pickDistance = -1.0f;
    float pickedPoint[3] = {0.0f, 0.0f, 0.0f};
    std::vector<Game3DModel*> targets;
    bool targeting = false;
    float targetPoint[3] = {0.0f, 0.0f, 0.0f};
    float targetingTimeScale = 1.0f;
    std::string targetMarkerTexture;
    // Keyed by unit number: use order follows the numbers, and an entry
    // goes with its character.
    std::map<int32_t, std::array<float, 4>> aimPoints;
    std::map<int32_t, std::array<float, 4>> pendingAbilityUses;
    bool alphaFadeProps = false;
    bool poolGroundProps = true;
    Light* flashLight = nullptr;
    int32_t flashFrames = 0;
    Model* worldModel = nullptr;
    Effect* bloodEffects = nullptr;
    ParticleSystem* shadowParticles = nullptr;
    // Tracked: reads null once the character is deleted.
    Game3DModel* controlledCharacter_ = nullptr;
    float cameraOffset[3] = {0.0f, 0.0f, 0.0f};
    float cameraBaseRotation[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Recorded by every normal update, for the ground decoration.
    float lastCharacterPosition[3] = {0.0f, 0.0f, 0.0f};
    float lastCameraPosition[3] = {0.0f, 0.0f, 0.0f};
    // Entries leave with their character (see trackCharacter).
    std::map<int32_t, Game3DModel*> playerCharacters;
    std::map<int32_t, DisplayObject*> reviveMarkers;

    // --- Overrides ---------------------------------------------------------
    // The application frame installed the layer as the 3D scene.
    void onSceneSet() override;
    virtual void startBattle();
    void update() override;

    // --- Virtual operations, in slot order --------------------------------
    virtual void onCharacterAttackEffect();
    virtual void onCharacterAttackEnded();
    virtual void onCharacterHit(Event* event);
    // Fills targets, pickDistance and pickedPoint; null candidates: every
    // targetable fighter of another team (any team with friendlyTargetsOn).
    virtual bool findTargets(GameWeapon* weapon, const std::vector<Game3DModel*>* candidates);
    // Adds the props of one ring (a full ring for direction 0, else the
    // half ring ahead along the direction).
    virtual void scatterGroundProps(float step, float dx, float dy, float dz, int32_t ring, GroundPropData& kind,
                                    int32_t rings);
    virtual void restoreControl();
    virtual void suspendControl(float delay);
    void setControlledCharacter(Game3DModel* fighter) override;
    virtual void addPlayerCharacter(Game3DModel* fighter, int32_t playerNumber);
    virtual void replaceControlledCharacter(Game3DModel* fighter);
    virtual void onPausedChanged(int32_t paused);
    virtual void setTimeScale(float scale, float duration);
    virtual void resetTimeScale();
    // True when the event was taken.
    virtual bool handleTargetingInput(InputEvent& event);
    virtual void updateAbilityUses();
    virtual void updateCamera();
    virtual void setCameraFocus(float x, float y, float z) {}
    virtual void setWalkBobOffset(float value);
    virtual void setBobScale(float value);
    virtual bool canAttack();
    virtual void endQuickTurn();
    virtual void quickTurn();
    virtual void quickTurnCharacter(Game3DModel* fighter);
    virtual bool isQuickTurning() { return quickTurnBlock; }
    virtual void executeAction(const LockstepAction& action);
    virtual void setMoveInput(int32_t moved);
    virtual void moveCharacter(Game3DModel* fighter, float dx, float dy);
    virtual void setAttackInput(int32_t value);
    virtual void attack(Game3DModel* fighter, float dx, float dy);
    bool isAimedAttack(Game3DModel* fighter, GameWeapon* weapon) override { return false; }
    bool pickAlongRay(GameWeapon* weapon, const std::vector<Game3DModel*>& candidates, const Vector3& start,
                      const Vector3& direction, std::vector<Game3DModel*>* out) override;
    virtual bool pickAtScreenPoint(GameWeapon* weapon, const std::vector<Game3DModel*>* candidates, float x,
                                   float y);
    Vector3 getAimPoint(Game3DModel* fighter) override;
    virtual void finishTargeting(Event* event);
    virtual void cancelTargeting();
    // The marker sprite (it fades and goes by itself), or null.
    virtual DisplayObject* showTargetMarker(float x, float y, float z);
    virtual bool isValidTargetPoint(float x, float y, float z, GameWeapon* ability) { return true; }
    virtual void addGroundPropKind(int32_t kind, float density, float range, float innerDistance);
    // A pooled object of the kind, else a new one as a child; placed there.
    virtual DisplayObject* createGroundProp(float x, float y, float z, GroundPropData& kind);
    // Destroys the kind's display objects too.
    virtual void removeGroundPropKind(int32_t kind);
    // Leaves the display objects in the layer.
    virtual void clearGroundProps();
    // Every kind makes its rings anew; with destroy its props go too,
    // without it every shown prop is shown again.
    virtual void resetGroundProps(bool destroy);
    // Rings, view test, fading and pooling of every kind (once a frame).
    virtual void updateGroundProps();
    void addPauseProofEffect(DisplayObject* effect) override;
    virtual void flashLightAt(float x, float y, float z, float seconds, float r, float g, float b);
    virtual void onWeaponEffect(GameWeapon* weapon);
    virtual void onWeaponAttackEnded(GameWeapon* weapon);
    virtual void onCharacterHpChanged(float value);
    virtual void onCharacterMaxHpChanged(float value);
    virtual void onCharacterDeltaHp(float value);
    virtual void onDamageTaken(float damage, float x, float y, float z);
    virtual void onControlledCharacterDeath(int32_t dead);
    virtual void onGameLeft(Event* event);
    virtual void removePlayerCharacters(int32_t playerNumber);
    virtual void removePlayerCharacter(int32_t unitNumber);
    virtual void onBattleLost(Event* event);
    virtual void onBattleWon(Event* event);
    virtual void onOptionsChanged(Event* event) {}
    virtual DisplayObject* createGroundPropObject(int32_t kind) { return nullptr; }
    virtual bool canPlaceGroundProp(float x, float y, float z, int32_t kind) { return true; }

    // --- IBattleWorld ------------------------------------------------------
    Model* groundModel() override { return worldModel; }
    Camera* camera() override { return Layer3D::camera; }
    Game3DModel* controlledCharacter() override { return controlledCharacter_; }
    DataCollection* friendlyTargets() override { return nullptr; }
    // Through the shooting effects' bolts; nothing without them.
    void showShotEffect(const Vector3& from, const Vector3& to, float size, uint32_t colour) override;
    const std::set<int32_t>& battleTeams() override { return teams; }
    // This battle's fighters, packed; the fighters made before it join it.
    FighterTable* ownFighterTable() override { return &fighterTable_; }

    // The effects this layer made (null when the effects module makes none).
    SingleParticleEffects* normalParticles() const { return normalParticles_; }
    SingleParticleEffects* sparkParticles() const { return sparkParticles_; }
    Effect* shootingEffects() const { return shootingEffects_; }
    Effect* environmentEffects() const { return environmentEffects_; }

protected:
    // Updates the pause-proof behaviours (each may delete itself or another)
    // and drops the gone, released and complete ones.
    void updatePauseProofBehaviours();
    // After the step's behaviours: what moved through the display's setters
    // reaches the table's rows, then the fighters' blobs and bars follow in
    // row order. Every world's update calls it once the fighters ran.
    void showSteppedFighters();

private:
    void listenToCharacter(Game3DModel* fighter, bool on);
    // A deleted character leaves the table and the maps.
    void onCharacterDeleted(Event* event);
    bool teamHasLivingCharacter() const;
    void dispatchApplicationEvent(int32_t type);

    // Ability targeting: whether it paused the game (else it set the time
    // scale); the storage of the walk over the pending uses.
    bool targetingPausedGame_ = false;
    std::vector<int32_t> abilityUseWalk_;
    void restoreTargetingTime();
    // selectedAbility dropped, 12904, the buttons' selection restored.
    void announceCancelledAbility();
    // The controlled character's pending use is off.
    void dropOwnAbilityUse();
    bool fighterReplaysAimedAttack() const;

    FighterTable fighterTable_;
    SingleParticleEffects* normalParticles_ = nullptr;
    SingleParticleEffects* sparkParticles_ = nullptr;
    Effect* shootingEffects_ = nullptr;
    Effect* environmentEffects_ = nullptr;

    // --- Character control and head-bob (Game3DEnvironmentControl.cpp) ----
public:
    static constexpr int32_t kQuickTurnAction = 110;
    // How long a quick turn runs, and blocks another request.
    static constexpr float kQuickTurnSeconds = 0.2f;

private:
    // The head-bob of the controlled character standing still / walking.
    void restBob();
    void walkBob(float dx, float dy);
    // member -> value over duration; repeats from 0 every repeatPeriod
    // seconds when that is above 0.
    void animateBob(float* member, float value, float duration, int32_t easing, int32_t mode,
                    float repeatPeriod = 0.0f, float delay = 0.0f);
    void stopBob(float* member);
    void endQuickTurnRequest();
    // A quick turn was asked for in the last kQuickTurnSeconds: the turn may
    // not have run yet, and two would turn the character all the way round.
    bool quickTurnRequested_ = false;
    // Ground decoration: changes whenever the kinds do, so that a pass that
    // called out to the game stops when its list changed under it.
    uint32_t groundPropsStamp_ = 0;
};

}  // namespace keld
