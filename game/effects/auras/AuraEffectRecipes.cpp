// The aura types' particle recipes. Every draw has its own statement, in
// the recipe's order, so that one local seed gives one picture with any
// compiler. S is the size of the aura emitting, W, H and D the effect's
// extent, T the frame time; X1 and X0 the aura's strength (above 0, not 0)
// or 1.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/os/FrameClock.h"
#include "engine/scene/primitive/Tube.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/EnergyRings.h"

namespace keld {

namespace {

float signed_(float magnitude) {
    const float s = localRandomSign();
    return magnitude * s;
}

// The rings' sheet, named once (a name made per ring would be a heap block).
const std::string& auraSheetName() {
    static const std::string name = kAuraParticlesSheet;
    return name;
}

}  // namespace

float AuraEffect::alphaTarget() const { return current_ && current_->alphaTarget > 0.0f ? current_->alphaTarget : 0.0f; }

Particle* AuraEffect::stampedParticle(int type) {
    Particle* p = GameEffect::addParticle(type);
    if (p && current_) p->userShort = uint16_t(current_->id);
    return p;
}

Particle* AuraEffect::addParticle(int type) {
    if (type >= 0 && type <= 3) return addMotes(type);
    if (type >= 36 && type <= 38) {
        addEnergyRing(type);
        return nullptr;
    }
    Particle* p = stampedParticle(type);
    if (!p) return nullptr;
    switch (type) {
        case 6: setUpFlameSheet(p); break;
        case 7: case 10: setUpRisingSpark(p, type); break;
        case 8: case 39: setUpOrbitingSpark(p, type); break;
        case 9: setUpSparkBurst(p); break;
        case 11: setUpChargeSpark(p); break;
        case 14: setUpWisp(p); break;
        case 4: case 5: case 12: case 13: case 21: setUpHalo(p, type); break;
        case 15: case 16: case 17: case 18: case 19: case 20: setUpGroundRing(p, type); break;
        case 22: case 23: case 24: case 25: case 26: case 27: case 29: case 30: case 31: setUpMovingRing(p, type); break;
        case 28: setUpShell(p); break;
        case 32: setUpGlint(p); break;
        case 33: setUpDriftingMote(p); break;
        case 34: setUpEmber(p); break;
        case 35: setUpExpandingRing(p); break;
        default:
            // No recipe: nothing to show.
            releaseParticle(p);
            return nullptr;
    }
    return p;
}

// Types 0 to 3: rising glow motes, with a flat one on the ground first.
Particle* AuraEffect::addMotes(int type) {
    Particle* last = nullptr;
    if (groundLayer) {
        if (Particle* p = stampedParticle(type)) {
            setUpMote(p, type, true);
            last = p;
        }
    }
    if (Particle* p = stampedParticle(type)) {
        setUpMote(p, type, false);
        last = p;
    }
    return last;
}

void AuraEffect::setUpMote(Particle* p, int type, bool flat) {
    const float s = size, W = width, H = height, D = depthSize;
    p->frame = type == 0 || type == 2 ? 3 : 4;
    const float m = std::max(std::max(W, H) * s, D * s);
    p->width = p->height = m * localRandomFloat(1.3f, 1.5f);
    const float v = frameStep() * m * 0.05f;
    if (flat) {
        p->width *= 0.6f;
        p->height *= 0.6f;
        p->billboardMode = 0;
        p->rotationX = 90.0f;
        p->x = localRandomFloat(-0.1f * W, 0.1f * W);
        p->y = 0.05f * H;
        p->z = localRandomFloat(-0.1f * D, 0.1f * D);
    } else {
        p->billboardMode = 2;
        p->x = localRandomFloat(-0.1f * W, 0.1f * W);
        p->y = localRandomFloat(0.4f * H, 0.6f * H);
        p->z = localRandomFloat(-0.1f * D, 0.1f * D);
        p->velocityY = localRandomFloat(0.0f, v);
    }
    p->velocityX = localRandomFloat(-v, v);
    p->velocityZ = localRandomFloat(-v, v);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = signed_(localRandomFloat(1.0f, 3.0f));
    p->scaleRateX = p->scaleRateY = p->scaleRateZ = localRandomFloat(0.01f, 0.03f);
    p->alpha = 0.0f;
    p->alphaRate = type < 2 ? 0.1f : 0.02f;
    const float f = localRandomFloat(0.95f, 1.0f);
    // From the second colour toward the primary as they fade.
    setScaledColor(p, color2, f);
    p->userData[0] = color1.x * f;
    p->userData[1] = color1.y * f;
    p->userData[2] = color1.z * f;
}

// Type 6: rotating flame sheets.
void AuraEffect::setUpFlameSheet(Particle* p) {
    const float s = size, W = width, H = height, X0 = strengthNot0();
    p->frame = 6;
    p->width = localRandomFloat(1.2f, 1.4f) * W * s * X0;
    p->height = localRandomFloat(1.8f, 2.4f) * H * s;
    p->billboardMode = 0;
    p->y = localRandomFloat(0.4f, 0.6f) * H;
    p->rotationY = auraClock * 360.0f / 0.6f + localRandomFloat(-20.0f, 20.0f);
    p->rotationZ = localRandomChance(0.5f) ? 180.0f : 0.0f;
    p->rotationRateY = localRandomFloat(-3.0f, 3.0f);
    p->pivotZ = -localRandomFloat(0.3f, 0.4f) * W * X0;
    p->alpha = 0.0f;
    p->alphaRate = frameStep() / 0.2f;
    p->scaleY = localRandomFloat(1.0f, 1.2f);
    p->scaleRateX = localRandomFloat(0.06f, 0.08f) * s;
    p->scaleRateY = -localRandomFloat(0.01f, 0.02f) * s;
    const float f = localRandomFloat(0.95f, 1.0f);
    setScaledColor(p, color1, f);
}

// Types 7 and 10: sparks rising from (and falling to) a ring round the feet.
void AuraEffect::setUpRisingSpark(Particle* p, int type) {
    const float s = size, W = width, H = height, X1 = strengthAbove0();
    p->frame = 4;
    p->width = p->height = 14.0f * s * localRandomFloat(0.8f, 1.0f);
    Vector3 at{0.0f, 0.0f, 0.0f};
    at.x = localRandomFloat(0.4f, 0.6f) * W;
    at.y = localRandomFloat(-0.1f, 0.3f) * H;
    rotateAboutY(at, localRandomFloat(0.0f, 360.0f));
    p->x = at.x;
    p->y = at.y;
    p->z = at.z;
    p->velocityY = localRandomFloat(0.03f, 0.04f) * H * X1;
    if (type == 10) {
        p->y = H - p->y;
        p->velocityY = -p->velocityY;
    }
    setUpSparkTail(p);
}

// What types 7, 10 and 34 share from rotationZ on.
void AuraEffect::setUpSparkTail(Particle* p) {
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(-10.0f, 10.0f);
    p->alphaRate = -0.03f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.018f);
    const float f = localRandomFloat(0.9f, 1.0f);
    setScaledColor(p, color1, f);
}

// Types 8 and 39: sparks orbiting a centre (39: the head's height, wider).
void AuraEffect::setUpOrbitingSpark(Particle* p, int type) {
    const float s = size, W = width, H = height, D = depthSize, X1 = strengthAbove0();
    p->frame = 4;
    p->width = p->height = 12.0f * s * localRandomFloat(0.8f, 1.0f);
    p->x = signed_(localRandomFloat(-0.1f, 0.1f)) * W;
    p->y = localRandomFloat(-0.1f, 0.6f) * H;
    p->z = signed_(localRandomFloat(-0.1f, 0.1f)) * D;
    p->velocityY = localRandomFloat(0.02f, 0.03f) * H * X1;
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateY = localRandomFloat(8.0f, 16.0f);
    p->rotationRateZ = localRandomFloat(-10.0f, 10.0f);
    p->alphaRate = -0.03f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.018f);
    const float f = localRandomFloat(0.9f, 1.0f);
    setScaledColor(p, color1, f);
    p->userData[0] = p->x;
    p->userData[1] = p->z;
    p->userData[2] = localRandomFloat(0.6f, 0.8f) * W;
    if (type == 39) {
        p->width = p->height = 12.0f * s;
        p->rotationY = 0.0f;
        p->velocityY = 0.0f;
        p->rotationRateY = 12.0f;
        p->alphaRate = -0.02f;
        p->userData[0] = p->userData[1] = 0.0f;
        p->userData[2] = 0.4f * W * X1;
        p->x = p->userData[2];
        p->y = H;
        p->z = 0.0f;
    }
}

// Type 9: a burst of sparks from the middle.
void AuraEffect::setUpSparkBurst(Particle* p) {
    const float s = size, W = width, H = height, D = depthSize, X1 = strengthAbove0();
    p->frame = 4;
    p->width = p->height = 12.0f * s * localRandomFloat(0.8f, 1.0f);
    p->x = localRandomFloat(-0.2f, 0.2f) * W;
    p->y = localRandomFloat(-0.25f, 0.25f) * H + 0.5f * H;
    p->z = localRandomFloat(-0.2f, 0.2f) * D;
    p->velocityX = localRandomFloat(-0.15f, 0.15f) * W * X1;
    p->velocityY = localRandomFloat(-0.15f, 0.15f) * H * X1;
    p->velocityZ = localRandomFloat(-0.15f, 0.15f) * D * X1;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(-10.0f, 10.0f);
    p->alphaRate = -0.04f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.015f, 0.024f);
    const float f = localRandomFloat(0.9f, 1.0f);
    setScaledColor(p, color1, f);
}

// Type 11: sparks converging on the middle from a sphere round it.
void AuraEffect::setUpChargeSpark(Particle* p) {
    const float s = size, W = width, H = height, X1 = strengthAbove0();
    p->frame = 4;
    p->width = p->height = 12.0f * s * localRandomFloat(0.8f, 1.0f);
    const float r = localRandomFloat(1.0f, 1.2f) * W * X1;
    Vector3 at{0.0f, 0.0f, r};
    rotateAboutY(at, localRandomFloat(0.0f, 360.0f));
    rotateAboutX(at, localRandomFloat(0.0f, 360.0f));
    p->x = at.x;
    p->y = at.y;
    p->z = at.z;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    const float length = std::sqrt(at.x * at.x + at.y * at.y + at.z * at.z);
    // A sphere of radius 0 has no inward direction.
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    p->velocityX = -(at.x * inv) * localRandomFloat(0.04f, 0.06f) * r;
    p->velocityY = -(at.y * inv) * localRandomFloat(0.04f, 0.06f) * r;
    p->velocityZ = -(at.z * inv) * localRandomFloat(0.04f, 0.06f) * r;
    p->y += 0.5f * H;
    p->alpha = 0.01f;
    p->alphaRate = localRandomFloat(0.2f, 0.3f);
    p->scaleX = p->scaleY = localRandomFloat(0.3f, 0.4f);
    p->scaleRateX = p->scaleRateY = localRandomFloat(0.1f, 0.2f);
    const float f = localRandomFloat(0.9f, 1.0f);
    setScaledColor(p, color1, f);
}

// Type 14: wisps spiralling out from the feet.
void AuraEffect::setUpWisp(Particle* p) {
    const float s = size, W = width, H = height;
    p->frame = 9;
    p->width = localRandomFloat(0.5f, 0.6f) * W * s;
    p->height = localRandomFloat(0.7f, 0.8f) * H * s;
    p->billboardMode = 0;
    p->y = localRandomFloat(0.0f, 0.05f) * H;
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationRateX = 1.5f;
    p->rotationRateY = localRandomFloat(-3.0f, 3.0f);
    p->pivotY = -0.45f * p->height;
    p->alpha = 0.0f;
    p->alphaRate = frameStep() / 0.1f;
    p->scaleY = localRandomFloat(1.0f, 1.2f);
    p->scaleRateX = localRandomFloat(0.06f, 0.08f);
    p->scaleRateY = -localRandomFloat(0.02f, 0.03f);
    const float f = localRandomFloat(0.95f, 1.0f);
    setScaledColor(p, color1, f);
    p->userData[0] = localRandomFloat(0.03f, 0.04f) * W * s;
    p->userData[1] = localRandomFloat(0.4f, 0.5f) * W * s;
}

// Types 4, 5, 12, 13 and 21: pulsing halos, upright (4, 5) or on the ground.
void AuraEffect::setUpHalo(Particle* p, int type) {
    const float s = size, W = width, H = height;
    p->frame = type == 4 || type == 12 ? 10 : type == 21 ? 15 : 11;
    const float q = localRandomFloat(2.4f, 2.6f) * s;
    p->width = p->height = W * q;
    if (type == 4 || type == 5) {
        p->billboardMode = 2;
        p->y = 0.5f * H;
        p->rotationRateZ = localRandomFloat(-2.0f, 2.0f);
    } else {
        p->rotationX = 90.0f;
        p->billboardMode = 0;
        p->y = 0.05f * H;
        p->rotationRateZ = signed_(localRandomFloat(2.0f, 5.0f));
    }
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    const float target = alphaTarget();
    p->userData[0] = target > 0.0f ? target : localRandomFloat(0.6f, 0.75f);
    p->userData[1] = q;
    p->alpha = 0.01f;
    p->alphaRate = 0.08f;
    const float f = localRandomFloat(0.9f, 1.0f);
    setScaledColor(p, color1, f);
    // The pulse: the particle is the animations' target, so they end when it
    // is released and never write into a block the pool hands on.
    const float d = localRandomFloat(0.6f, 0.8f);
    for (float* scale : {&p->scaleX, &p->scaleY, &p->scaleZ}) {
        if (Animation* a = animateParticleField(p, scale, 1.1f, d, kEaseRegularInOut, 0.0f, {})) a->setRepeat(0, -1, d, 0.0f);
    }
}

// Types 15 to 20: rings on the ground, once.
void AuraEffect::setUpGroundRing(Particle* p, int type) {
    const float s = size, W = width, H = height, D = depthSize;
    p->frame = type == 15 ? 12 : type == 17 ? 14 : 13;
    p->width = p->height = std::max(W, D) * 1.5f * s;
    p->billboardMode = 0;
    p->rotationX = 90.0f;
    p->y = 0.1f * H;
    if (type == 15 || type >= 18) p->rotationRateZ = 5.0f;
    p->alpha = 0.0f;
    p->alphaRate = frameStep() / 0.3f;
    setScaledColor(p, color1, 1.0f);
    p->userData[0] = s;
}

// Types 22 to 27 and 29 to 31: rings that rise, accelerate upward or sink.
void AuraEffect::setUpMovingRing(Particle* p, int type) {
    const float s = size, W = width, H = height, D = depthSize, X1 = strengthAbove0();
    // Cells 12, 13, 14 for 22-24, for 25-27 and for 29-31.
    p->frame = uint16_t(12 + (type >= 29 ? type - 29 : (type - 22) % 3));
    p->width = p->height = std::max(W, D) * 1.5f * s;
    p->billboardMode = 0;
    p->rotationX = 90.0f;
    p->y = 0.1f * H;
    p->alpha = 0.75f;
    setScaledColor(p, color1, 1.0f);
    const float l = 0.02f * H * X1;
    p->userData[0] = l;
    if (type >= 29) {
        p->y = H;
        p->userData[0] = -l;
        p->velocityY = -l;
    }
}

// Type 28: a tumbling shell round the body.
void AuraEffect::setUpShell(Particle* p) {
    const float s = size, W = width, H = height, D = depthSize;
    p->frame = 10;
    const float m = std::max(std::max(W, H) * s, D * s);
    p->width = p->height = m * localRandomFloat(1.1f, 1.45f);
    p->billboardMode = 0;
    p->y = 0.5f * H;
    p->rotationX = localRandomFloat(0.0f, 360.0f);
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateX = signed_(localRandomFloat(4.0f, 8.0f));
    p->rotationRateY = signed_(localRandomFloat(4.0f, 8.0f));
    p->rotationRateZ = signed_(localRandomFloat(4.0f, 8.0f));
    p->alpha = 0.0f;
    p->alphaRate = 0.1f;
    const float f = localRandomFloat(0.8f, 1.0f);
    setScaledColor(p, color1, f);
}

// Type 32: glints orbiting the middle.
void AuraEffect::setUpGlint(Particle* p) {
    const float s = size, W = width, H = height, D = depthSize;
    p->frame = 15;
    p->width = p->height = localRandomFloat(3.0f, 4.0f) * s;
    p->x = 0.5f * W;
    p->y = 0.5f * H;
    p->z = 0.5f * D;
    p->billboardMode = 2;
    p->rotationX = localRandomFloat(0.0f, 360.0f);
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateX = signed_(localRandomFloat(4.0f, 8.0f));
    p->rotationRateY = signed_(localRandomFloat(4.0f, 8.0f));
    p->rotationRateZ = signed_(localRandomFloat(4.0f, 8.0f));
    const float f = localRandomFloat(0.9f, 1.0f);
    setScaledColor(p, color1, f);
    p->userData[0] = std::max(W, H) * localRandomFloat(0.4f, 0.6f);
    const float target = alphaTarget();
    p->userData[1] = target > 0.0f ? target : 1.0f;
    p->alpha = 0.0f;
    p->alphaRate = p->userData[1] * 0.1f;
}

// Type 33: motes drifting about the body, some on the ground.
void AuraEffect::setUpDriftingMote(Particle* p) {
    const float s = size, W = width, H = height, D = depthSize;
    p->frame = 1;
    const float m = std::max(std::max(W, H) * s, D * s);
    p->width = p->height = m * localRandomFloat(0.6f, 1.0f);
    const float v = frameStep() * m * 0.2f;
    const bool onGround = localRandomChance(0.3f);
    if (onGround && groundLayer) {
        p->billboardMode = 0;
        p->rotationX = 90.0f;
        p->x = localRandomFloat(-0.25f * W, 0.25f * W);
        p->y = 0.05f * H;
        p->z = localRandomFloat(-0.25f * D, 0.25f * D);
    } else {
        p->billboardMode = 2;
        p->x = localRandomFloat(-0.3f * W, 0.3f * W);
        p->y = localRandomFloat(0.2f * H, 0.6f * H);
        p->z = localRandomFloat(-0.3f * D, 0.3f * D);
        p->velocityY = localRandomFloat(0.0f, v);
    }
    p->velocityX = localRandomFloat(-v, v);
    p->velocityZ = localRandomFloat(-v, v);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = signed_(localRandomFloat(1.0f, 3.0f));
    p->scaleRateX = p->scaleRateY = p->scaleRateZ = localRandomFloat(0.0f, 0.04f);
    p->alpha = 0.0f;
    p->alphaRate = 0.08f;
    const float f = localRandomFloat(0.9f, 1.0f);
    setScaledColor(p, color1, f);
    p->userData[0] = localRandomFloat(0.4f, 0.8f);
}

// Type 34: embers scattered round the body.
void AuraEffect::setUpEmber(Particle* p) {
    const float s = size, W = width, H = height, D = depthSize, X1 = strengthAbove0();
    p->frame = 3;
    p->width = p->height = 30.0f * s * localRandomFloat(0.7f, 1.0f);
    p->x = signed_(localRandomFloat(-0.3f, 0.5f)) * W;
    p->y = localRandomFloat(-0.1f, 0.3f) * H;
    p->z = signed_(localRandomFloat(0.3f, 0.5f)) * D;
    p->velocityX = localRandomFloat(-0.01f, 0.01f) * W;
    p->velocityY = localRandomFloat(0.02f, 0.03f) * H * X1;
    p->velocityZ = localRandomFloat(-0.01f, 0.01f) * D;
    setUpSparkTail(p);
}

// Type 35: a ring spreading over the ground.
void AuraEffect::setUpExpandingRing(Particle* p) {
    const float s = size, W = width, H = height, D = depthSize;
    p->frame = 12;
    p->width = p->height = std::max(W, D) * 1.5f;
    p->rotationX = 90.0f;
    p->billboardMode = emitStrength > 0.0f ? 2 : 0;
    p->y = 0.01f * H;
    p->alpha = 0.75f;
    p->alphaRate = -0.03f;
    p->scaleRateX = p->scaleRateY = 0.2f * s;
    p->userData[0] = 0.9f;
    const float f = localRandomFloat(0.9f, 1.0f);
    setScaledColor(p, color1, f);
}

// Types 36 to 38: energy rings, tubes instead of particles.
void AuraEffect::addEnergyRing(int type) {
    const float s = size, W = width, H = height, D = depthSize;
    const float interval = current_ ? current_->interval : 0.0f;
    const float life = type != 38 && emitStrength != 0.0f ? emitStrength : std::max(0.2f, interval);
    const EnergyRingSpins spins = drawEnergyRingSpins(life);
    const float L = spins.life;
    const float r = (type == 36 ? std::max({W, D, H}) : std::max(W, D)) * s;
    EnergyRingLook look;
    look.color = color1;
    Tube* ring = makeEnergyRing(*this, r, 0.25f * r, auraSheetName(), look);
    const float turnedTo = localRandomFloat(0.0f, 360.0f);
    ring->setRotation(ring->rotationX, turnedTo, ring->rotationZ);
    spinEnergyRing(ring, 1, spins.turn);
    if (type == 36) {
        ring->setRotation(spins.startX, ring->rotationY, spins.startZ);
        ring->setPosition(ring->x, 0.5f * H, ring->z);
        spinEnergyRing(ring, 0, spins.tiltX);
        spinEnergyRing(ring, 2, spins.tiltZ);
    }
    if (type != 38) {
        animateObjectScale(ring, 0, 0.6f, 2.0f * L, kEaseRegularOut, 0.0f);
        animateObjectScale(ring, 2, 0.6f, 2.0f * L, kEaseRegularOut, 0.0f);
    } else {
        const float spread = localRandomFloat(0.8f, 1.0f);
        ring->setScale(spread, ring->scaleY, spread);
        auto* rise = AnimationTemplated<FloatPositionTransform>::allocate();
        rise->setAnimationTarget(ring);
        rise->setValueAddress(&ring->y);
        globalAnimator().addAnimation(rise, kEaseLinear, 0, 2.0f * L, 0.5f * H * strengthNot0(), 0.0f);
    }
    const float target = alphaTarget();
    const float a = target > 0.0f ? target : 1.0f;
    fadeEnergyRing(ring, 0.2f * a, a, L);
}

}  // namespace keld
