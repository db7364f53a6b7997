#include "framework/battle/TPSEnvironment.h"

#include <algorithm>
#include <cmath>

#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/input/GamePad.h"
#include "engine/particles/Effect.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/behaviour/IGameBehavior.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/profile/GamePlayer.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

using Tps = TPSEnvironment;

// Peer numbers beyond this are refused.
constexpr float kTpsLargestActionValue = 1.0e6f;

bool tpsActionValueUsable(float v) { return std::isfinite(v) && std::fabs(v) <= kTpsLargestActionValue; }

bool tpsActionValuesUsable(const LockstepAction& a, int count) {
    for (int i = 0; i < count; ++i) {
        if (!tpsActionValueUsable(a.params[i])) return false;
    }
    return true;
}

}  // namespace

int32_t tpsProfileInt(const char* name, int32_t fallback) {
    GamePlayer* player = GamePlayer::current();
    const Property* p = player ? player->findProperty(name) : nullptr;
    if (!p) return fallback;
    if (p->type() == PropertyType::Int) return p->intValue();
    if (p->type() == PropertyType::Float && std::isfinite(p->floatValue())) return int32_t(p->floatValue());
    return fallback;
}

float tpsProfileFloat(const char* name, float fallback) {
    GamePlayer* player = GamePlayer::current();
    const Property* p = player ? player->findProperty(name) : nullptr;
    if (!p) return fallback;
    if (p->type() == PropertyType::Float && std::isfinite(p->floatValue())) return p->floatValue();
    if (p->type() == PropertyType::Int) return float(p->intValue());
    return fallback;
}

TPSEnvironment::TPSEnvironment() {
    className_ = "TPSEnvironment";
    pendingTurnNumbers.reserve(64);

    EventDispatcher& app = applicationEvents();
    app.addIntProperty("moveFinger", -1, true);
    app.addIntProperty("attackFinger", -1, true);
    app.addIntProperty("attacked", 0, true);
    app.addIntProperty("autoAimAttacked", 0, true);
    app.addFloatProperty("attackX", 0.0f, true);
    app.addFloatProperty("attackY", 0.0f, true);
    using Base = Game3DEnvironment;
    app.addPropertyListener("attacked", SpecificFunctor<Base, int32_t>(this, &Base::setAttackInput));
    app.addPropertyListener("autoAimAttacked", SpecificFunctor<Base, int32_t>(this, &Base::setAttackInput));
    app.addEventListener(kMoveStickDoubleTap, SpecificFunctor<Tps, Event*>(this, &Tps::onMoveStickDoubleTap));
    app.addEventListener(kTargetingStarted, SpecificFunctor<Tps, Event*>(this, &Tps::enterTargetingCamera));

    if (Camera* cam = Layer3D::camera) {
        previousCameraRotation[0] = cam->rotationX();
        previousCameraRotation[1] = cam->rotationY();
        previousCameraRotation[2] = cam->rotationZ();
    }
    cameraSmoothing = 0.25f;
    setCameraMode(0, 0.0f);
    lastNormalMode = 0;
    flashFrames = 0;

    flashLight = new Light(Light::Point);
    flashLight->setColor(255, 255, 255);
    flashLight->setFadeRange(150.0f, 200.0f);
    // An object that only touches the range is lit too (range + radius).
    flashLight->invertedRange = false;
    flashLight->priority = -100;
    flashLight->ambientStrength = 0.4f;
    addLight(flashLight);
    flashLight->turnOff();
}

TPSEnvironment::~TPSEnvironment() {
    delete cameraBoundary;
    cameraBoundary = nullptr;
    pendingTurnNumbers.clear();
    globalAnimator().stopPropertyAnimationsOf(this, nullptr, true);
}

void TPSEnvironment::startBattle() {
    Game3DEnvironment::startBattle();
    const bool ground = worldModel && worldModel->modelData && worldModel->modelData->loaded;
    if (ground && !cameraCollider) cameraCollider = worldModel;
}

// --- The frame -------------------------------------------------------------------

void TPSEnvironment::update() {
    if (cameraTransitionRunning) reapplyCameraFocus();
    const bool paused = GameBehaviorRegistry::isGlobalPaused();
    Game3DModel* c = controlledCharacter_;
    Camera* cam = Layer3D::camera;

    if (!paused) {
        ++frameCounter;
        pauseProofBehaviours.clear();
        if (flashFrames > 0 && --flashFrames == 0 && flashLight) flashLight->turnOff();

        IGamePad* pad = IGamePad::current();
        const bool padConnected = pad && pad->isConnected(0);
        if (looking && !padConnected && cam) {
            lookVelocity[0] = cam->rotationX() - previousCameraRotation[0];
            lookVelocity[1] = cam->rotationY() - previousCameraRotation[1];
        }

        updateAutoAim(nullptr);

        if (!looking) {
            lookVelocity[0] *= 0.8f;
            lookVelocity[1] *= 0.8f;
            lookVelocity[2] *= 0.8f;
            const float speed = std::sqrt(lookVelocity[0] * lookVelocity[0] + lookVelocity[1] * lookVelocity[1]);
            if (speed > 0.01f) {
                pitchInput += lookVelocity[0];
                if (c && c->dead == 0) {
                    turnInput += lookVelocity[1];
                } else if (cam) {
                    cam->rotateBy(0.0f, lookVelocity[1], 0.0f);
                    cam->setRotation(std::clamp(cam->rotationX(), pitchMin, pitchMax), cam->rotationY(),
                                     cam->rotationZ());
                }
            } else {
                lookVelocity[0] = lookVelocity[1] = lookVelocity[2] = 0.0f;
            }
        }

        if (cam) {
            previousCameraRotation[0] = cam->rotationX();
            previousCameraRotation[1] = cam->rotationY();
            previousCameraRotation[2] = cam->rotationZ();
        }
        GameBehaviorRegistry::updateAll();
        showSteppedFighters();
        updateAutoAttack(nullptr);
        updateCamera();
        updateGroundProps();
    } else {
        GameBehaviorRegistry::updateAll();
        updatePauseProofBehaviours();
    }

    // The frame's input into the lockstep.
    if (!controlEnabled || paused) moveInput[0] = moveInput[1] = 0.0f;
    c = controlledCharacter_;
    if (controlEnabled && c && (moveChanged || attackInput != 0 || pitchInput != 0.0f || turnInput != 0.0f)) {
        const LockstepAction* queued =
            lockstep().queueActionWithTarget(kMoveAndLookAction, ILockstep::QUEUE_FORCE, c->unitNumber, moveInput[0],
                                             moveInput[1], float(attackInput), pitchInput, turnInput);
        // Only a queued action comes back to drain the prediction.
        if (queued) {
            pendingPitch += pitchInput;
            pendingYaw += turnInput;
            const int32_t turn = lockstep().currentTurn();
            if (turnInput != 0.0f && (pendingTurnNumbers.empty() || pendingTurnNumbers.back() < turn)) {
                pendingTurnNumbers.push_back(turn);
            }
        }
    }
    moveChanged = false;
    attackInput = 0;
    pitchInput = 0.0f;
    turnInput = 0.0f;
    updateAbilityUses();

    IGameNetwork* network = IGameNetwork::instance();
    if (network && network->isInMatch() && loseWhenTeamDead && !localTeamHasLivingCharacter() && !battleWon &&
        !battleLost) {
        applicationEvents().dispatchEvent(kBattleLost);
    }
}

bool TPSEnvironment::localTeamHasLivingCharacter() const {
    const Game3DModel* me = controlledCharacter_;
    if (!me) return false;
    for (const auto& [unit, c] : playerCharacters) {
        if (c->hp > 0.0f && c->team == me->team) return true;
    }
    return false;
}

float TPSEnvironment::controlledTimeScale() const {
    const Game3DModel* c = controlledCharacter_;
    return c ? c->timeScale : 1.0f;
}

// --- Control ---------------------------------------------------------------------

void TPSEnvironment::suspendControl(float delay) {
    Game3DEnvironment::suspendControl(delay);
    animateCameraValue(&cameraPitchOffset, 0.0f, 0.5f);
}

void TPSEnvironment::setControlledCharacter(Game3DModel* fighter) {
    shootPointOffset[0] = shootPointOffset[1] = shootPointOffset[2] = 0.0f;
    Game3DEnvironment::setControlledCharacter(fighter);
}

void TPSEnvironment::onMoveStickDoubleTap(Event*) {
    if (tpsProfileInt("doubleTapMoveStickToTurnAround", 1) == 0) return;
    quickTurn();
}

void TPSEnvironment::quickTurn() {
    Game3DModel* c = controlledCharacter_;
    if (!c || c->dead != 0 || !c->refreshCanMove() || isQuickTurning()) return;
    Game3DEnvironment::quickTurn();
}

void TPSEnvironment::moveCharacter(Game3DModel* fighter, float dx, float dy) {
    Game3DEnvironment::moveCharacter(fighter, dx, dy);
}

void TPSEnvironment::removePendingTurnsThrough(int32_t turn) {
    const auto end = std::upper_bound(pendingTurnNumbers.begin(), pendingTurnNumbers.end(), turn);
    pendingTurnNumbers.erase(pendingTurnNumbers.begin(), end);
}

void TPSEnvironment::executeAction(const LockstepAction& action) {
    const auto found = playerCharacters.find(action.intParam);
    if (found == playerCharacters.end()) return;
    Game3DModel* c = found->second;
    const int32_t id = action.actionId;
    if (id != kMoveAndLookAction && id != kQuickTurnRequestAction && id != kAbilityAtPointAction) {
        Game3DEnvironment::executeAction(action);
        return;
    }
    // Only the character's own player acts for it, with usable numbers.
    if (!c || c->isReleased() || c->playerNumber != int32_t(action.playerNumber)) return;
    if (id == kAbilityAtPointAction) {
        if (tpsActionValuesUsable(action, 3)) Game3DEnvironment::executeAction(action);
        return;
    }
    if (id == kQuickTurnRequestAction) {
        quickTurnCharacter(c);
        return;
    }
    if (!tpsActionValuesUsable(action, 5)) return;

    const float move[2] = {action.params[0], action.params[1]};
    const float attackValue = action.params[2], pitch = action.params[3], turn = action.params[4];
    moveCharacter(c, move[0], move[1]);
    if (attackValue != 0.0f) attack(c, 0.0f, 0.0f);
    const bool controlled = c == controlledCharacter_;
    if (pitch != 0.0f && controlled) pitchCamera(pitch * controlledTimeScale(), pitchMin, pitchMax, 0.0f);
    // The acting character's own clock: every device turns it alike.
    if (turn != 0.0f) c->setRotation(c->rotationX, c->rotationY + turn * c->timeScale, c->rotationZ);
    if (controlled) {
        pendingPitch -= pitch;
        pendingYaw -= turn;
        removePendingTurnsThrough(action.turn);
    }
}

bool TPSEnvironment::isAimedAttack(Game3DModel* fighter, GameWeapon* weapon) {
    if (!weapon || !fighter || fighter->playerControlled == 0) return false;
    if (weapon->useKind == GameWeapon::kChargeAttack) return false;
    switch (weapon->projectileType) {
        case 801:
        case 805:
        case 806:
        case 807:
        case 810:
            return true;
        default:
            return false;
    }
}

void TPSEnvironment::finishTargeting(Event* event) {
    if (!targeting) return;
    setCameraMode(lastNormalMode, 0.2f);
    Game3DEnvironment::finishTargeting(event);
}

void TPSEnvironment::cancelTargeting() {
    if (!targeting) return;
    setCameraMode(lastNormalMode, 0.2f);
    Game3DEnvironment::cancelTargeting();
}

void TPSEnvironment::onDamageTaken(float damage, float x, float y, float z) {
    // Nothing that is not a number reaches the counter or the camera.
    if (std::isnan(damage)) return;
    Game3DEnvironment::onDamageTaken(damage, x, y, z);
    Game3DModel* c = controlledCharacter_;
    Camera* cam = Layer3D::camera;
    if (!c || c->dead != 0 || !(damage > 0.0f) || !cam) return;
    const float ratio = c->maxHp > 0.0f ? damage / c->maxHp * 100.0f : 8.0f;
    const float s = std::clamp(std::isfinite(ratio) ? ratio : 8.0f, 3.0f, 8.0f);
    cam->shake(int32_t(s), localRandomFloat(0.75f * s, s), 0.06f * s);
}

void TPSEnvironment::onControlledCharacterDeath(int32_t dead) {
    if (dead == 0) {
        battleLost = false;
        lookVelocity[0] = lookVelocity[1] = lookVelocity[2] = 0.0f;
        restoreControl();
        return;
    }
    if (!loseWhenTeamDead) return;
    if (localTeamHasLivingCharacter()) {
        suspendControl(0.0f);
    } else {
        applicationEvents().dispatchEvent(kBattleLost);
    }
}

}  // namespace keld
