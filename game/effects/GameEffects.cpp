#include "game/effects/GameEffects.h"

#include <memory>

#include "engine/core/animation/Animation.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Easing.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/particles/ParticleModule.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/FortifyEffects.h"
#include "game/effects/auras/SwirlingEnergyEffect.h"
#include "game/effects/blood/BloodEffects.h"
#include "game/effects/combatants/CombatantAuras.h"
#include "game/effects/combatants/CombatantMarkers.h"
#include "game/effects/combatants/GroundProps.h"
#include "game/effects/combatants/WeaponEffects.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/fire/LightningEffect.h"
#include "game/effects/shots/ShootingEffects.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/ImpactShake.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/effects/weather/EnvironmentEffects.h"

namespace keld {

namespace {

constexpr float kEffectFadeSeconds = 0.25f;
// The seam's shockwave size is the effect's; the function's is 200 times it.
constexpr float kShockwaveSizeScale = 0.005f;

std::unique_ptr<GameEffects>& installed() {
    static std::unique_ptr<GameEffects> effects;
    return effects;
}

// What the camera follows is where shakes are measured from.
void followFocus(Event*) {
    IBattleWorld* world = currentBattleWorld();
    Game3DModel* followed = world ? world->controlledCharacter() : nullptr;
    if (followed) impactSettings().shakeFocusPoint = followed->getPosition();
}

// The blend mode before the install, put back by the uninstall.
uint8_t& blendModeBefore() {
    static uint8_t mode = 0;
    return mode;
}

FunctionFunctor<Event*> focusFunctor() { return FunctionFunctor<Event*>(&followFocus); }
FunctionFunctor<Event*> delayedShakeFunctor() { return FunctionFunctor<Event*>(&replayDelayedShake); }

}  // namespace

Effect* GameEffects::makeAuraEffect(float size) { return new AuraEffect(size); }

bool GameEffects::hasAuraLayer(Effect* effect, const std::string& name) {
    auto* aura = dynamic_cast<AuraEffect*>(effect);
    return aura && aura->hasAura(name);
}

void GameEffects::spawnDirtExplosion(float x, float y, float z, float size, float runTime) {
    keld::spawnDirtExplosion(x, y, z, size, runTime);
}

void GameEffects::addAura(Effect* effect, const std::string& name, int32_t kind, int32_t a, int32_t b, int32_t c,
                          float size, float seconds, float fade) {
    if (auto* aura = dynamic_cast<AuraEffect*>(effect)) aura->addAura(name, kind, a, b, c, size, seconds, fade, 0.0f);
}

void GameEffects::removeAllAuras(Effect* effect) {
    if (auto* aura = dynamic_cast<AuraEffect*>(effect)) aura->removeAllAuras();
}

Effect* GameEffects::makeBloodEffects() { return new BloodEffects(); }

void GameEffects::emitBlood(Effect* effect, int32_t count, float x, float y, float z, float size, float r, float g,
                            float b, float amount, float rotation) {
    if (auto* blood = dynamic_cast<BloodEffects*>(effect)) blood->bleed(count, x, y, z, size, r, g, b, amount, rotation);
}

Effect* GameEffects::makeShootingEffects(float value) { return new ShootingEffects(value); }

void GameEffects::addBolt(Effect* effect, float r, float g, float b, float fromX, float fromY, float fromZ, float toX,
                          float toY, float toZ, float width, float strength, float extra) {
    auto* shots = dynamic_cast<ShootingEffects*>(effect);
    if (!shots) return;
    shots->segmentedBeam(int32_t(r), int32_t(g), int32_t(b), Vector3{fromX, fromY, fromZ}, Vector3{toX, toY, toZ},
                         width, strength, extra);
}

Effect* GameEffects::makeEnvironmentEffects(Camera* camera, float a, float b, float c) {
    auto* weather = new EnvironmentEffects(camera, a, b);
    weather->streakLength = c;
    return weather;
}

Effect* GameEffects::makeLightningEffect(float fromX, float fromY, float fromZ, float toX, float toY, float toZ,
                                         float width) {
    return new LightningEffect(fromX, fromY, fromZ, toX, toY, toZ, width);
}

void GameEffects::setLightningLook(Effect* effect, uint32_t colour1, uint32_t colour2, float factor, float depth,
                                   float radius, float staticMode, float seconds, float rate) {
    auto* bolt = dynamic_cast<LightningEffect*>(effect);
    if (!bolt) return;
    bolt->setColor1Packed(colour1 & 0xFFFFFFu, factor);
    bolt->setColor2Packed(colour2 & 0xFFFFFFu, factor);
    if (staticMode != 0.0f) {
        bolt->setStatic(int32_t(depth), radius, rate);
    } else {
        bolt->mainDepth = LightningEffect::heldDepth(int32_t(depth));
        bolt->displacement = radius;
    }
    bolt->strikeTimer = seconds;
}

Effect* GameEffects::makeSwirlingEnergyEffect(float size, float period) { return new SwirlingEnergyEffect(size, period); }

void GameEffects::fadeOutAfter(Effect* effect, float seconds) {
    if (!effect || !(seconds > 0.0f)) return;
    if (auto* swirl = dynamic_cast<SwirlingEnergyEffect*>(effect)) {
        swirl->fadeOutAfter(seconds);
        return;
    }
    if (Animation* fade = animateObjectAlpha(effect, 0.0f, kEffectFadeSeconds, kEaseRegularOut, seconds)) {
        fade->setRemoveTargetWhenDone(true);
    }
}

void GameEffects::spawnImpactExplosion(int32_t kind, int32_t tint, float x, float y, float z, float size,
                                       float delay) {
    spawnExplosion(kind != 0, tint, x, y, z, size, delay);
}

void GameEffects::spawnEnergyExplosion(uint32_t colour1, uint32_t colour2, float x, float y, float z, float size,
                                       float delay) {
    keld::spawnEnergyExplosion(int32_t(colour1), int32_t(colour2), x, y, z, size, delay);
}

void GameEffects::spawnHandShockwave(Game3DModel* model, const std::string&, float size) {
    keld::spawnHandShockwave(model, size < 0.0f ? -1.0f : size / kShockwaveSizeScale);
}

void GameEffects::spawnEnergySphereBurst(Game3DModel* model, int32_t colour) {
    keld::spawnEnergySphereBurst(model, colour, 0.0f, 0.0f, 0.0f);
}

void GameEffects::spawnLightBeamEffect(Game3DModel* model, const std::string& bone, int32_t colour, float size,
                                       float seconds) {
    keld::spawnLightBeamEffect(model, bone, colour, size, seconds);
}

void GameEffects::spawnDirtExplosionEffect(float x, float y, float z, float size) {
    keld::spawnDirtExplosionEffect(false, x, y, z, size, 0.0f);
}

void GameEffects::spawnSilentEnergyExplosion(int32_t colour, float x, float y, float z, float size) {
    keld::spawnSilentEnergyExplosion(colour, -1, x, y, z, size, 0.0f);
}

void GameEffects::spawnSlashTrail(GameWeapon* weapon) { keld::spawnSlashTrail(weapon); }

void GameEffects::spawnChargeRing(Game3DModel* model, int32_t colour) { keld::spawnChargeRing(model, colour); }

void GameEffects::addModelAura(const std::string& tag, Game3DModel* model, int32_t colour, float seconds) {
    keld::addModelAura(tag, model, colour, seconds);
}

void GameEffects::removeModelAura(const std::string& tag, Game3DModel* model) { keld::removeModelAura(tag, model); }

void GameEffects::addShieldAura(Game3DModel* model, const std::string& tag, int32_t colour, float size) {
    keld::addShieldAura(model, tag, colour, false, size);
}

void GameEffects::removeShieldAura(Game3DModel* model, const std::string& tag) { keld::removeShieldAura(model, tag); }

void GameEffects::addTauntAura(const std::string& tag, Game3DModel* model, int32_t colour, int32_t colour2) {
    keld::addTauntAura(tag, model, colour, colour2);
}

void GameEffects::removeTauntAura(const std::string& tag, Game3DModel* model) { keld::removeTauntAura(tag, model); }

void GameEffects::spawnIceShards(float x, float y, float z) { keld::spawnIceShards(x, y, z, -1.0f, -1.0f); }

void GameEffects::addSteadfastRocks(Game3DModel* model, float seconds) { keld::addSteadfastRocks(model, seconds); }

void GameEffects::addWorldOverlay(Game3DModel* model, float seconds) { keld::addWorldOverlay(model, seconds); }

void GameEffects::startFortifyEffects() {
    if (FortifyEffects::current) FortifyEffects::current->fortifyFor(-1.0f);
}

void GameEffects::stopFortifyEffects() {
    if (FortifyEffects::current) FortifyEffects::current->stopFortify();
}

void installGameEffects() {
    if (!installed()) {
        installed() = std::make_unique<GameEffects>();
        blendModeBefore() = defaultBlendMode();
        GlobalEvents::addEventListener(GlobalEventIds::POST_UPDATE, focusFunctor());
    }
    setFighterEffects(installed().get());
    setGameEffects(installed().get());
    setDefaultBlendMode(1);
    const FunctionFunctor<Event*> shake = delayedShakeFunctor();
    GamePauseWindow::setDelayedShakeCallback(&shake);
}

void uninstallGameEffects() {
    if (!installed()) return;
    GlobalEvents::removeEventListener(GlobalEventIds::POST_UPDATE, focusFunctor());
    setFighterEffects(nullptr);
    setGameEffects(nullptr);
    GamePauseWindow::setDelayedShakeCallback(nullptr);
    setDefaultBlendMode(blendModeBefore());
    installed().reset();
}

GameEffects* installedGameEffects() { return installed().get(); }

}  // namespace keld
