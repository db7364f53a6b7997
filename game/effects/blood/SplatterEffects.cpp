#include "game/effects/blood/SplatterEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/sprite/Sprite.h"

namespace keld {

namespace {

// The flat mark a landing drop leaves when ground sprites are on: it goes
// once its fade ends.
class SplatGroundSprite : public Sprite {
public:
    using Sprite::Sprite;
    void onFaded(Event*) {
        if (parent) parent->destroyChild(this);
        else releaseLater(this);
    }
};

// A colour value 0-255, truncated to an integer.
int32_t splatChannel(float c) { return std::isfinite(c) ? int32_t(std::clamp(c, 0.0f, 255.0f)) : 0; }
// randInt(trunc(0.85 c), trunc(c)).
uint8_t splatByte(float c) {
    const int32_t top = splatChannel(c);
    return uint8_t(localRandomInt(int32_t(0.85f * float(top)), top));
}
float splatFrameRate() {
    const float rate = frameRate();
    return rate > 0.0f ? rate : 1.0f / frameStep();
}

}  // namespace

SplatterEffects::SplatterEffects() : Effect(0.5f, 1.0f) {
    className_ = "SplatterEffects";
    setTexture("Flame.pvr", 0.0f, 0.0f);
    clearInvisibleParticles = 1;
    releaseOnFinish = false;
    integrationMode = 2;
    setBillboardMode(2);
    play(0.0f);
}

float SplatterEffects::tick() const { return frameFactor() * speed; }

void SplatterEffects::setSplatParams(float r, float g, float b, float x, float y, float z, float vx, float vy,
                                     float vz, float size) {
    splatColor = Vector3{r, g, b};
    splatPosition = Vector3{x, y, z};
    splatVelocity = Vector3{vx, vy, vz};
    splatSize = size;
}

void SplatterEffects::emitDrop(float x, float y, float z, float dropSize, float r, float g, float b) {
    setSplatParams(r, g, b, x, y, z, 0.0f, 0.0f, 0.0f, dropSize);
    emitSplat(kFallingDrop, nullptr);
}

void SplatterEffects::emitBurst(int32_t count, float x, float y, float z, float dropSize, float r, float g,
                                float b) {
    setSplatParams(r, g, b, x, y, z, 0.0f, 0.0f, 0.0f, dropSize);
    for (int32_t i = 0; i < count; ++i) {
        if (!emitSplat(kScatteredDrop, nullptr)) break;
    }
}

void SplatterEffects::emitBurstScaled(int32_t count, float x, float y, float z, float dropSize, float r, float g,
                                      float b, float scale) {
    const float kept = splatScale;
    splatScale = scale;
    emitBurst(count, x, y, z, dropSize, r, g, b);
    splatScale = kept;
}

void SplatterEffects::emitSpray(int32_t count, float x, float y, float z, float dx, float dy, float dz, float speed,
                                float dropSize, float r, float g, float b) {
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    Vector3 v{0.0f, 0.0f, 0.0f};
    if (length > 0.0f && std::isfinite(length)) v = Vector3{dx / length * speed, dy / length * speed, dz / length * speed};
    setSplatParams(r, g, b, x, y, z, v.x, v.y, v.z, dropSize);
    for (int32_t i = 0; i < count; ++i) {
        if (!emitSplat(kDirectedDrop, nullptr)) break;
    }
}

Particle* SplatterEffects::emitSplat(int type, const Particle* source) {
    const bool drop = isDrop(type);
    // The speed unit divides by the size: a drop without one is not made.
    if (drop && !(splatSize > 0.0f && std::isfinite(splatSize))) return nullptr;
    Particle* p = newParticle();
    if (!p) return nullptr;
    p->type = uint16_t(type);
    p->userData[0] = splatSize;
    p->x = splatPosition.x;
    p->y = splatPosition.y;
    p->z = splatPosition.z;
    p->red = splatByte(splatColor.x);
    p->green = splatByte(splatColor.y);
    p->blue = splatByte(splatColor.z);
    if (type == kFlatSplat) p->billboardMode = 0;
    const float scale = splatScale;
    if (drop) {
        const float sp = splatSize * scale / (localRandomFloat(0.01f * splatSize, 0.02f * splatSize) * splatFrameRate());
        p->frame = 0;
        p->alphaRate = type == kDroplet ? -0.01f : -0.0025f;
        if (type == kFallingDrop) {
            p->width = p->height = localRandomFloat(0.9f * splatSize, 1.1f * splatSize) * scale;
            p->velocityY = -localRandomFloat(0.6f * sp, 1.1f * sp);
            return p;
        }
        p->scaleRateX = p->scaleRateY = p->scaleRateZ = -0.01f;
        const float w = source ? source->width : localRandomFloat(1.5f, 2.5f) * scale;
        p->width = p->height = localRandomFloat(0.9f * w, 1.1f * w);
        const Vector3& sv = splatVelocity;
        if (std::sqrt(sv.x * sv.x + sv.y * sv.y + sv.z * sv.z) > 0.0f) {
            const float f = localRandomFloat(0.9f * sp, 1.1f * sp);
            Vector3 v{sv.x * f, sv.y * f, sv.z * f};
            rotateAboutX(v, localRandomFloat(-splatSize, splatSize));
            rotateAboutY(v, localRandomFloat(-splatSize, splatSize));
            v.y += gravity * float(localRandomInt(0, 4));
            p->velocityX = v.x;
            p->velocityY = v.y;
            p->velocityZ = v.z;
        } else {
            const float a = localRandomFloat(0.5f, 0.8f);
            p->velocityY = a * sp;
            const float h = sp * (1.0f - a) * 2.0f;
            p->velocityX = localRandomFloat(0.6f * h, 1.1f * h) * localRandomSign();
            p->velocityZ = localRandomFloat(0.6f * h, 1.1f * h) * localRandomSign();
        }
        if (type == kScatteredDrop) p->velocityY *= localRandomSign();
        return p;
    }
    if (type == kFlatSplat || type == kUprightSplash) {
        p->width = p->height =
            source ? localRandomFloat(3.2f * source->width, 3.6f * source->width) : localRandomFloat(3.0f, 4.0f) * scale;
        p->scaleX = p->scaleY = p->scaleZ = 0.01f;
        p->frame = frameRows * frameColumns >= 2 ? 1 : 0;
        p->rotationX = type == kFlatSplat ? 90.0f : 0.0f;
        p->rotationZ = localRandomFloat(0.0f, 360.0f);
        p->y = splatPosition.y + localRandomFloat(0.5f * scale, scale);
        p->scaleRateX = p->scaleRateY = 0.35f * splatGrowth;
    }
    return p;
}

void SplatterEffects::integrateParticle(Particle* p, int32_t index) {
    if (!isRunning()) return;
    Effect::integrateParticle(p, index);
    if (p->dead) return;
    const float k = tick();
    if (isDrop(p->type)) {
        p->alphaRate -= 0.002f * k;
        p->velocityY += k * gravity;
        if (landing && p->y <= 0.0f) land(p);
        return;
    }
    if (p->type == kFlatSplat) {
        if (p->scaleRateX > 0.0f) {
            p->scaleRateX -= 0.07f * k;
            p->scaleRateY -= 0.07f * k;
        }
        // It stops growing.
        if (p->scaleRateX <= 0.0f) p->scaleRateX = p->scaleRateY = 0.0f;
        if (p->age > splatHold) p->alphaRate -= 0.006f * k;
    } else if (p->type == kUprightSplash) {
        p->scaleRateX -= 0.07f * k;
        p->scaleRateY -= 0.07f * k;
        if (p->age > 0.2f) p->alphaRate -= 0.025f * k;
    }
    p->scaleX = std::max(p->scaleX, 0.01f);
    p->scaleY = std::max(p->scaleY, 0.01f);
}

void SplatterEffects::land(Particle* drop) {
    // A droplet vanishes: a landing never cascades.
    if (drop->type != kDroplet) {
        drop->y = 0.0f;
        if (withGroundSprites) {
            leaveGroundSprite(drop);
        } else {
            setSplatParams(float(drop->red), float(drop->green), float(drop->blue), drop->x, drop->y, drop->z, 0.0f,
                           0.0f, 0.0f, drop->userData[0]);
            emitSplat(kFlatSplat, drop);
            emitSplat(kUprightSplash, drop);
            for (int i = 0; i < 4; ++i) emitSplat(kDroplet, drop);
        }
    }
    drop->dead = 1;
}

void SplatterEffects::leaveGroundSprite(const Particle* drop) {
    const float side = localRandomFloat(3.2f * drop->width, 3.6f * drop->width) * splatScale;
    auto* sprite = new SplatGroundSprite(textureName, requestedWidth, requestedHeight);
    sprite->setFrameLayout(frameRows * frameColumns, frameRows, frameColumns);
    sprite->setFrame(1.0f);
    sprite->setDimensions(side, side);
    sprite->setPivotAlign(6, 6);
    sprite->setIgnoreLighting(true);
    sprite->setRotation(90.0f, 0.0f, localRandomFloat(0.0f, 360.0f));
    sprite->setColor(drop->red, drop->green, drop->blue);
    sprite->setPosition(drop->x, 1.0f, drop->z);
    addChild(sprite);
    animateScaleFrom(0.3f, 2, 0.0f, sprite, 0, 0.6f);
    animateScaleFrom(0.3f, 2, 0.0f, sprite, 1, 0.6f);
    if (Animation* fade = animateAlpha(sprite, 0, 0, 0.3f, 0.0f, 0.2f)) {
        fade->addEventListener(Animation::EVENT_FINISHED,
                               SpecificFunctor<SplatGroundSprite, Event*>(sprite, &SplatGroundSprite::onFaded));
    }
}

}  // namespace keld
