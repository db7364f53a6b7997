// Each weather kind's recipe (its draws in the order they are made; the
// placement draws where the particle is placed) and its motion: the volume
// test, the fade switches, the wind and recycling.
#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/scene/Camera.h"
#include "game/effects/GameEffect.h"
#include "game/effects/weather/EnvironmentEffects.h"

namespace keld {

namespace {

constexpr float kWeatherDegrees = 57.29578f;
// The fade of every particle once the camera is gone.
constexpr float kOrphanFade = -0.06f;

bool weatherColourSet(const Vector3& c) { return c.x >= 0.0f && c.y >= 0.0f && c.z >= 0.0f; }

void weatherPaint(Particle* p, float r, float g, float b) {
    p->red = GameEffect::toChannel(r);
    p->green = GameEffect::toChannel(g);
    p->blue = GameEffect::toChannel(b);
}

void weatherScaleRates(Particle* p, float rate) { p->scaleRateX = p->scaleRateY = p->scaleRateZ = rate; }

void weatherDrift(Particle* p, const Vector3& wind, float k) {
    p->x += wind.x * k;
    p->y += wind.y * k;
    p->z += wind.z * k;
}

}  // namespace

// --- Recipes -----------------------------------------------------------------------------------

Particle* EnvironmentEffects::addParticle(int type) {
    Particle* p = Effect::addParticle(type);
    if (!p) return nullptr;
    const Camera* at = camera.get();
    switch (type) {
    case kRain: setUpRain(p, at); break;
    case kSnow: setUpSnow(p, at); break;
    case kLeaf: setUpLeaf(p, at); break;
    case kEmber: setUpEmber(p, at); break;
    case kMote: setUpMote(p, at); break;
    case kDust: setUpDust(p, at); break;
    case kWindStreak: setUpWindStreak(p, at); break;
    default: break;
    }
    return p;
}

void EnvironmentEffects::setUpRain(Particle* p, const Camera* at) {
    const float s = size;
    p->frame = 0;
    p->width = localRandomFloat(5.0f, 5.0f) * s;
    p->height = localRandomFloat(0.5f, 0.6f) * height * streakLength;
    const Placement where = place(p, at, 0.05f, 0.5f, 0.6f);
    p->rotationY = 90.0f - where.theta;
    p->rotationZ = rainTilt;
    p->pivotY = -p->height / 2.0f;
    p->velocityY = -0.12f * height;
    p->alpha = 0.0f;
    p->alphaRate = 0.06f;
    const float f = shade();
    if (weatherColourSet(color1)) weatherPaint(p, color1.x * f, color1.y * f, color1.z * f);
    else weatherPaint(p, 162.0f * f, 178.0f * f, 201.0f * f);
}

void EnvironmentEffects::setUpSnow(Particle* p, const Camera* at) {
    const float s = size;
    p->frame = uint16_t(localRandomInt(4, 7));
    p->width = p->height = localRandomFloat(12.0f, 16.0f) * s;
    p->billboardMode = 2;
    place(p, at, 0.05f, -0.4f, 0.5f);
    p->velocityX = localRandomFloat(-2.0f, 2.0f) * s;
    p->velocityY = -localRandomFloat(2.0f, 3.0f) * s;
    p->velocityZ = localRandomFloat(-2.0f, 2.0f) * s;
    p->pivotY = localRandomFloat(0.0f, 4.0f) * p->height;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(-4.0f, 4.0f);
    p->alpha = 0.0f;
    p->alphaRate = 0.1f;
    const float f = shade();
    if (weatherColourSet(color1)) weatherPaint(p, color1.x * f, color1.y * f, color1.z * f);
    else weatherPaint(p, 255.0f * f, 255.0f * f, 255.0f * f);
}

void EnvironmentEffects::setUpLeaf(Particle* p, const Camera* at) {
    const float s = size;
    p->frame = uint16_t(localRandomInt(9, 11));
    p->width = p->height = localRandomFloat(26.0f, 28.0f) * s;
    // Facing stays the system's (world plane): its rotations orient it.
    place(p, at, 0.05f, -0.4f, 0.5f);
    p->velocityX = localRandomFloat(-2.0f, 2.0f) * s;
    p->velocityY = -localRandomFloat(2.0f, 3.0f) * s;
    p->velocityZ = localRandomFloat(-2.0f, 2.0f) * s;
    p->pivotZ = localRandomFloat(0.0f, 1.0f) * p->height;
    p->rotationX = localRandomFloat(0.0f, 360.0f);
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationZ = localRandomFloat(-30.0f, 30.0f);
    p->rotationRateY = localRandomFloat(-4.0f, 4.0f);
    p->rotationRateX = localRandomFloat(2.0f, 10.0f);
    p->rotationRateX *= localRandomSign();
    p->alpha = 0.0f;
    p->alphaRate = 0.06f;
    if (weatherColourSet(color2)) {
        const float f = shade();
        weatherPaint(p, color2.x * f, color2.y * f, color2.z * f);
    } else {
        const float r = float(localRandomInt(119, 153));
        const float g = float(localRandomInt(119, 153));
        const float b = float(localRandomInt(51, 68));
        const float f = shade();
        weatherPaint(p, r * f, g * f, b * f);
    }
}

void EnvironmentEffects::setUpEmber(Particle* p, const Camera* at) {
    const float s = size;
    p->frame = 7;
    p->width = p->height = localRandomFloat(8.0f, 16.0f) * s;
    p->billboardMode = 2;
    const Placement where = place(p, at, 0.05f, -0.4f, 0.5f);
    p->velocityX = localRandomFloat(-2.0f, 2.0f) * s;
    p->velocityY = localRandomFloat(-3.0f, 1.0f) * s;
    p->velocityZ = localRandomFloat(-2.0f, 2.0f) * s;
    p->pivotY = localRandomFloat(-6.0f, 6.0f) * p->height;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(-4.0f, 4.0f);
    p->alpha = 0.0f;
    p->alphaRate = 0.06f;
    p->scaleX = p->scaleY = p->scaleZ = localRandomFloat(1.0f, 1.4f);
    weatherScaleRates(p, localRandomFloat(0.0f, 0.02f));
    if (weatherColourSet(color1)) {
        const float f = localRandomFloat(0.6f, 1.0f) * dimming();
        weatherPaint(p, color1.x * f, color1.y * f, color1.z * f);
        return;
    }
    // From a dark grey toward orange by a random share.
    const float g = localRandomFloat(0.2f, 1.0f) * dimming();
    weatherPaint(p, 51.0f + (221.0f - 51.0f) * g, 51.0f + (102.0f - 51.0f) * g, 51.0f - 51.0f * g);
    if (where.rho > 0.8f) {
        if (Particle* core = cloneParticle(p, false)) {
            core->frame = 7;
            core->width *= 0.4f;
            core->height *= 0.4f;
            weatherPaint(core, 255.0f, 204.0f, 0.0f);
        }
    }
}

void EnvironmentEffects::setUpMote(Particle* p, const Camera* at) {
    const float s = size;
    p->frame = localRandomChance(0.5f) ? 4 : 7;
    p->width = p->height = localRandomFloat(8.0f, 12.0f) * s;
    p->billboardMode = 2;
    place(p, at, 0.05f, -0.4f, 0.5f);
    p->velocityX = localRandomFloat(0.5f, 1.25f);
    p->velocityX *= localRandomSign() * s;
    p->velocityY = localRandomFloat(0.5f, 1.25f);
    p->velocityY *= localRandomSign() * s;
    p->velocityZ = localRandomFloat(0.5f, 1.25f);
    p->velocityZ *= localRandomSign() * s;
    p->alpha = 0.0f;
    p->alphaRate = localRandomFloat(0.05f, 0.07f);
    p->age = -localRandomFloat(1.0f, 3.0f);
    if (weatherColourSet(color3)) {
        const float f = shade();
        weatherPaint(p, color3.x * f, color3.y * f, color3.z * f);
        return;
    }
    // Fireflies of any colour; a dull one gets one full channel.
    float c[3];
    for (float& v : c) v = float(localRandomInt(102, 255));
    const float f = shade();
    for (float& v : c) v *= f;
    if (std::max({c[0], c[1], c[2]}) <= 170.0f) c[localRandomInt(0, 2)] = 255.0f;
    weatherPaint(p, c[0], c[1], c[2]);
}

void EnvironmentEffects::setUpDust(Particle* p, const Camera* at) {
    const float s = size;
    p->frame = localRandomChance(0.5f) ? 4 : 7;
    p->width = p->height = localRandomFloat(2.0f, 3.0f) * s;
    p->billboardMode = 2;
    p->pivotY = localRandomFloat(-4.0f, 4.0f) * p->height;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(-4.0f, 4.0f);
    place(p, at, 0.1f, -0.4f, 0.5f);
    p->velocityX = localRandomFloat(0.05f, 0.1f);
    p->velocityX *= localRandomSign() * s;
    p->velocityY = localRandomFloat(-0.3f, 0.3f) * s;
    p->velocityZ = localRandomFloat(0.05f, 0.1f);
    p->velocityZ *= localRandomSign() * s;
    p->alpha = 0.0f;
    p->alphaRate = localRandomFloat(0.03f, 0.04f);
    p->age = -localRandomFloat(4.0f, 6.0f);
    const float v = localRandomFloat(0.8f, 1.0f) * dimming();
    if (weatherColourSet(color3)) weatherPaint(p, color3.x * v, color3.y * v, color3.z * v);
    else weatherPaint(p, 255.0f * v, 255.0f * v, 255.0f * v);
}

void EnvironmentEffects::setUpWindStreak(Particle* p, const Camera* at) {
    const float s = size;
    p->frame = 4;
    p->width = localRandomFloat(1800.0f, 2400.0f) * s * streakWidth;
    p->height = localRandomFloat(10.0f, 15.0f) * s;
    p->pivotX = p->width / 2.0f;
    place(p, at, 0.05f, -0.4f, 0.4f);
    if (wind.x != 0.0f || wind.y != 0.0f || wind.z != 0.0f) {
        p->rotationX = 0.0f;
        p->rotationY = std::atan2(wind.x, wind.z) * kWeatherDegrees - 90.0f;
        p->rotationZ = streakTilt(wind.y, p->width);
    }
    p->alpha = 0.0f;
    p->alphaRate = 0.06f;
    p->age = -localRandomFloat(0.6f, 1.2f);
    const float f = shade();
    if (weatherColourSet(color1)) weatherPaint(p, color1.x * f, color1.y * f, color1.z * f);
    else weatherPaint(p, 255.0f * f, 255.0f * f, 255.0f * f);
}

// --- Motion ------------------------------------------------------------------------------------

bool EnvironmentEffects::outsideVolume(const Particle& p) const {
    const FrameView& v = frame_;
    const float radius = v.radius;
    const float dx = p.x - v.eye.x, dz = p.z - v.eye.z;
    if (v.follow) {
        // Behind the camera, or outside the square around it.
        if (dx * v.forwardX + dz * v.forwardZ < 0.0f) return true;
        if (std::fabs(dx) > radius || std::fabs(dz) > radius) return true;
    } else if (dx * dx + dz * dz > v.radiusSquared) {
        return true;
    }
    return std::fabs(p.y - v.eye.y) > v.halfHeight;
}

void EnvironmentEffects::integrateParticle(Particle* p, int32_t) {
    // Outside the frame's update (a caller stepping one particle) the view
    // is taken for this particle alone.
    const bool alone = !frame_.ready;
    if (alone) takeFrameView();
    const FrameView& v = frame_;
    // The base step, in line: age, every value by its rate, alpha held.
    p->age += v.step;
    const float f = v.rate;
    p->width += p->widthRate * f;
    p->height += p->heightRate * f;
    p->alpha = std::clamp(p->alpha + p->alphaRate * f, 0.0f, 1.0f);
    p->x += p->velocityX * f;
    p->y += p->velocityY * f;
    p->z += p->velocityZ * f;
    p->rotationX += p->rotationRateX * f;
    p->rotationY += p->rotationRateY * f;
    p->rotationZ += p->rotationRateZ * f;
    p->scaleX += p->scaleRateX * f;
    p->scaleY += p->scaleRateY * f;
    p->scaleZ += p->scaleRateZ * f;
    if (!v.camera) {
        // Nowhere to keep or place them: every particle fades out.
        if (p->alphaRate >= 0.0f) p->alphaRate = kOrphanFade;
    } else if (outsideVolume(*p)) {
        p->dead = 1;
    } else {
        integrateKind(p);
    }
    if (!p->dead && p->alpha <= 0.0f && p->alphaRate < 0.0f) p->dead = 1;
    if (alone) frame_.ready = false;
}

void EnvironmentEffects::integrateKind(Particle* p) {
    const FrameView& v = frame_;
    const float k = v.k;
    const bool recycles = !v.stopping && p->userData[2] != kNeverRecycles;
    switch (p->type) {
    case kRain:
        if (p->alphaRate > 0.0f && p->alpha >= 0.35f) p->alphaRate = 0.0f;
        if (p->alpha > 0.0f) break;
        if (!recycles || !withRain) {
            p->dead = 1;
            break;
        }
        p->alpha = 0.0f;
        p->alphaRate = 0.06f;
        {
            const Placement where = place(p, v.camera, 0.05f, 0.4f, 0.5f);
            p->rotationY = 90.0f - where.theta;
        }
        p->rotationZ = rainTilt;
        break;
    case kSnow:
    case kLeaf:
    case kEmber:
        weatherDrift(p, wind, k);
        if (p->type == kEmber && p->scaleX > 1.5f && p->scaleRateX > 0.0f && p->alphaRate >= 0.0f) {
            p->alphaRate = -2.0f * p->scaleRateX;
        }
        if (p->alpha > 0.0f) break;
        if (recycles && ((p->type == kLeaf && withLeaves) || (p->type == kSnow && withSnow))) {
            p->alpha = 0.0f;
            p->alphaRate = 0.06f;
            place(p, v.camera, 0.05f, -0.3f, 0.5f);
        } else {
            p->dead = 1;
        }
        break;
    case kMote:
        // Per frame, not per tick.
        p->velocityX *= 0.98f;
        p->velocityY *= 0.98f;
        p->velocityZ *= 0.98f;
        if (p->age >= 0.0f && p->alphaRate >= 0.0f) {
            p->alphaRate = -localRandomFloat(0.04f, 0.05f);
            weatherScaleRates(p, p->alphaRate / 2.0f);
        }
        break;
    case kDust:
        weatherDrift(p, wind, k);
        p->alpha = std::min(p->alpha, 0.5f);
        if (p->age >= 0.0f && p->alphaRate >= 0.0f) {
            p->alphaRate = -localRandomFloat(0.01f, 0.02f);
            weatherScaleRates(p, p->alphaRate / 2.0f);
        }
        break;
    case kWindStreak:
        weatherDrift(p, wind, k);
        if (p->alphaRate > 0.0f && p->alpha >= 0.25f) p->alphaRate = 0.0f;
        if (p->age > 0.0f) p->alphaRate = -0.06f;
        if (p->alpha <= 0.0f) p->dead = 1;
        break;
    default: break;
    }
}

}  // namespace keld
