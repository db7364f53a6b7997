// The shots' motion: each type's rule after the rates' step, the end of a
// fading particle, and the bolt lights riding on their particles.
#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/scene/Light.h"
#include "game/effects/shots/ShootingEffects.h"

namespace keld {

namespace {

constexpr float kShotRadians = 0.017453292f;

void shotTurnX(Vector3& v, float degrees) {
    const float c = std::cos(degrees * kShotRadians), s = std::sin(degrees * kShotRadians);
    const float y = v.y * c - v.z * s, z = v.y * s + v.z * c;
    v.y = y;
    v.z = z;
}

void shotTurnY(Vector3& v, float degrees) {
    const float c = std::cos(degrees * kShotRadians), s = std::sin(degrees * kShotRadians);
    const float x = v.x * c + v.z * s, z = -v.x * s + v.z * c;
    v.x = x;
    v.z = z;
}

void shotTurnZ(Vector3& v, float degrees) {
    const float c = std::cos(degrees * kShotRadians), s = std::sin(degrees * kShotRadians);
    const float x = v.x * c - v.y * s, y = v.x * s + v.y * c;
    v.x = x;
    v.y = y;
}

// A colour byte moved by a drift per tick.
void shotDrift(uint8_t& channel, float perTick, float k) {
    channel = uint8_t(std::clamp(float(channel) + k * perTick, 0.0f, 255.0f));
}

}  // namespace

Vector3 ShootingEffects::particleCentre(const Particle& p) {
    // The quad's centre lies at minus the pivot, turned as the quad is drawn.
    Vector3 v{-p.pivotX * p.scaleX, -p.pivotY * p.scaleY, -p.pivotZ * p.scaleZ};
    if (p.rotationOrder == 1) {
        shotTurnY(v, p.rotationY);
        shotTurnZ(v, p.rotationZ);
        shotTurnX(v, p.rotationX);
    } else {
        shotTurnZ(v, p.rotationZ);
        shotTurnX(v, p.rotationX);
        shotTurnY(v, p.rotationY);
    }
    return Vector3{p.x + v.x, p.y + v.y, p.z + v.z};
}

void ShootingEffects::integrateParticle(Particle* p, int32_t index) {
    Effect::integrateParticle(p, index);
    const float k = frameFactor() * speed;
    switch (p->type) {
    case kFlashLayer: integrateFlashLayer(p, k); break;
    case kTracer:
    case kBoltBody:
    case kBoltHead:
        p->pivotX += p->userData[1] * k;
        if (p->pivotX <= p->userData[0]) p->dead = 1;
        break;
    case kOrb: {
        const float flicker = localRandomFloat(0.7f, 1.1f);
        p->scaleX = p->scaleY = p->scaleZ = flicker;
        p->alpha = localRandomFloat(0.2f, 0.7f);
        p->userData[0] -= p->userData[1] * k;
        if (p->userData[0] <= 0.0f) p->dead = 1;
        break;
    }
    case kBeam:
    case kSlowFadeBeam:
        if (p->age > p->userData[0] && p->alphaRate >= 0.0f) p->alphaRate = p->type == kBeam ? -0.15f : -0.08f;
        break;
    case kTravellingBolt: integrateTravellingBolt(p); break;
    case kSegment:
        p->frame = p->frame == 2 ? 3 : 2;
        if (p->age > p->userData[0] && p->alphaRate >= 0.0f) p->alphaRate = -0.15f;
        break;
    case kSmokeStreak:
    case kSmokePuff: integrateSmoke(p, k); break;
    default: break;
    }
    if (!p->dead && p->alphaRate < 0.0f && p->alpha <= 0.0f) p->dead = 1;
    if (p->userByte && !p->dead) moveLightOf(p);
}

void ShootingEffects::integrateFlashLayer(Particle* p, float k) {
    if (k != flashDampingK_) {
        flashDampingK_ = k;
        flashDamping_ = std::pow(0.8f, k);
    }
    const float peak = p->userData[0];
    if (p->age >= 0.13f * flashDuration) {
        if (p->alphaRate >= 0.0f) {
            p->alphaRate = -0.3f * peak / flashDuration;
            p->scaleRateX = p->scaleRateY = -0.1f / flashDuration;
        }
    } else if (p->alphaRate > 0.0f && p->alpha >= peak) {
        // Holds its peak.
        p->alpha = peak;
        p->alphaRate = 0.0f;
    }
    p->scaleRateX *= flashDamping_;
    p->scaleRateY *= flashDamping_;
    p->scaleRateZ *= flashDamping_;
}

void ShootingEffects::integrateTravellingBolt(Particle* p) {
    const float travelTime = p->userData[0], len = p->userData[1], d = p->userData[2];
    const float s = d * p->age / travelTime;
    p->pivotX = -s;
    p->width = 2.0f * s < len ? 2.0f * s : len;
    if (s + len / 2.0f > d) p->width = std::max(0.0f, 2.0f * (d - s));
    if (p->age > travelTime) p->dead = 1;
}

void ShootingEffects::integrateSmoke(Particle* p, float k) {
    if (p->age < 0.6f) {
        shotDrift(p->red, p->userData[0], k);
        shotDrift(p->green, p->userData[1], k);
        shotDrift(p->blue, p->userData[2], k);
    }
    if (p->type == kSmokeStreak) {
        // It opens up and drifts forward.
        p->scaleX += k * (1.0f - p->scaleX) * 0.12f;
        p->scaleY += k * (1.0f - p->scaleY) * 0.2f;
        p->pivotX = -4.0f * p->width * p->age - 0.5f * p->width;
        if (p->age >= 0.3f) p->alphaRate = -0.03f;
        return;
    }
    if (p->age >= 0.75f) p->alphaRate = -0.05f;
    p->scaleRateX -= 0.005f * k;
    p->scaleRateY -= 0.005f * k;
    if (p->scaleX < 0.0f) p->scaleX = p->scaleY = 0.0f;
}

// --- Bolt lights -------------------------------------------------------------------

void ShootingEffects::moveLightOf(const Particle* p) {
    for (BoltLight& entry : boltLights) {
        if (entry.particle != p) continue;
        Light* light = entry.light.get();
        if (!light) continue;
        const Vector3 c = particleCentre(*p);
        light->setPosition(x + c.x, y + c.y, z + c.z);
    }
}

void ShootingEffects::destroyLightOf(Particle* p) {
    for (size_t i = 0; i < boltLights.size();) {
        if (boltLights[i].particle != p) {
            ++i;
            continue;
        }
        if (Light* light = boltLights[i].light.get()) light->destroy(true);
        boltLights[i] = std::move(boltLights.back());
        boltLights.pop_back();
    }
    p->userByte = 0;
}

void ShootingEffects::releaseParticle(Particle* p) {
    if (p && p->userByte) destroyLightOf(p);
    Effect::releaseParticle(p);
}

}  // namespace keld
