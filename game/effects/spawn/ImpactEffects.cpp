#include "game/effects/spawn/ImpactEffects.h"

#include <cmath>

#include "engine/core/animation/Animation.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/sound/SoundManager.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/explosions/LightBeamExplosionEffect.h"
#include "game/effects/explosions/SnowExplosionEffect.h"
#include "game/effects/explosions/SparkExplosionEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/fire/LightningEffect.h"
#include "game/effects/spawn/ImpactShake.h"
#include "game/effects/spawn/SpawnEffects.h"

namespace keld {

namespace {

constexpr float kImpactTint = 0.9f;
constexpr float kScorchFade = 3.0f;
constexpr float kScorchPop = 0.2f;
constexpr float kScorchSortDistance = 1000000.0f;

ImpactSettings& settingsStore() {
    static ImpactSettings settings;
    return settings;
}

void impactTint(Effect* effect, int32_t colour) {
    const RgbInts c = unpackRgb(uint32_t(colour));
    effect->setColor1(c.r, c.g, c.b, kImpactTint);
}

// The parent when the gate holds and the values are finite.
DisplayObject* impactGate(std::initializer_list<float> values) {
    DisplayObject* parent = impactParent();
    return parent && finiteValues(values) ? parent : nullptr;
}

template <class E>
E* impactPlace(DisplayObject* parent, E* effect, float x, float y, float z, float delay) {
    effect->setPosition(x, y, z);
    effect->play(delay);
    parent->addChild(effect);
    return effect;
}

// The primary colour as stored, packed with each channel truncated.
int32_t storedColour(const Effect& effect) {
    return int32_t(floatsToRgb(effect.color1.x, effect.color1.y, effect.color1.z));
}

void shakeAndLight(const Effect& effect, float x, float y, float z, float size, float delay, bool shake,
                   bool light) {
    const ImpactSettings& s = settingsStore();
    if (shake && s.shakeOnImpact) shakeCameraAt(x, y, z, size, delay);
    if (light && s.flashLightOnImpact) addImpactLight(storedColour(effect), x, y, z, size, delay, -1.0f);
}

void playImpactSound(const std::vector<std::string>& sounds, float x, float y, float z, float delay) {
    if (!settingsStore().impactSoundsEnabled || sounds.empty()) return;
    const std::string& name = sounds[size_t(localRandomInt(0, int32_t(sounds.size()) - 1))];
    SoundManager::playAtAfter(name, delay, x, y, z);
}

EnergyExplosionEffect* energyExplosion(int32_t colour, int32_t secondColour, float x, float y, float z, float size,
                                       float delay, bool silent) {
    DisplayObject* parent = impactGate({x, y, z, size, delay});
    if (!parent) return nullptr;
    auto* effect = new EnergyExplosionEffect(size);
    effect->withSparks = false;
    effect->withRays = silent;
    if (colour != -1) impactTint(effect, colour);
    if (secondColour != -1) {
        const RgbInts c = unpackRgb(uint32_t(secondColour));
        effect->setColor2(c.r, c.g, c.b, kImpactTint);
    }
    impactPlace(parent, effect, x, y, z, delay);
    shakeAndLight(*effect, x, y, z, size, delay, true, true);
    if (!silent) playImpactSound(settingsStore().energyImpactSounds, x, y, z, delay);
    return effect;
}

}  // namespace

ImpactSettings& impactSettings() { return settingsStore(); }

void resetImpactSettings() { settingsStore() = ImpactSettings(); }

DisplayObject* impactParent() {
    const ImpactSettings& s = settingsStore();
    if (!s.impactModuleEnabled) return nullptr;
    if (DisplayObject* parent = s.effectsParentOverride.get()) return parent;
    return effectsLayer3D();
}

ExplosionEffect* spawnExplosion(bool onGround, int32_t colour, float x, float y, float z, float size, float delay) {
    DisplayObject* parent = impactGate({x, y, z, size, delay});
    if (!parent) return nullptr;
    auto* effect = new ExplosionEffect(0, size);
    if (colour != -1) impactTint(effect, colour);
    effect->onGround = onGround;
    impactPlace(parent, effect, x, y, z, delay);
    shakeAndLight(*effect, x, y, z, size, delay, true, true);
    playImpactSound(settingsStore().explosionImpactSounds, x, y, z, delay);
    return effect;
}

DirtExplosionEffect* spawnDirtExplosion(float x, float y, float z, float size, float delay) {
    DisplayObject* parent = impactGate({x, y, z, size, delay});
    if (!parent) return nullptr;
    auto* effect = impactPlace(parent, new DirtExplosionEffect(size), x, y, z, delay);
    shakeAndLight(*effect, x, y, z, size, delay, true, false);
    return effect;
}

EnergyExplosionEffect* spawnEnergyExplosion(int32_t colour, int32_t secondColour, float x, float y, float z,
                                            float size, float delay) {
    return energyExplosion(colour, secondColour, x, y, z, size, delay, false);
}

EnergyExplosionEffect* spawnSilentEnergyExplosion(int32_t colour, int32_t secondColour, float x, float y, float z,
                                                  float size, float delay) {
    return energyExplosion(colour, secondColour, x, y, z, size, delay, true);
}

SnowExplosionEffect* spawnSnowExplosion(float x, float y, float z, float size, float delay) {
    DisplayObject* parent = impactGate({x, y, z, size, delay});
    if (!parent) return nullptr;
    auto* effect = new SnowExplosionEffect(size);
    effect->withChunks = false;
    impactPlace(parent, effect, x, y, z, delay);
    shakeAndLight(*effect, x, y, z, size, delay, true, false);
    return effect;
}

SparkExplosionEffect* spawnSparkExplosion(int32_t colour, float x, float y, float z, float size, float delay) {
    DisplayObject* parent = impactGate({x, y, z, size, delay});
    if (!parent) return nullptr;
    auto* effect = new SparkExplosionEffect(size);
    if (colour != -1) impactTint(effect, colour);
    impactPlace(parent, effect, x, y, z, delay);
    shakeAndLight(*effect, x, y, z, size, delay, false, true);
    return effect;
}

LightBeamExplosionEffect* spawnLightBeamExplosion(int32_t colour, float x, float y, float z, float size,
                                                  float duration, float delay) {
    DisplayObject* parent = impactGate({x, y, z, size, duration, delay});
    if (!parent) return nullptr;
    auto* effect = new LightBeamExplosionEffect(size);
    if (duration > 0.0f) effect->setDuration(duration);
    impactTint(effect, colour == -1 ? 0xFFFFFF : colour);
    return impactPlace(parent, effect, x, y, z, delay);
}

FlameEffect* spawnFlameEffect(float x, float y, float z, float size, float strength, float duration, float delay) {
    DisplayObject* parent = impactGate({x, y, z, size, strength, duration, delay});
    if (!parent) return nullptr;
    if (strength == -1.0f) strength = size * 0.0065f;
    auto* effect = new FlameEffect(size, strength, -1.0f);
    effect->fourTongues = 1;
    effect->setPosition(x, y, z);
    effect->play(delay);
    if (duration > 0.0f) effect->scheduleStop(delay + duration);
    parent->addChild(effect);
    return effect;
}

LightningEffect* spawnLightningBolt(int32_t kind, int32_t colour, float x1, float y1, float z1, float x2, float y2,
                                    float z2, float width, float burstSize, float displacement, float segmentLength,
                                    float delay) {
    DisplayObject* parent = impactGate({x1, y1, z1, x2, y2, z2, width, burstSize, displacement, segmentLength, delay});
    if (!parent) return nullptr;
    if (kind == -1) kind = 0;
    if (colour == -1) colour = 0xFFFF00;
    if (burstSize == -1.0f) burstSize = 0.7f * width;
    if (displacement == -1.0f) displacement = 100.0f;
    if (segmentLength == -1.0f) segmentLength = 8.0f;
    auto* bolt = new LightningEffect(x1, y1, z1, x2, y2, z2, width);
    bolt->setIgnoreLighting(true);
    bolt->setCullMode(1, true);
    impactTint(bolt, colour);
    bolt->displacement = displacement;
    bolt->segmentLength = segmentLength;
    bolt->kind = kind;
    bolt->play(delay);
    parent->addChild(bolt);
    if (burstSize > 0.0f) spawnEnergyExplosion(colour, -1, x2, y2, z2, burstSize, 0.0f);
    return bolt;
}

Sprite* spawnScorchMark(float x, float y, float z, float size, float fadeDelay, float alpha) {
    DisplayObject* parent = impactGate({x, y, z, size, fadeDelay, alpha});
    if (!parent) return nullptr;
    if (alpha == -1.0f) alpha = localRandomFloat(0.8f, 1.0f);
    if (fadeDelay == -1.0f) fadeDelay = 3.0f;
    auto* mark = new Sprite("explosionParticles.pvr", 128.0f, 128.0f);
    mark->setFrameLayoutAndSize(16, 4, 4, size, size);
    mark->setFrame(4.0f);
    mark->setColorHex(0x000000);
    mark->setRotation(90.0f, localRandomFloat(0.0f, 360.0f), 0.0f);
    mark->sortDepthFixed = kScorchSortDistance;
    mark->setPivotAlign(6, 6, -1);
    mark->setPosition(x, y + localRandomFloat(0.5f, 1.5f), z);
    mark->alpha = alpha;
    const float sx = mark->scaleX, sy = mark->scaleY;
    mark->setScale(0.0f, 0.0f, mark->scaleZ);
    animateObjectScale(mark, 0, sx, kScorchPop, kEaseQuadOut, 0.0f);
    animateObjectScale(mark, 1, sy, kScorchPop, kEaseQuadOut, 0.0f);
    if (Animation* fade = animateObjectAlpha(mark, 0.0f, kScorchFade, kEaseLinear, fadeDelay)) {
        fade->setRemoveTargetWhenDone(true);
    }
    parent->addChildAt(mark, 0);
    return mark;
}

}  // namespace keld
