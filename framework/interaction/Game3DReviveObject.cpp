#include "framework/interaction/Game3DReviveObject.h"

#include "engine/app/GameNetwork.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataCollection.h"
#include "engine/localisation/Labels.h"
#include "engine/particles/Effect.h"
#include "engine/scene/primitive/Cylinder.h"
#include "engine/sound/SoundManager.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterEffects.h"

namespace keld {

namespace {

constexpr float kReviveRadius = 80.0f;
constexpr float kReviveSeconds = 10.0f;
constexpr float kColumnHeight = 1200.0f;
constexpr float kReviveScanInterval = 0.25f;
constexpr float kReviveMessageSeconds = 2.0f;
constexpr int kReviveMessageKind = -1;
constexpr int kReviveEasing = 2;
// 90 degrees a second.
constexpr float kColumnTurnPerThirtieth = 3.0f;
constexpr float kReviveLayerSeconds = 999999.0f;
constexpr float kReviveLayerDefaultFade = -1.0f;

void reviveDispatch(int32_t type) { applicationEvents().dispatchEvent(type); }

}  // namespace

Game3DReviveObject::Game3DReviveObject(Game3DModel* fighter, DataCollection* teammates, bool isAlly)
    : Game3DInteractiveModel(std::string(), 0), ally(isAlly) {
    className_ = "Game3DReviveObject";
    triggerRadius = kReviveRadius;
    activationDelay = kReviveSeconds;
    height = kColumnHeight;
    showShadow = 0;
    removeAfterDeath = 0;
    scanWhileActive = true;
    Game3DInteractiveModel::setInputEnabled(false);
    setRevivedFighter(fighter);
    setCollectionTrigger(teammates, true, triggerRadius, kReviveScanInterval);
}

Game3DReviveObject::~Game3DReviveObject() { setRevivedFighter(nullptr); }

DisplayObject* Game3DReviveObject::effectsLayer() const {
    if (auto* world = dynamic_cast<DisplayObject*>(currentBattleWorld())) return world;
    return parent;
}

void Game3DReviveObject::update() {
    Game3DModel* fighter = revivedFighter;
    if (!fighter) {
        deactivate(0.0f);
        hideReviveEffects();
        setInputEnabled(false);
        return;
    }
    copyPositionFrom(*fighter);
    if (reviveSphere) reviveSphere->copyPositionFrom(*fighter);
    if (!isInputEnabled() && fighter->dead) setInputEnabled(true);
    if (isInputEnabled() && !announced) announce();
    if (!isInputEnabled() && announced) {
        hideReviveEffects();
        announced = false;
    }

    const Reference alive(this);
    Game3DInteractiveModel::update();
    if (!alive.get() || isReleased()) return;
    setTargetable(isInputEnabled() ? 1 : 0);

    if (!reviving) return;
    Game3DModel* by = interactor.get();
    if (!by || by->dead || by->isReleased()) {
        deactivate(0.0f);
        return;
    }
    DataEvent countdown(kReviveCountdown);
    countdown.setFloat("timeRemaining",
                       globalDelayObject().delayTimeLeft(SpecificFunctor(this, &Game3DInteractiveModel::expire)));
    applicationEvents().dispatch(countdown);
}

void Game3DReviveObject::announce() {
    Game3DModel* fighter = revivedFighter;
    if (triggerCollection && !triggerCollection->empty()) showReviveEffects();
    IBattleWorld* world = currentBattleWorld();
    Game3DModel* controlled = world ? world->controlledCharacter() : nullptr;
    IGameNetwork* network = IGameNetwork::instance();
    if (!ally || (controlled && controlled->dead)) {
        const int32_t local = network ? network->localPlayerNumber() : 1;
        if (fighter && fighter->playerNumber == local) reviveDispatch(kReviveEnded);
    } else {
        GameNetworkPlayer* player =
            network && fighter ? network->findPlayerByNumber(fighter->playerNumber, true) : nullptr;
        // A peer's name is outside text: no markup may come through it.
        const std::string name =
            player && !player->displayName.empty() ? escapeLabelArgument(player->displayName) : "Your ally";
        showNotification(name + " is dead, stand near his body to revive him!", kReviveMessageKind,
                         kReviveMessageSeconds);
    }
    announced = true;
}

bool Game3DReviveObject::activate(float) {
    const bool started = Game3DInteractiveModel::activate(0.0f);
    if (started) reviving = true;
    return started;
}

bool Game3DReviveObject::deactivate(float delay) {
    const bool ended = Game3DInteractiveModel::deactivate(delay);
    if (ended) {
        reviving = false;
        reviveDispatch(kReviveEnded);
        globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Game3DInteractiveModel::expire));
    }
    return ended;
}

void Game3DReviveObject::expire() {
    reviving = false;
    if (Game3DModel* fighter = revivedFighter) {
        fighter->revive(fighter->maxHp * reviveHealthFraction);
        fighter->actionState = Game3DModel::ACTION_GETTING_UP;
        fighter->playOneShot(fighter->getupAnimationName, true, 1.0f);
        fighter->stun(fighter->getAnimationDuration(""), false);
    }
    setInputEnabled(false);
    if (!reviveSound.empty()) SoundManager::playAt(reviveSound, x, y, z);
}

void Game3DReviveObject::addAuraLayer(int32_t kind, float a, float b, float c) {
    auraLayers.push_back({kind, a, b, c});
}

void Game3DReviveObject::showReviveEffects() {
    DisplayObject* layer = effectsLayer();
    if (!reviveAura && !auraLayers.empty() && layer) {
        const float size = triggerRadius / 40.0f;
        if (Effect* aura = fighterEffects().makeAuraEffect(size)) {
            auraSize_ = size;
            aura->width *= 1.25f;
            aura->depthSize *= 1.25f;
            aura->onDimensionsChanged();
            aura->follow(static_cast<DisplayObject*>(this), std::string(), true, false, 0.0f, 0.0f, 0.0f);
            aura->play(0.0f);
            layer->addChild(aura);
            watchPointer(&reviveAura, aura);
        }
    }
    if (showSphere && layer) {
        if (!reviveSphere) {
            auto* column = new Cylinder(kColumnSegments, true, true, triggerRadius, triggerRadius, height);
            column->alpha = 0.0f;
            column->setScale(1.0f, 0.0f, 1.0f);
            column->setIgnoreLighting(true);
            column->setCullMode(1, true);
            column->setTexture(kColumnTexture);
            column->setColorHex(0xFFFFFF);
            if (revivedFighter) column->copyPositionFrom(*revivedFighter);
            layer->addChild(column);
            watchPointer(&reviveSphere, column);
            column->setRotation(0.0f, 0.0f, 0.0f);
            auto* turn = AnimationTemplated<FloatRotationTransform>::allocate();
            turn->setAnimationTarget(column);
            turn->setValueAddress(&column->rotationY);
            turn->setContinuous(kColumnTurnPerThirtieth);
            globalAnimator().addAnimation(turn, 0, 1, 1.0f, 0.0f, 0.0f);
        }
        animateAlpha(reviveSphere, kReviveEasing, 0, 0.5f, 0.5f, 0.0f);
        animateProperty(reviveSphere, reviveSphere->animatedScale(1), 1.0f, 1.5f, kReviveEasing, 0.0f,
                        AnimatedProperty::Scale);
    }
    if (reviveAura) {
        for (size_t i = 0; i < auraLayers.size(); ++i) {
            const AuraLayer& l = auraLayers[i];
            fighterEffects().addAura(reviveAura, std::to_string(i), l.kind, int32_t(l.a), int32_t(l.b),
                                     int32_t(l.c), auraSize_, kReviveLayerSeconds, kReviveLayerDefaultFade);
        }
    }
}

void Game3DReviveObject::hideReviveEffects() {
    if (reviveAura) fighterEffects().removeAllAuras(reviveAura);
    if (reviveSphere) {
        animateAlpha(reviveSphere, kReviveEasing, 0, 0.5f, 0.0f, 0.0f);
        animateProperty(reviveSphere, reviveSphere->animatedScale(1), 0.0f, 0.5f, kReviveEasing, 0.0f,
                        AnimatedProperty::Scale);
    }
}

void Game3DReviveObject::setRevivedFighter(Game3DModel* fighter) {
    const SpecificFunctor listener(this, &Game3DReviveObject::onRevivedFighterDeleted);
    if (revivedFighter) revivedFighter->removePropertyListener("deleted", listener);
    revivedFighter = fighter;
    if (fighter) fighter->addPropertyListener("deleted", listener);
}

void Game3DReviveObject::onRevivedFighterDeleted() { revivedFighter = nullptr; }

}  // namespace keld
