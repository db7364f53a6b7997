#include "game/effects/combatants/GroundProps.h"

#include <cmath>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/ParticleRecords.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/model/Model.h"
#include "engine/sound/SoundManager.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

constexpr int32_t kGroundSnowLand = 4;
constexpr float kPropChange = 0.4f;
constexpr float kBrambleHold = 0.8f;
constexpr int kBrambles = 8;

struct DustColour {
    int32_t r, g, b;
};

DustColour landDust() {
    if (gameState().currentTerrainType() == kGroundSnowLand) return {238, 238, 238};
    return {188, 149, 127};
}

// A velocity of length 0 rises with the size.
void risingIfStill(float size, float& vx, float& vy, float& vz) {
    if (vx == 0.0f && vy == 0.0f && vz == 0.0f) vy = 0.08f * size;
}

void scalePropTo(Model* prop, float to, int easing, float delay) {
    for (int axis = 0; axis < 3; ++axis) animateObjectScale(prop, axis, to, kPropChange, easing, delay);
}

// Down by `drop` after the delay, then gone.
void sinkPropAway(Model* prop, float drop, int easing, float delay) {
    Animation* down = animateProperty(prop, &prop->y, prop->y - drop, kPropChange, easing, delay,
                                      AnimatedProperty::Position);
    if (down) down->setRemoveTargetWhenDone(true);
}

}  // namespace

Model* spawnIceShards(float x, float y, float z, float scale, float life) {
    Layer3D* layer = effectsLayer3D();
    if (!layer || !finiteValues({x, y, z, scale, life})) return nullptr;
    if (scale == -1.0f) scale = localRandomFloat(0.6f, 1.0f);
    if (life == -1.0f) life = localRandomFloat(2.5f, 4.0f);
    auto* ice = new Model("ice.rkm2");
    ice->setScale(0.0f, 0.0f, 0.0f);
    ice->setPosition(x, y, z);
    ice->rotationX = float(localRandomInt(10, 25)) * localRandomSign();
    ice->rotationY = localRandomFloat(0.0f, 360.0f);
    layer->addChild(ice);
    const float m = localRandomFloat(0.0f, 0.2f);
    const float t = localRandomFloat(0.75f, 1.75f) * scale;
    // A fresh model has nothing running to cancel.
    scalePropTo(ice, t, kEaseQuintOut, m);
    scalePropTo(ice, 0.0f, kEaseQuadInOut, life + m);
    sinkPropAway(ice, localRandomFloat(18.0f, 24.0f), kEaseQuadInOut, life + m);
    spawnDirtExplosionEffect(false, x, y, z, 0.35f * scale, m);
    spawnSnowExplosion(x, y, z, 0.5f * scale, m);
    return ice;
}

void spawnBrambleRing(Game3DModel* combatant) {
    Layer3D* layer = effectsLayer3D();
    if (!combatant || !layer) return;
    const Vector3 at = combatant->getPosition();
    if (!finiteValues({at.x, at.y, at.z, combatant->radius})) return;
    Vector3 offset{0.0f, 0.0f, -combatant->radius};
    float angle = 0.0f;
    for (int i = 0; i < kBrambles; ++i) {
        auto* bramble = new Model("bramble.rkm2");
        bramble->setScale(0.0f, 0.0f, 0.0f);
        bramble->setPosition(at.x + offset.x, at.y, at.z + offset.z);
        bramble->rotationX = float(localRandomInt(5, 15));
        bramble->rotationY = angle;
        layer->addChild(bramble);
        const float g = localRandomFloat(0.5f, 1.5f);
        scalePropTo(bramble, g, kEaseQuintOut, 0.0f);
        scalePropTo(bramble, 0.0f, kEaseQuadIn, kBrambleHold);
        sinkPropAway(bramble, localRandomFloat(12.0f, 18.0f), kEaseQuadIn, kBrambleHold);
        rotateAboutY(offset, 45.0f);
        angle += 45.0f;
    }
    spawnDirtExplosionEffect(false, at.x, at.y, at.z, 0.025f * combatant->radius, 0.0f);
    SoundManager::playAt("wood_break1.wav", at.x, at.y, at.z);
}

void sinkIntoGround(Game3DModel* combatant) {
    if (combatant) combatant->Game3DModel::sinkIntoGround();
}

void spawnGroundDust(float x, float y, float z, float size, float vx, float vy, float vz, float r, float g, float b) {
    SingleParticleEffects* dust = Game3DEnvironment::sharedNormalParticles;
    if (!effectsLayer3D() || !dust || !finiteValues({x, y, z, size, vx, vy, vz, r, g, b})) return;
    risingIfStill(size, vx, vy, vz);
    DustColour c = r == -1.0f ? landDust() : DustColour{int32_t(r), int32_t(g), int32_t(b)};
    const float f = localRandomFloat(0.9f, 1.0f);
    c = {int32_t(float(c.r) * f), int32_t(float(c.g) * f), int32_t(float(c.b) * f)};
    const int32_t count = int32_t(0.5f * size);
    if (count < 1) return;
    dust->spawnBurst(3, count, c.r, c.g, c.b, size, x, y, z, 1.5f * size, vx, vy, vz, 1.0f);
}

void spawnDustCloud(float x, float y, float z, float size, float vx, float vy, float vz) {
    SingleParticleEffects* dust = Game3DEnvironment::sharedNormalParticles;
    if (!effectsLayer3D() || !dust || !finiteValues({x, y, z, size, vx, vy, vz})) return;
    risingIfStill(size, vx, vy, vz);
    const DustColour land = landDust();
    const float f = localRandomFloat(0.9f, 1.0f);
    const int32_t n = int32_t(0.5f * size);
    const float u = 1.5f * size;
    for (int32_t i = 0; i < n; ++i) {
        const float px = x + localRandomFloat(-u, u);
        const float py = y + 0.5f * localRandomFloat(-u, u);
        const float pz = z + localRandomFloat(-u, u);
        Particle* p = dust->spawnParticle(6, int32_t(float(land.r) * f), int32_t(float(land.g) * f),
                                          int32_t(float(land.b) * f), size, px, py, pz, vx, vy, vz);
        if (!p) continue;
        p->alphaRate *= localRandomFloat(0.2f, 0.3f);
        const float slower = localRandomFloat(0.2f, 0.3f);
        p->scaleRateX *= slower;
        p->scaleRateY *= slower;
        p->scaleRateZ *= slower;
    }
}

void spawnDustTrail(float x1, float y1, float z1, float x2, float y2, float z2) {
    SingleParticleEffects* dust = Game3DEnvironment::sharedNormalParticles;
    if (!dust || !finiteValues({x1, y1, z1, x2, y2, z2})) return;
    dust->rowDelay = 0.00075f;
    dust->spawnRow(2, 43, 43, 43, 12.0f, x1, y1, z1, x2, y2, z2, 5.5f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    dust->intensity = 1.0f;
    dust->rowDelay = 0.0f;
}

}  // namespace keld
