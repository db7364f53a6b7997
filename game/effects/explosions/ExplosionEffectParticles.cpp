// Each particle type of the fire explosion: its set-up when made and its
// forces each frame. Draws follow the recipe's order.
#include <algorithm>

#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "game/effects/explosions/ExplosionEffect.h"

namespace keld {

namespace {

// The damping slots registered by the constructor.
enum ExplosionDamping { kD075 = 0, kD09 = 1, kD094 = 2, kD095 = 3 };

void setExplosionColour(Particle* p, const Vector3& c) {
    p->red = GameEffect::toChannel(c.x);
    p->green = GameEffect::toChannel(c.y);
    p->blue = GameEffect::toChannel(c.z);
}

float randomTurn() { return localRandomFloat(0.0f, 360.0f); }

}  // namespace

Particle* ExplosionEffect::addParticle(int type) {
    Particle* p = GameEffect::addParticle(type);
    // A refused particle is not set up and not counted.
    if (!p) return nullptr;
    switch (type) {
    case kFlash: setUpFlash(p); break;
    case kFireBillow: setUpBillow(p); break;
    case kShockRing: setUpShockRing(p); break;
    case kFireball: setUpFireball(p); break;
    case kScorchMark: setUpScorch(p); break;
    case kDebris: setUpDebris(p); break;
    case kEmber: setUpEmber(p); break;
    case kGlowDisc: setUpGlowDisc(p); break;
    default: break;  // smoke comes from fireballs
    }
    return p;
}

void ExplosionEffect::brightPrimary(Particle* p) {
    const float n = float(localRandomInt(0, 34));
    p->red = toChannel(std::min(254.0f, color1.x + n));
    p->green = toChannel(std::min(254.0f, color1.y + n));
    p->blue = toChannel(std::min(254.0f, color1.z + n));
}

void ExplosionEffect::setUpFlash(Particle* p) {
    const float s = size;
    p->frame = 0;
    p->width = p->height = localRandomFloat(80.0f, 120.0f) * s;
    p->billboardMode = 2;
    p->x = localRandomFloat(-35.0f, 35.0f) * s;
    p->y = localRandomFloat(0.0f, 35.0f) * s;
    p->z = localRandomFloat(-35.0f, 35.0f) * s;
    if (!onGround) p->y *= localRandomSign();
    p->alpha = localRandomFloat(0.7f, 0.9f);
    p->rotationZ = randomTurn();
    p->scaleRateX = p->scaleRateY = 0.01f;
    brightPrimary(p);
}

void ExplosionEffect::setUpBillow(Particle* p) {
    const float s = size;
    p->frame = 1;
    p->width = p->height = localRandomFloat(60.0f, 130.0f) * s;
    p->billboardMode = 2;
    p->x = localRandomFloat(-35.0f, 35.0f) * s;
    p->y = localRandomFloat(-35.0f, 35.0f) * s;
    p->z = localRandomFloat(-35.0f, 35.0f) * s;
    p->rotationZ = randomTurn();
    p->rotationRateZ = localRandomFloat(3.0f, 5.0f);
    p->rotationRateZ *= localRandomSign();
    p->scaleX = p->scaleY = 0.6f;
    p->scaleRateX = p->scaleRateY = 0.16f;
    p->alphaRate = -0.02f;
    brightPrimary(p);
}

void ExplosionEffect::setUpShockRing(Particle* p) {
    const float s = size;
    p->frame = 15;
    p->width = p->height = localRandomFloat(500.0f, 520.0f) * s;
    p->billboardMode = onGround ? 0 : 2;
    p->y = 1.0f * s;
    p->rotationX = 90.0f;
    p->rotationZ = randomTurn();
    p->rotationRateZ = localRandomFloat(1.0f, 2.0f);
    p->rotationRateZ *= localRandomSign();
    p->alpha = onGround ? 0.7f : 0.2f;
    p->scaleRateX = p->scaleRateY = 0.001f;
    brightPrimary(p);
}

void ExplosionEffect::setUpFireball(Particle* p) {
    const float s = size;
    p->frame = 0;
    p->width = p->height = 50.0f * s;
    p->x = localRandomFloat(-20.0f, 25.0f) * s;
    p->y = localRandomFloat(0.0f, 25.0f) * s;
    p->z = localRandomFloat(-25.0f, 25.0f) * s;
    if (fireballIndex < fireballCount) {
        if (fireballIndex == 0) {
            p->velocityX = localRandomFloat(-10.0f, 10.0f) * s;
            p->velocityY = localRandomFloat(13.0f, 16.0f) * s;
        } else {
            // A ring thrown 40 to 85 degrees from the vertical at evenly
            // spaced headings, each jittered by 30 per cent of the spacing.
            Vector3 v{0.0f, localRandomFloat(14.0f, 20.0f) * s, 0.0f};
            rotateAboutX(v, localRandomFloat(40.0f, 85.0f));
            const float spacing = 360.0f / float(fireballCount);
            rotateAboutY(v, spacing * float(fireballIndex) + localRandomFloat(-0.3f * spacing, 0.3f * spacing));
            p->velocityX = v.x;
            p->velocityY = v.y;
            p->velocityZ = v.z;
        }
    }
    if (!onGround) p->velocityY *= localRandomSign();
    p->rotationZ = randomTurn();
    p->scaleX = p->scaleY = localRandomFloat(0.9f, 1.2f);
    p->alphaRate = -0.03f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.014f, 0.018f);
    setExplosionColour(p, color1);
    float m = localRandomFloat(0.6f, 1.0f);
    if (isCopy_) {
        m *= 0.5f;
        p->alphaRate *= 1.5f;
    }
    p->userData[0] = colorShiftRate.x * m;
    p->userData[1] = colorShiftRate.y * m;
    p->userData[2] = colorShiftRate.z * m;
    if (fireballIndex < fireballCount) ++fireballIndex;
}

void ExplosionEffect::setUpScorch(Particle* p) {
    const float s = size;
    p->frame = 4;
    p->width = p->height = 200.0f * s;
    // Just above the ground, wherever the effect stands.
    p->y = 2.0f * s - y;
    p->rotationX = 90.0f;
    p->rotationZ = randomTurn();
    p->billboardMode = 0;
    p->scaleX = p->scaleY = 0.4f;
    p->red = p->green = p->blue = 0;
}

void ExplosionEffect::setUpDebris(Particle* p) {
    const float s = size;
    p->frame = 2;
    p->width = p->height = localRandomFloat(8.0f, 12.0f) * s;
    p->scaleX = p->scaleY = localRandomFloat(0.6f, 1.0f);
    p->x = localRandomFloat(-15.0f, 15.0f) * s;
    p->y = localRandomFloat(0.0f, 15.0f) * s;
    p->z = localRandomFloat(-15.0f, 15.0f) * s;
    p->velocityX = localRandomFloat(2.0f, 10.0f);
    p->velocityX *= localRandomSign() * s;
    p->velocityY = localRandomFloat(2.0f, 10.0f) * s;
    p->velocityZ = localRandomFloat(2.0f, 10.0f);
    p->velocityZ *= localRandomSign() * s;
    if (!onGround) p->velocityY *= localRandomSign();
    p->rotationZ = randomTurn();
    p->alpha = 0.0f;
    p->alphaRate = 0.25f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.018f);
    setExplosionColour(p, color2);
}

void ExplosionEffect::setUpEmber(Particle* p) {
    const float s = size;
    p->frame = 4;
    p->width = p->height = localRandomFloat(5.0f, 10.0f) * s;
    p->scaleX = p->scaleY = 1.0f;
    p->x = localRandomFloat(-5.0f, 5.0f) * s;
    p->y = localRandomFloat(0.0f, 5.0f) * s;
    p->z = localRandomFloat(-5.0f, 5.0f) * s;
    p->velocityX = localRandomFloat(2.0f, 12.0f);
    p->velocityX *= localRandomSign() * s;
    p->velocityY = localRandomFloat(2.0f, 12.0f) * s;
    p->velocityZ = localRandomFloat(2.0f, 12.0f);
    p->velocityZ *= localRandomSign() * s;
    if (!onGround) p->velocityY *= localRandomSign();
    p->rotationZ = randomTurn();
    p->rotationRateZ = localRandomFloat(4.0f, 8.0f);
    p->rotationRateZ *= localRandomSign();
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.036f);
    const float t = localRandomFloat(0.0f, 0.2f);
    setExplosionColour(p, Vector3{color3.x + (255.0f - color3.x) * t, color3.y + (255.0f - color3.y) * t,
                         color3.z + (255.0f - color3.z) * t});
}

void ExplosionEffect::setUpGlowDisc(Particle* p) {
    p->frame = 13;
    p->width = p->height = 100.0f * size;
    p->rotationX = 90.0f;
    p->billboardMode = 0;
    p->rotationZ = randomTurn();
    p->scaleX = p->scaleY = 0.4f;
    p->scaleRateX = p->scaleRateY = 0.35f;
    setExplosionColour(p, color2);
    p->alpha = 0.6f;
}

void ExplosionEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    const float k = tick();
    switch (p->type) {
    case kFlash:
        p->scaleRateX -= 0.03f * k;
        p->scaleRateY -= 0.03f * k;
        p->scaleRateZ -= 0.03f * k;
        if (p->age > 0.1f) {
            p->alphaRate = -0.2f;
            approachColor(p, color2, 2.0f * colorShiftRate.x, 2.0f * colorShiftRate.y, 2.0f * colorShiftRate.z, k);
        }
        break;
    case kFireBillow: {
        const float d = dampingPower(kD075);
        p->scaleRateX *= d;
        p->scaleRateY *= d;
        p->scaleRateZ *= d;
        p->rotationRateZ *= dampingPower(kD09);
        break;
    }
    case kShockRing:
        if (p->age > 0.1f) p->alphaRate = onGround ? -0.07f : -0.02f;
        break;
    case kFireball: {
        p->scaleRateX -= 0.003f * k;
        p->scaleRateY -= 0.003f * k;
        const float d = dampingPower(kD094);
        p->velocityX *= d;
        p->velocityY *= d;
        p->velocityZ *= d;
        approachColor(p, color2, p->userData[0], p->userData[1], p->userData[2], k);
        if (p->scaleX <= 0.25f) p->dead = 1;
        break;
    }
    case kSmoke:
        approachColor(p, color2, colorShiftRate.x, colorShiftRate.y, colorShiftRate.z, k);
        break;
    case kScorchMark:
        if (!triggered) {
            p->alphaRate = -0.035f;
            p->scaleX += (1.0f - p->scaleX) * 0.5f * k;
            p->scaleY += (1.0f - p->scaleY) * 0.5f * k;
        }
        break;
    case kDebris: {
        p->scaleRateX -= 0.003f * k;
        p->scaleRateY -= 0.003f * k;
        const float d = dampingPower(kD095);
        p->velocityX *= d;
        p->velocityZ *= d;
        p->velocityY -= 1.0f * size * k;
        if (p->scaleX < 0.3f) p->alphaRate = -0.15f;
        break;
    }
    case kEmber: {
        const float d = dampingPower(kD09);
        p->velocityX *= d;
        p->velocityY *= d;
        p->velocityZ *= d;
        p->scaleRateX *= d;
        p->scaleRateY *= d;
        p->scaleRateZ *= d;
        if (p->scaleX < 0.2f) p->alphaRate = -0.1f;
        break;
    }
    case kGlowDisc:
        if (p->age > 0.165f) p->alphaRate = -0.03f;
        p->scaleRateX *= dampingPower(kD09);
        p->scaleRateY *= dampingPower(kD09);
        break;
    default: break;
    }
    settleFade(p);
}

}  // namespace keld
