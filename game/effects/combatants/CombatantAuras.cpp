#include "game/effects/combatants/CombatantAuras.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/Animation.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/sound/SoundManager.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/behaviour/Behavior.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/ShieldAuraEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/ICombatant.h"

namespace keld {

namespace {

constexpr float kAuraTint = 0.9f;
// Auras meant to last until removed.
constexpr float kUntilRemoved = 1000000.0f;
constexpr float kDefaultInterval = -1.0f;
// At and above this height a combatant stands on a wall or tower.
constexpr float kWallHeight = 100.0f;
constexpr int32_t kWhite = 0xFFFFFF;

RgbInts rgbOf(int32_t colour) { return unpackRgb(uint32_t(colour == -1 ? kWhite : colour)); }

AuraRecord* addColouredAura(AuraEffect* aura, const std::string& name, int32_t type, int32_t colour, float size,
                            float duration, float interval) {
    const RgbInts c = rgbOf(colour);
    return aura->addAura(name, type, c.r, c.g, c.b, size, duration, interval, 0.0f);
}

// Ends an effect so that it fades out and goes.
void stopAndRelease(DisplayObject* object) {
    if (auto* effect = dynamic_cast<Effect*>(object)) {
        effect->releaseOnFinish = true;
        effect->stop();
    }
}

// Shrinks the object to nothing, the last axis removing it.
void shrinkAway(DisplayObject* object, float seconds) {
    for (int axis = 0; axis < 3; ++axis) {
        Animation* a = animateObjectScale(object, axis, 0.0f, seconds, kEaseQuadOut, 0.0f);
        if (a && axis == 2) a->setRemoveTargetWhenDone(true);
    }
}

void addFourAuras(AuraEffect* aura, const std::string& name, Game3DModel* combatant, int32_t colour,
                  float duration) {
    const float own = aura->getSize();
    addColouredAura(aura, name + "1", 6, colour, 1.0f, duration, kDefaultInterval);
    addColouredAura(aura, name + "2", 8, colour, own, duration, kDefaultInterval);
    if (combatant->getPosition().y < kWallHeight) {
        addColouredAura(aura, name + "3", 14, colour, 1.0f, duration, kDefaultInterval);
        addColouredAura(aura, name + "4", 12, colour, own, duration, kDefaultInterval);
    }
}

void removeFourAuras(AuraEffect* aura, const std::string& name) {
    if (!aura) return;
    for (const char* n : {"1", "2", "3", "4"}) aura->removeAura(name + n);
}

AuraEffect* ringAuraOf(Game3DModel* combatant) {
    auto* fighter = dynamic_cast<ICombatant*>(combatant);
    return fighter ? dynamic_cast<AuraEffect*>(fighter->glowAuraEffect()) : nullptr;
}

}  // namespace

void spawnChargeEffect(Game3DModel* combatant, int32_t, int32_t colour, float strength) {
    if (!combatant || !effectsLayer3D() || strength == 0.0f || !std::isfinite(strength)) return;
    const RgbInts rgb = rgbOf(colour);
    const float c = strength > 0.0f ? 0.2f + 0.8f * strength : localRandomFloat(0.8f, 1.0f);
    const Vector3 at = combatant->getCenterPosition();
    const int32_t count = int32_t(1.0f + 7.0f * strength);
    if (count >= 1 && finiteValues({at.x, at.y, at.z})) {
        if (SingleParticleEffects* sparks = Game3DModel::sharedSparkEffects) {
            sparks->spawnSphereInward(14, count, rgb.r, rgb.g, rgb.b, c, at.x, at.y, at.z, 0.5f * c, 0.5f * c,
                                      60.0f * c, 1.0f);
        }
    }
    if (auto* aura = dynamic_cast<AuraEffect*>(combatant->getAuraEffect())) {
        aura->addAura("charge1", 2, rgb.r, rgb.g, rgb.b, 1.5f * c, 0.01f, kDefaultInterval, 0.0f);
    }
}

ShieldAuraEffect* addShieldAura(Game3DModel* combatant, const std::string& name, int32_t colour,
                                bool sizeFromModel, float size) {
    Layer3D* layer = effectsLayer3D();
    if (!combatant || !layer) return nullptr;
    const float centreHeight = combatant->centerOffset[1];
    if (sizeFromModel) size = 1.25f * std::max(centreHeight, combatant->radius);
    if (!finiteValues({size, centreHeight})) return nullptr;
    auto* shield = new ShieldAuraEffect(36, size / 40.0f);
    shield->setName(combatant->getIdString() + name);
    shield->releaseOnFinish = true;
    const RgbInts c = rgbOf(colour);
    shield->setColor1(c.r, c.g, c.b, kAuraTint);
    shield->height = 2.0f * centreHeight;
    shield->onDimensionsChanged();
    shield->play(0.0f);
    layer->addChild(shield);
    if (!sizeFromModel) shield->scaleY = 0.5f;
    Behavior::follow(shield, combatant, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    return shield;
}

bool removeShieldAura(Game3DModel* combatant, const std::string& name) {
    Layer3D* layer = effectsLayer3D();
    if (!combatant || !layer) return false;
    const std::string full = combatant->getIdString() + name;
    bool found = false;
    while (DisplayObject* object = layer->getChildByName(full)) {
        found = true;
        object->setName(std::string());
        if (dynamic_cast<ShieldAuraEffect*>(object)) stopAndRelease(object);
        else shrinkAway(object, 0.5f);
    }
    return found;
}

void addTauntAura(const std::string& name, Game3DModel* combatant, int32_t colour, int32_t secondColour) {
    Layer3D* layer = effectsLayer3D();
    if (!combatant || !layer) return;
    const Vector3 at = combatant->getPosition();
    const float centreHeight = combatant->centerOffset[1];
    if (!finiteValues({at.x, at.y, at.z, centreHeight})) return;
    auto* burst = new EnergyExplosionEffect(0.7f);
    const RgbInts second = rgbOf(secondColour);
    burst->setColor1(second.r, second.g, second.b, kAuraTint);
    burst->setPosition(at.x, at.y, at.z);
    burst->play(0.0f);
    layer->addChild(burst);

    auto* aura = new AuraEffect(0.75f);
    aura->setName(combatant->getIdString() + name);
    aura->releaseOnFinish = true;
    aura->height = centreHeight;
    aura->onDimensionsChanged();
    const float own = aura->getSize();
    addColouredAura(aura, "tauntlight", 6, colour, 1.0f, kUntilRemoved, kDefaultInterval);
    addColouredAura(aura, "tauntswirl", 8, secondColour, own, kUntilRemoved, kDefaultInterval);
    addColouredAura(aura, "tauntcharge", 11, secondColour, own, kUntilRemoved, kDefaultInterval);
    aura->play(0.0f);
    layer->addChild(aura);
    if (auto* fighter = dynamic_cast<ICombatant*>(combatant)) fighter->setNamedEffect(name, aura);
    Behavior::follow(aura, combatant, 0.0f, centreHeight - 0.5f * aura->height, 0.0f, 0.0f, 0.0f, 0.0f);
}

void removeTauntAura(const std::string& name, Game3DModel* combatant) {
    Layer3D* layer = effectsLayer3D();
    if (!combatant || !layer) return;
    const std::string full = combatant->getIdString() + name;
    while (DisplayObject* object = layer->getChildByName(full)) {
        object->setName(std::string());
        stopAndRelease(object);
    }
    if (auto* fighter = dynamic_cast<ICombatant*>(combatant)) fighter->setNamedEffect(name, nullptr);
}

void addModelAura(const std::string& name, Game3DModel* combatant, int32_t colour, float duration) {
    if (!combatant || combatant->dead || !std::isfinite(duration)) return;
    if (auto* aura = dynamic_cast<AuraEffect*>(combatant->getAuraEffect())) {
        addFourAuras(aura, name, combatant, colour, duration);
    }
}

void removeModelAura(const std::string& name, Game3DModel* combatant) {
    if (!combatant) return;
    removeFourAuras(dynamic_cast<AuraEffect*>(combatant->getAuraEffect()), name);
}

void addModelSecondAura(const std::string& name, Game3DModel* combatant, int32_t colour, float duration) {
    if (!combatant || combatant->dead || !std::isfinite(duration)) return;
    if (AuraEffect* ring = ringAuraOf(combatant)) addFourAuras(ring, name, combatant, colour, duration);
}

void removeModelSecondAura(const std::string& name, Game3DModel* combatant) {
    if (!combatant) return;
    removeFourAuras(ringAuraOf(combatant), name);
}

void spawnChargeRing(Game3DModel* combatant, int32_t colour) {
    Layer3D* layer = effectsLayer3D();
    if (!combatant || !layer) return;
    auto* ring = new AuraEffect(0.72f);
    ring->height = 0.0f;
    ring->onDimensionsChanged();
    const float own = ring->getSize();
    for (const char* n : {"charge1", "charge2", "charge3"}) {
        addColouredAura(ring, n, 28, colour, own, kUntilRemoved, kDefaultInterval);
    }
    ring->follow(static_cast<DisplayObject*>(combatant), std::string(), false, false, combatant->centerOffset[0],
                 combatant->centerOffset[1], combatant->centerOffset[2]);
    ring->play(0.0f);
    for (int axis = 0; axis < 3; ++axis) animateObjectScale(ring, axis, 1.5f, 1.0f, kEaseQuintOut, 0.0f);
    if (Animation* fade = animateObjectAlpha(ring, 0.0f, 1.0f, kEaseQuadIn, 0.0f)) fade->setRemoveTargetWhenDone(true);
    layer->addChild(ring);
}

AuraEffect* updateChargingOrb(const std::string& name, int32_t colour, float size, float progress) {
    Game3DEnvironment* world = Game3DEnvironment::current();
    if (!effectsLayer3D() || !world || name.empty() || !finiteValues({size, progress})) return nullptr;
    auto* orb = dynamic_cast<AuraEffect*>(world->getChildByName(name));
    if (progress <= 0.0f) {
        if (orb) {
            orb->setName(std::string());
            stopAndRelease(orb);
        }
        return nullptr;
    }
    if (!orb) {
        orb = new AuraEffect(size);
        orb->setName(name);
        // Each call's layers replace the last: the orb grows with progress.
        orb->countReferences = 0;
        orb->height = 0.0f;
        orb->onDimensionsChanged();
        orb->play(0.0f);
        world->addChild(orb);
    }
    progress = std::min(progress, 1.0f);
    const float own = orb->getSize();
    if (progress >= 1.0f) {
        if (!orb->chargeBurst) {
            orb->chargeBurst = true;
            orb->removeAura("c1");
            const Vector3 at = orb->getPosition();
            spawnEnergyExplosion(colour, -1, at.x, at.y, at.z, 0.65f * own, 0.0f);
            SoundManager::playAt("magic-spell-impact4.wav", at.x, at.y, at.z);
        }
    } else {
        orb->chargeBurst = false;
        addColouredAura(orb, "c1", 11, colour, 0.7f * own, 0.1f, kDefaultInterval);
        addColouredAura(orb, "c2", 0, colour, own * progress, kUntilRemoved, kDefaultInterval);
        addColouredAura(orb, "c3", 28, colour, own * progress * 1.2f, kUntilRemoved, kDefaultInterval);
    }
    return orb;
}

void removeNamedEffect(const std::string& name, bool destroyNow) {
    Game3DEnvironment* world = Game3DEnvironment::current();
    if (!effectsLayer3D() || !world || name.empty()) return;
    DisplayObject* object = world->getChildByName(name);
    if (!object) return;
    object->setName(std::string());
    if (destroyNow) object->destroy(true);
    else stopAndRelease(object);
}

}  // namespace keld
