#include "framework/battle/Game3DEnvironment.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/app/GameNetwork.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/input/Mouse.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/resources/model/ModelData.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/ui/windows/Window.h"
#include "framework/app/GameApplication.h"
#include "framework/battle/ReviveMarkers.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/behaviour/IGameBehavior.h"
#include "framework/fighters/FighterEffects.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/GameWeaponButton.h"
#include "framework/levels/GameLevel.h"
#include "framework/levels/GameSpawnPoint.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/projectiles/GameProjectile.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/weapons/GameWeapon.h"
#include "framework/weapons/Usable.h"

namespace keld {

SingleParticleEffects* Game3DEnvironment::sharedNormalParticles = nullptr;
Effect* Game3DEnvironment::sharedEnvironmentEffects = nullptr;
float Game3DEnvironment::sharedCharacterPosition[3] = {0.0f, 0.0f, 0.0f};
std::set<int32_t> Game3DEnvironment::teams;
int32_t Game3DEnvironment::frameCounter = 0;
float Game3DEnvironment::damageTaken = 0.0f;
bool Game3DEnvironment::shakeOnlyOnHit = false;

namespace {

using Self = Game3DEnvironment;

// The fighters a battle holds without its table growing.
constexpr size_t kReservedFighters = 512;

template <class P>
void clearIfOwn(P*& shared, const void* own) {
    if (own && static_cast<const void*>(shared) == own) shared = nullptr;
}

void setCursorState(int32_t state) {
    if (Mouse* mouse = Mouse::current()) mouse->setPointerModeDefault(state != 0);
}

void resumeEveryPause() {
    while (GamePauseWindow::pauseCount > 0) GamePauseWindow::resumeGame();
}

}  // namespace

Game3DEnvironment* Game3DEnvironment::current() { return dynamic_cast<Game3DEnvironment*>(currentBattleWorld()); }

Game3DEnvironment::Game3DEnvironment() {
    className_ = "Game3DEnvironment";
    frameCounter = 0;
    GameBehaviorRegistry::setUpdateCount(0);

    // What a previous battle may have left.
    GameSpawnPoint::destroyAll();
    Game3DMovement::resetSharedZoneBlocking();
    teams.clear();
    resumeEveryPause();
    Game3DModel::resetUnitNumbers();
    GameProjectile::resetProjectileNumbers();

    mainLight = new Light(Light::Directional);
    mainLight->setCastsShadows(true);
    mainLight->setCategoryBits(0xFFFFFFFFu);
    mainLight->ambientStrength = 0.3f;
    mainLight->setColor(255, 255, 255);
    mainLight->direction[0] = 0.0f;
    mainLight->direction[1] = 1.0f;
    mainLight->direction[2] = 0.0f;
    addLight(mainLight);

    shadowParticles = hasAtlasFrame("shadow") ? new ParticleSystem("shadow", 0.0f, 0.0f)
                                              : new ParticleSystem("shadow.png", 0.0f, 0.0f);
    shadowParticles->setBlendMode(0);
    Game3DModel::sharedShadowSystem = shadowParticles;
    GameProjectile::shadowParticles = shadowParticles;
    addChild(shadowParticles);

    IFighterEffects& fx = fighterEffects();
    bloodEffects = fx.makeBloodEffects();
    Game3DModel::sharedBloodEffects = bloodEffects;
    if (bloodEffects) addChild(bloodEffects);

    normalParticles_ = new SingleParticleEffects();
    normalParticles_->setBlendMode(0);
    sharedNormalParticles = normalParticles_;
    addChild(normalParticles_);

    sparkParticles_ = new SingleParticleEffects();
    Game3DModel::sharedSparkEffects = sparkParticles_;
    GameProjectile::trailEffects = sparkParticles_;
    addChild(sparkParticles_);

    shootingEffects_ = fx.makeShootingEffects(1.0f);
    GameProjectile::beamEffects = shootingEffects_;
    if (shootingEffects_) addChild(shootingEffects_);

    environmentEffects_ = fx.makeEnvironmentEffects(Layer3D::camera, 0.75f, 0.5f, 0.35f);
    sharedEnvironmentEffects = environmentEffects_;
    if (environmentEffects_) {
        addChild(environmentEffects_);
        environmentEffects_->play(0.0f);
    }

    EventDispatcher& app = applicationEvents();
    app.addIntProperty("moved", 0, true);
    app.addFloatProperty("moveX", 0.0f, true);
    app.addFloatProperty("moveY", 0.0f, true);
    damageTaken = 0.0f;
    app.bindFloat("damageTaken", &damageTaken, 0.0f);
    app.addFloatProperty("characterHpChanged", 0.0f, true);

    app.addPropertyListener("paused", SpecificFunctor<Self, int32_t>(this, &Self::onPausedChanged));
    app.addPropertyListener("moved", SpecificFunctor<Self, int32_t>(this, &Self::setMoveInput));
    app.addEventListener(kBattleLost, SpecificFunctor<Self, Event*>(this, &Self::onBattleLost));
    app.addEventListener(kBattleWon, SpecificFunctor<Self, Event*>(this, &Self::onBattleWon));
    app.addEventListener(kOptionsChanged, SpecificFunctor<Self, Event*>(this, &Self::onOptionsChanged));
    app.addEventListener(kTargetingCancelled, SpecificFunctor<Self, Event*>(this, &Self::finishTargeting));
    app.addEventListener(kAbilityUseQueued, SpecificFunctor<Self, Event*>(this, &Self::finishTargeting));
    if (IGameNetwork* network = IGameNetwork::instance()) {
        network->addEventListener(IGameNetwork::GAME_NETWORK_MATCH_ENDED,
                                  SpecificFunctor<Self, Event*>(this, &Self::onGameLeft));
    }
    setCurrentBattleWorld(this);
    fighterTable_.reserve(kReservedFighters);
    fighterTable_.setPresentsFighters(true);
    FighterTable::processWide().moveAllTo(fighterTable_);
}

Game3DEnvironment::~Game3DEnvironment() {
    if (currentBattleWorld() == this) setCurrentBattleWorld(nullptr);
    clearIfOwn(GameProjectile::groundModel, worldModel);
    resetTimeScale();
    globalDelayObject().cancelDelayedCallsOf(this);

    if (Game3DModel* old = controlledCharacter_) {
        listenToCharacter(old, false);
        if (keepOldCharacter) {
            if (old->parent == this) removeChild(old);
            old->interruptAttack(false);
            old->hideShadowBlobs();
        }
    }
    for (const auto& [unit, fighter] : playerCharacters) {
        fighter->removeEventListenersOf(this);
    }

    destroyAllLights();
    mainLight = nullptr;
    flashLight = nullptr;

    clearIfOwn(Game3DModel::sharedShadowSystem, shadowParticles);
    clearIfOwn(GameProjectile::shadowParticles, shadowParticles);
    clearIfOwn(Game3DModel::sharedBloodEffects, bloodEffects);
    clearIfOwn(sharedNormalParticles, normalParticles_);
    clearIfOwn(Game3DModel::sharedSparkEffects, sparkParticles_);
    clearIfOwn(GameProjectile::trailEffects, sparkParticles_);
    clearIfOwn(GameProjectile::beamEffects, shootingEffects_);
    clearIfOwn(sharedEnvironmentEffects, environmentEffects_);

    GameApplication* app = GameApplication::current();
    if (!app || app->getState() != GameApplication::BATTLE_STATE) {
        if (GameLevel* level = GameLevel::currentLevel()) level->stop(false);
        GameSpawnPoint::destroyAll();
    }
    resumeEveryPause();
    GameBehaviorRegistry::applyPendingGroupMoves();

    applicationEvents().removeListenersOf(this);
    if (IGameNetwork* network = IGameNetwork::instance()) network->removeEventListenersOf(this);
    if (!keepCursor) setCursorState(1);
}

void Game3DEnvironment::onSceneSet() {
    Layer3D::onSceneSet();
    startBattle();
}

void Game3DEnvironment::startBattle() {
    const bool groundLoaded = worldModel && worldModel->modelData && worldModel->modelData->loaded;
    if (groundLoaded && !GameProjectile::groundModel) GameProjectile::groundModel = worldModel;
    if (!controlledCharacter_) setControlledCharacter(new Game3DModel("", 0));
    setMoveInput(0);
    setAttackInput(0);
    if (Game3DModel* c = controlledCharacter_) {
        c->setFloatProperty("hp", c->hp, true);
        c->setFloatProperty("maxHp", c->maxHp, true);
    }
    if (createReviveMarkers && playerCharacters.size() > 1) makeReviveMarkers(this);
    if (!keepCursor) setCursorState(0);
}

void Game3DEnvironment::updatePauseProofBehaviours() {
    for (size_t i = 0; i < pauseProofBehaviours.size();) {
        DisplayObject* d = pauseProofBehaviours[i].get();
        auto* b = dynamic_cast<IGameBehavior*>(d);
        if (b && !d->isReleased()) b->update();
        d = pauseProofBehaviours[i].get();
        auto* effect = dynamic_cast<Effect*>(d);
        if (!d || d->isReleased() || (effect && effect->isComplete())) {
            pauseProofBehaviours.erase(pauseProofBehaviours.begin() + ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void Game3DEnvironment::showSteppedFighters() {
    fighterTable_.refresh();
    Game3DModel::presentFighters(fighterTable_);
}

void Game3DEnvironment::update() {
    const bool paused = GameBehaviorRegistry::isGlobalPaused();
    if (paused || battleWon || battleLost) {
        GameBehaviorRegistry::updateAll();
        // The fighters ran (the battle is over, not paused): they are shown.
        if (!paused) showSteppedFighters();
        updatePauseProofBehaviours();
    } else {
        ++frameCounter;
        pauseProofBehaviours.clear();
        if (flashFrames > 0 && --flashFrames == 0 && flashLight) flashLight->turnOff();
        GameBehaviorRegistry::updateAll();
        showSteppedFighters();
        if (Game3DModel* c = controlledCharacter_) {
            lastCharacterPosition[0] = c->x;
            lastCharacterPosition[1] = c->y;
            lastCharacterPosition[2] = c->z;
        }
        if (Camera* cam = Layer3D::camera) {
            const Vector3 p = cam->getPosition();
            lastCameraPosition[0] = p.x;
            lastCameraPosition[1] = p.y;
            lastCameraPosition[2] = p.z;
        }
        updateGroundProps();
    }

    float x = 0.0f, y = 0.0f;
    if (controlEnabled && !paused) {
        x = moveInput[0];
        y = moveInput[1];
    } else {
        moveInput[0] = moveInput[1] = 0.0f;
    }
    if (controlEnabled && (moveChanged || attackInput != 0) && controlledCharacter_) {
        lockstep().queueActionWithTarget(kMoveAction, ILockstep::QUEUE_FORCE, controlledCharacter_->unitNumber, x, y,
                                         float(attackInput), 0.0f, 0.0f);
    }
    moveChanged = false;
    attackInput = 0;
    updateAbilityUses();

    IGameNetwork* network = IGameNetwork::instance();
    if (network && network->isInMatch() && loseWhenTeamDead && !teamHasLivingCharacter() && !battleWon &&
        !battleLost) {
        dispatchApplicationEvent(kBattleLost);
    }
}

void Game3DEnvironment::onCharacterAttackEffect() {
    if (controlledCharacter_ && controlledCharacter_->attackingWeapon) {
        onWeaponEffect(controlledCharacter_->attackingWeapon);
    }
}

void Game3DEnvironment::onCharacterAttackEnded() {
    if (controlledCharacter_ && controlledCharacter_->attackingWeapon) {
        onWeaponAttackEnded(controlledCharacter_->attackingWeapon);
    }
}

void Game3DEnvironment::onCharacterHit(Event* event) {
    auto* data = dynamic_cast<DataEvent*>(event);
    if (!data) return;
    onDamageTaken(data->getFloat("damage"), data->getFloat("x"), data->getFloat("y"), data->getFloat("z"));
}

void Game3DEnvironment::restoreControl() {
    controlEnabled = true;
    GameWeaponButton::enableAll();
}

void Game3DEnvironment::suspendControl(float delay) {
    cancelTargeting();
    setMoveInput(0);
    lookVelocity[0] = lookVelocity[1] = lookVelocity[2] = 0.0f;
    controlEnabled = false;
    GameWeaponButton::disableAll();
    const SpecificFunctor<Self> restore(this, &Self::restoreControl);
    globalDelayObject().cancelDelayedCall(restore);
    if (delay > 0.0f) globalDelayObject().delayCall(restore, nullptr, delay);
}

void Game3DEnvironment::setControlledCharacter(Game3DModel* fighter) {
    if (Game3DModel* old = controlledCharacter_) {
        if (keepOldCharacter || characterReplaced) {
            listenToCharacter(old, false);
            if (!characterReplaced && old->parent == this) removeChild(old);
        } else {
            listenToCharacter(old, false);
            if (old->parent == this) removeChild(old);
            old->destroy(true);
        }
        if (!characterReplaced) {
            aimPoints.erase(old->unitNumber);
            pendingAbilityUses.erase(old->unitNumber);
            playerCharacters.erase(old->unitNumber);
        }
    }
    watchPointer(&controlledCharacter_, fighter);
    if (!fighter) return;
    IGameNetwork* network = IGameNetwork::instance();
    addPlayerCharacter(fighter, network ? network->localPlayerNumber() : 1);
    fighter->clearOrder();
    if (!characterReplaced) setCameraFocus(0.0f, 0.0f, 0.0f);
    listenToCharacter(fighter, true);
    // Set, not bound: a bound property would point into a deleted fighter.
    EventDispatcher& app = applicationEvents();
    app.addIntProperty("characterId", fighter->getId(), true);
    app.addFloatProperty("characterHP", fighter->hp, true);
    app.addFloatProperty("characterMaxHP", fighter->maxHp, true);
}

void Game3DEnvironment::addPlayerCharacter(Game3DModel* fighter, int32_t playerNumber) {
    if (!fighter) return;
    fighter->playerControlled = 1;
    fighter->animateDeath = 0;
    fighter->removeAfterDeath = 0;
    fighter->stunKeepsPath = 0;
    fighter->slowAffectsAnimation = 0;
    fighter->dashing = 0;
    fighter->setPlayerNumber(playerNumber);
    if (Game3DMovement* m = fighter->movement) {
        m->facePath = 0;
        m->stop(false);
    }
    if (fighter->parent != this) addChild(fighter);
    const auto old = playerCharacters.find(fighter->unitNumber);
    if (old == playerCharacters.end() || old->second != fighter) {
        fighter->addEventListener(Event::DELETED, SpecificFunctor<Self, Event*>(this, &Self::onCharacterDeleted));
    }
    playerCharacters[fighter->unitNumber] = fighter;
    if (fighter->team != kNoTeam) teams.insert(fighter->team);
}

void Game3DEnvironment::replaceControlledCharacter(Game3DModel* fighter) {
    if (fighter == controlledCharacter_) return;
    characterReplaced = true;
    setControlledCharacter(fighter);
}

void Game3DEnvironment::onPausedChanged(int32_t paused) {
    if (paused != 0) {
        globalDelayObject().pauseDelayedCallsOf(this);
    } else {
        globalDelayObject().resumeDelayedCallsOf(this);
    }
}

void Game3DEnvironment::setTimeScale(float scale, float duration) {
    GameBehaviorRegistry::setGlobalTimeScale(scale);
    DelayObject& delays = globalDelayObject();
    delays.setDelaySpeedOf(this, -1, scale);
    globalAnimator().setAnimationSpeedOf(this, scale);
    const SpecificFunctor<Self> reset(this, &Self::resetTimeScale);
    delays.cancelDelayedCall(reset);
    if (duration > 0.0f) {
        // In real seconds: a stopped clock (scale 0) would never reach it.
        delays.delayCall(reset, nullptr, duration);
        delays.setDelaySpeed(reset, -1, 1.0f);
    }
}

void Game3DEnvironment::resetTimeScale() { setTimeScale(1.0f, 0.0f); }

void Game3DEnvironment::updateCamera() {
    Camera* cam = Layer3D::camera;
    ISoundEngine* sound = ISoundEngine::current();
    if (!cam || !sound) return;
    Vector3 forward, up, right;
    cam->getAxes(forward, up, right);
    const Vector3 p = cam->getPosition();
    sound->setListenerPosition(p.x, p.y, p.z);
    sound->setListenerOrientation(forward.x, forward.y, forward.z, up.x, up.y, up.z);
}

void Game3DEnvironment::executeAction(const LockstepAction& action) {
    const auto it = playerCharacters.find(action.intParam);
    if (it == playerCharacters.end()) return;
    Game3DModel* c = it->second;
    if (action.actionId == kAbilityAtPointAction) {
        const std::array<float, 4> use{action.params[0], action.params[1], action.params[2], action.params[3]};
        aimPoints[c->unitNumber] = use;
        pendingAbilityUses[c->unitNumber] = use;
        if (c == controlledCharacter_) dispatchApplicationEvent(kAbilityUseQueued);
    } else if (action.actionId == kMoveAction) {
        moveCharacter(c, action.params[0], action.params[1]);
        // Attacks only when asked to.
        if (action.params[2] != 0.0f) attack(c, 0.0f, 0.0f);
    }
}

void Game3DEnvironment::setMoveInput(int32_t moved) {
    moveChanged = true;
    Game3DModel* c = controlledCharacter_;
    if (moved == 0 || !controlEnabled || GameBehaviorRegistry::isGlobalPaused() || (c && c->isStunned()) ||
        Window::openWindowCount >= 1) {
        moveInput[0] = moveInput[1] = 0.0f;
        return;
    }
    const EventDispatcher& app = applicationEvents();
    float x = app.getFloatProperty("moveX");
    float y = app.getFloatProperty("moveY");
    if (x == 0.0f && y == 0.0f) {
        // A deflected stick is never sent as no input.
        x = 0.0001f;
    } else if (!analogMove) {
        float length = std::sqrt(x * x + y * y);
        if (length == 0.0f) length = 1.0f;
        x /= length;
        y /= length;
    }
    moveInput[0] = x;
    moveInput[1] = y;
}

void Game3DEnvironment::setAttackInput(int32_t value) {
    if (!controlEnabled) {
        if (value == 0) attackInput = 0;
        return;
    }
    if (value != 0 && GameBehaviorRegistry::isGlobalPaused()) return;
    attackInput = value;
}

void Game3DEnvironment::addPauseProofEffect(DisplayObject* effect) {
    if (!effect) return;
    addChild(effect);
    if (GameBehaviorRegistry::isGlobalPaused() && targetingTimeScale == 0.0f) pauseProofBehaviours.emplace_back(effect);
    if (auto* b = dynamic_cast<IGameBehavior*>(effect)) b->setTimeScale(GameBehaviorRegistry::globalTimeScale());
}

void Game3DEnvironment::flashLightAt(float x, float y, float z, float seconds, float r, float g, float b) {
    if (!flashLight) return;
    // A flash shorter than a frame still lasts one.
    flashFrames = std::max(1, countToInt(double(seconds) * double(frameRate())));
    flashLight->setPosition(x, y, z);
    if (r >= 0.0f || g >= 0.0f || b >= 0.0f) {
        // Colours outside 0-255 (or not finite) would not convert.
        const auto channel = [](float v) {
            return uint8_t(std::isfinite(v) ? std::fmin(std::fmax(v, 0.0f), 255.0f) : 0.0f);
        };
        flashLight->setColor(channel(r), channel(g), channel(b));
    }
    flashLight->turnOn();
}

void Game3DEnvironment::onWeaponEffect(GameWeapon* weapon) {
    if (!weapon) return;
    if (weapon == selectedAbility) dispatchApplicationEvent(kAbilityEffect);
    Game3DModel* c = controlledCharacter_;
    const float s = weapon->shakeStrength;
    if (s > 0.0f && (!shakeOnlyOnHit || (c && c->lastAttackHit)) && Layer3D::camera) {
        Layer3D::camera->shake(int32_t(s), localRandomFloat(0.75f * s, s), s * 0.06f);
    }
    if (flashLight && weapon->showShotEffect && c && c->lastAttackHit) {
        Vector3 point;
        if (c->hasAttachPoint(c->muzzleDummyName)) {
            const std::array<float, 3> p = c->getAttachPointPosition(c->muzzleDummyName, true);
            point = {p[0], p[1], p[2]};
        } else {
            const Vector3 forward = c->getForwardVector();
            point = {c->x + 12.0f * forward.x, c->y + 12.0f * forward.y, c->z + 12.0f * forward.z};
        }
        flashLightAt(point.x, point.y, point.z, 0.1f, weapon->shotEffectColor[0],
                     weapon->shotEffectColor[1], weapon->shotEffectColor[2]);
    }
}

void Game3DEnvironment::onCharacterHpChanged(float value) {
    applicationEvents().setFloatProperty("characterHP", value, true);
}

void Game3DEnvironment::onCharacterMaxHpChanged(float value) {
    applicationEvents().setFloatProperty("characterMaxHP", value, true);
}

void Game3DEnvironment::onCharacterDeltaHp(float value) {
    applicationEvents().setFloatProperty("characterHpChanged", value, true);
}

void Game3DEnvironment::onDamageTaken(float damage, float x, float y, float z) {
    applicationEvents().setFloatProperty("damageTaken", damageTaken + damage, true);
}

void Game3DEnvironment::onControlledCharacterDeath(int32_t dead) {
    if (dead == 0) {
        battleLost = false;
        restoreControl();
        return;
    }
    if (loseWhenTeamDead) {
        if (teamHasLivingCharacter()) {
            suspendControl(0.0f);
        } else {
            dispatchApplicationEvent(kBattleLost);
        }
    }
    cancelTargeting();
}

void Game3DEnvironment::onGameLeft(Event*) {
    IGameNetwork* network = IGameNetwork::instance();
    const int32_t local = network ? network->localPlayerNumber() : 1;
    // A copy: removing changes the table.
    std::vector<int32_t> units;
    for (const auto& [unit, c] : playerCharacters) {
        if (c->playerNumber != local) units.push_back(unit);
    }
    for (int32_t unit : units) removePlayerCharacter(unit);
}

void Game3DEnvironment::removePlayerCharacters(int32_t playerNumber) {
    std::vector<int32_t> units;
    for (const auto& [unit, c] : playerCharacters) {
        if (c->playerNumber == playerNumber) units.push_back(unit);
    }
    for (int32_t unit : units) removePlayerCharacter(unit);
}

void Game3DEnvironment::removePlayerCharacter(int32_t unitNumber) {
    const auto it = playerCharacters.find(unitNumber);
    if (it == playerCharacters.end() || it->second == controlledCharacter_) return;
    Game3DModel* c = it->second;
    // Out of the table first: its death may delete it.
    playerCharacters.erase(it);
    aimPoints.erase(unitNumber);
    pendingAbilityUses.erase(unitNumber);
    c->removeEventListenersOf(this);
    forgetReviveMarker(this, unitNumber);
    Reference alive(c);
    c->die();
    if (!alive.get()) return;
    // A leaver's body ends on its last frame instead of looping on.
    c->setStopAtEnd(true);
    c->setTargetable(0);
    if (GameBehaviorRegistry::isGlobalPaused()) c->stop();
}

void Game3DEnvironment::onBattleLost(Event*) {
    if (battleLost || battleWon) return;
    battleLost = true;
    setMoveInput(0);
    GameSpawnPoint::cancelAll();
    resetTimeScale();
}

void Game3DEnvironment::onBattleWon(Event*) {
    if (battleLost || battleWon) return;
    battleWon = true;
    setMoveInput(0);
    GameSpawnPoint::cancelAll();
    resetTimeScale();
}

void Game3DEnvironment::showShotEffect(const Vector3& from, const Vector3& to, float size, uint32_t colour) {
    if (!shootingEffects_) return;
    fighterEffects().addBolt(shootingEffects_, float((colour >> 16) & 0xFF), float((colour >> 8) & 0xFF),
                             float(colour & 0xFF), from.x, from.y, from.z, to.x, to.y, to.z, size, 1.0f, 0.0f);
}

void Game3DEnvironment::listenToCharacter(Game3DModel* fighter, bool on) {
    if (!on) {
        fighter->removeEventListener(Game3DModel::ATTACK_EFFECT,
                                     SpecificFunctor<Self>(this, &Self::onCharacterAttackEffect));
        fighter->removeEventListener(Game3DModel::ATTACK_ENDED,
                                     SpecificFunctor<Self>(this, &Self::onCharacterAttackEnded));
        fighter->removeEventListener(Game3DModel::HIT, SpecificFunctor<Self, Event*>(this, &Self::onCharacterHit));
        fighter->removePropertyListenersOf(this);
        return;
    }
    fighter->addEventListener(Game3DModel::ATTACK_EFFECT, SpecificFunctor<Self>(this, &Self::onCharacterAttackEffect));
    fighter->addEventListener(Game3DModel::ATTACK_ENDED, SpecificFunctor<Self>(this, &Self::onCharacterAttackEnded));
    fighter->addEventListener(Game3DModel::HIT, SpecificFunctor<Self, Event*>(this, &Self::onCharacterHit));
    fighter->addPropertyListener("hp", SpecificFunctor<Self, float>(this, &Self::onCharacterHpChanged));
    fighter->addPropertyListener("maxHp", SpecificFunctor<Self, float>(this, &Self::onCharacterMaxHpChanged));
    fighter->addPropertyListener("deltaHp", SpecificFunctor<Self, float>(this, &Self::onCharacterDeltaHp));
    fighter->addPropertyListener("dead", SpecificFunctor<Self, int32_t>(this, &Self::onControlledCharacterDeath));
}

void Game3DEnvironment::onCharacterDeleted(Event* event) {
    if (!event) return;
    for (auto it = playerCharacters.begin(); it != playerCharacters.end(); ++it) {
        if (static_cast<EventDispatcher*>(it->second) != event->target) continue;
        aimPoints.erase(it->first);
        pendingAbilityUses.erase(it->first);
        playerCharacters.erase(it);
        return;
    }
}

bool Game3DEnvironment::teamHasLivingCharacter() const {
    if (!controlledCharacter_) return false;
    for (const auto& [unit, c] : playerCharacters) {
        if (c->hp > 0.0f && c->team == controlledCharacter_->team) return true;
    }
    return false;
}

void Game3DEnvironment::dispatchApplicationEvent(int32_t type) { applicationEvents().dispatchEvent(type); }

}  // namespace keld
