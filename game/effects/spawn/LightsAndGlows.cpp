#include "game/effects/spawn/LightsAndGlows.h"

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Easing.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/Light.h"
#include "framework/battle/Game3DEnvironment.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/fire/SparkEffect.h"
#include "game/effects/sky/TorchLightBloom.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

constexpr float kGlowPop = 0.25f;
constexpr float kGlowShrink = 0.5f;
constexpr float kGlowSpinPerTick = 3.0f;

DisplayObject* addAtIndex(DisplayObject* parent, DisplayObject* child, int32_t index) {
    return index == -1 ? parent->addChild(child) : parent->addChildAt(child, index);
}

void spinAboutZ(DisplayObject* object) {
    auto* a = AnimationTemplated<FloatRotationTransform>::allocate();
    a->setAnimationTarget(object);
    a->setValueAddress(&object->rotationZ);
    a->setContinuous(kGlowSpinPerTick);
    globalAnimator().addAnimation(a, kEaseLinear, 1, 1.0f, 0.0f, 0.0f);
}

}  // namespace

Light* addFireLight() {
    Game3DEnvironment* world = Game3DEnvironment::current();
    if (!effectsLayer3D() || !world) return nullptr;
    auto* light = new Light(Light::Point);
    light->priority = 0;
    light->setColor(255, 122, 34);
    light->setFadeRange(150.0f, 700.0f);
    light->setFlickerRange(142.5f, 665.0f);
    light->setFlicker(0.5f, 2.0f, 3.0f, 6.0f, 0.1f, 0.2f);
    light->ambientStrength = 0.1f;
    world->addLight(light);
    return light;
}

FlameEffect* spawnTorchFlame(float x, float y, float z, float size, float strength) {
    FlameEffect* flame = spawnFlameEffect(x, y, z, size, strength, 0.0f, 0.0f);
    if (flame && gameState().profileInt("effectsSetting") >= 1) flame->addChild(new TorchLightBloom(3.0f * strength));
    return flame;
}

void spawnGlowBurst(DisplayObject* parent, int32_t colour, int32_t index, float x, float y, float z, float scale) {
    if (!parent || !finiteValues({x, y, z, scale})) return;
    auto* glow = new Sprite("hero_glow2", 0.0f, 0.0f);
    glow->setScale(scale, scale, scale);
    glow->setColorHex(colour & 0xFFFFFF);
    glow->setPivotAlign(6, 6, -1);
    glow->setPosition(x, y, z);
    addAtIndex(parent, glow, index);
    spinAboutZ(glow);
    glow->setScale(0.0f, 0.0f, scale);
    for (int axis = 0; axis < 2; ++axis) {
        if (Animation* pop = animateObjectScale(glow, axis, scale, kGlowPop, kEaseQuadOut, 0.0f)) {
            pop->setRepeat(1, kEaseQuadIn, kGlowShrink, 0.0f);
        }
    }
    if (Animation* fade = animateObjectAlpha(glow, 0.0f, kGlowShrink, kEaseLinear, kGlowPop)) {
        fade->setRemoveTargetWhenDone(true);
    }
    auto* sparks = new SparkEffect(scale);
    sparks->setScale(scale, scale, scale);
    const RgbInts c = unpackRgb(uint32_t(colour));
    sparks->setColor1(c.r, c.g, c.b, 0.9f);
    sparks->setPosition(x, y, z);
    sparks->play(0.0f);
    addAtIndex(parent, sparks, index);
}

DisplayObject* weaponChargeEffectHook() { return nullptr; }

}  // namespace keld
