#include "game/effects/combatants/WeaponEffects.h"

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/shots/MusketSmokeEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

namespace {

constexpr float kFlashSeconds = 0.15f;
constexpr float kArcOpen = 0.15f;
constexpr float kArcSweep = 0.25f;

Animation* moveAxis(DisplayObject* object, float* value, float to, float seconds, int easing) {
    return animateProperty(object, value, to, seconds, easing, 0.0f, AnimatedProperty::Position);
}

}  // namespace

MusketSmokeEffect* spawnMusketSmoke(int32_t count, float x, float y, float z, float dirX, float dirY, float dirZ,
                                    float size, float spread) {
    Layer3D* layer = effectsLayer3D();
    if (!layer || !finiteValues({x, y, z, dirX, dirY, dirZ, size, spread})) return nullptr;
    auto* smoke = new MusketSmokeEffect(count, dirX, dirY, dirZ, size, spread);
    smoke->setPosition(x, y, z);
    smoke->play(0.0f);
    // Below everything: later effects draw over the smoke.
    layer->addChildAt(smoke, 0);
    const float s = spread == -1.0f ? 0.2f * size : spread;
    if (FlameEffect* flash = spawnFlameEffect(x, y, z, 0.6f * size, 0.075f * s, kFlashSeconds, 0.0f)) {
        flash->setDirection(dirX, dirY, dirZ);
        flash->rotationX += 90.0f;
        const float leap = 4.0f * s;
        moveAxis(flash, &flash->x, x + dirX * leap, kFlashSeconds, kEaseQuadOut);
        moveAxis(flash, &flash->y, y + dirY * leap, kFlashSeconds, kEaseQuadOut);
        moveAxis(flash, &flash->z, z + dirZ * leap, kFlashSeconds, kEaseQuadOut);
    }
    return smoke;
}

void spawnSlashTrail(GameWeapon* weapon) {
    Layer3D* layer = effectsLayer3D();
    if (!weapon || !layer) return;
    auto* owner = dynamic_cast<Game3DModel*>(weapon->getWielder());
    if (!owner) return;
    const Vector3 centre = owner->getCenterPosition();
    const Vector3 facing = owner->getForwardVector();
    const float r = owner->radius;
    if (!finiteValues({centre.x, centre.y, centre.z, facing.x, facing.z, r})) return;
    auto* sv = dynamic_cast<SVWeapon*>(weapon);
    auto* arc = new DisplayObject();
    arc->rotationY = owner->rotationY;
    auto* slash = new Sprite("slash1", 0.0f, 0.0f);
    slash->rotationX = -(sv ? sv->slashAngle : 0.0f);
    slash->rotationY = -90.0f;
    slash->setPivotAlign(6, 6, -1);
    arc->addChild(slash);
    arc->setPosition(centre.x + facing.x * r, centre.y + facing.y * r, centre.z + facing.z * r);
    layer->addChild(arc);
    const float sx = arc->scaleX;
    const float sy = arc->scaleY;
    arc->scaleX = 0.0f;
    arc->scaleY = 0.0f;
    animateObjectScale(arc, 0, sx, kArcOpen, kEaseQuadOut, 0.0f);
    animateObjectScale(arc, 1, sy, kArcOpen, kEaseQuadOut, 0.0f);
    moveAxis(arc, &arc->x, arc->x + facing.x * r, kArcSweep, kEaseLinear);
    moveAxis(arc, &arc->z, arc->z + facing.z * r, kArcSweep, kEaseLinear);
    if (Animation* fade = animateObjectAlpha(arc, 0.0f, kArcSweep, kEaseQuadOut, kArcSweep)) {
        fade->setRemoveTargetWhenDone(true);
    }
}

}  // namespace keld
