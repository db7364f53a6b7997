#include "game/effects/shots/ShootingEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/app/KeldApplication.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/ParticleModule.h"
#include "engine/scene/Light.h"

namespace keld {

namespace {

constexpr float kShotDegrees = 57.29578f;
// Entries kept without growing while this many bolts fly.
constexpr size_t kBoltLightRoom = 64;

uint8_t shotChannel(int32_t c) { return uint8_t(std::clamp(c, 0, 255)); }
uint8_t shotByteOf(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }
bool shotFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool shotPositiveSpeed(float speed) { return std::isfinite(speed) && speed > 0.0f; }

void shotPlace(Particle* p, const Vector3& at) {
    p->x = at.x;
    p->y = at.y;
    p->z = at.z;
}

void shotPaint(Particle* p, uint8_t r, uint8_t g, uint8_t b) {
    p->red = r;
    p->green = g;
    p->blue = b;
}

}  // namespace

ShootingEffects::ShootingEffects(float size) : Effect(size, 1.0f) {
    className_ = "ShootingEffects";
    boltLights.reserve(kBoltLightRoom);
    setTimeGroup(1);
    setCullMode(1, true);
    flashDuration = 1.0f;
    setTexture(kShootingParticlesSheet, 64.0f, 64.0f);
    setFrameLayout(16, 4, 4);
    releaseOnFinish = false;
    integrationMode = 2;
    play(0.0f);
}

ShootingEffects::~ShootingEffects() {
    // The base frees the particles without this class's release: their
    // lights go here.
    for (BoltLight& entry : boltLights) {
        if (Light* light = entry.light.get()) light->destroy(true);
    }
    boltLights.clear();
}

ShootingEffects::Path ShootingEffects::pathOf(const Vector3& from, const Vector3& to) {
    Path path;
    if (!shotFinite(from) || !shotFinite(to)) return path;
    const Vector3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > 0.0f) || !std::isfinite(length)) return path;
    path.from = from;
    path.unit = Vector3{d.x / length, d.y / length, d.z / length};
    path.length = length;
    path.yaw = std::atan2(d.x, d.z) * kShotDegrees - 90.0f;
    path.pitch = std::asin(std::clamp(path.unit.y, -1.0f, 1.0f)) * kShotDegrees;
    path.usable = true;
    return path;
}

Particle* ShootingEffects::addParticle(int type) {
    Particle* p = Effect::addParticle(type);
    if (!p) return nullptr;
    const float s = size;
    switch (type) {
    case kFlashLayer:
        p->frame = uint16_t(localRandomInt(4, 6));
        p->width = 54.0f * s;
        p->height = 60.0f * s;
        p->alpha = 0.0f;
        p->alphaRate = 0.35f / flashDuration;
        p->scaleRateX = p->scaleRateY = 0.1f / flashDuration;
        shotPaint(p, 255, 153, 0);
        p->userData[0] = 1.0f;
        break;
    case kTracer:
    case kBoltBody:
        p->frame = type == kTracer ? 0 : 13;
        p->width = 100.0f;
        p->height = type == kTracer ? 40.0f : 60.0f;
        shotPaint(p, 255, 221, 102);
        break;
    case kBoltHead:
        p->frame = 11;
        p->width = p->height = 60.0f;
        p->alpha = 0.7f;
        shotPaint(p, 255, 221, 51);
        break;
    case kOrb:
        p->frame = 14;
        p->billboardMode = 2;
        p->width = 100.0f;
        p->height = 60.0f;
        p->alpha = 0.7f;
        shotPaint(p, 255, 221, 51);
        break;
    case kBeam:
    case kSlowFadeBeam:
        p->frame = type == kBeam ? 1 : 12;
        p->width = 100.0f;
        p->height = 40.0f;
        p->userData[0] = 8.0f;
        break;
    case kTravellingBolt:
        p->frame = 11;
        p->width = 100.0f;
        p->height = 40.0f;
        p->alpha = localRandomFloat(0.8f, 1.0f);
        shotPaint(p, 0, 255, 0);
        break;
    case kFadingBeam:
    case kSegment:
        p->frame = type == kFadingBeam ? 10 : 2;
        p->width = 100.0f;
        p->height = 40.0f;
        break;
    case kSmokeStreak:
        p->frame = 8;
        p->width = 100.0f;
        p->height = 40.0f;
        p->scaleX = 1.0f;
        p->scaleY = 0.4f;
        p->alpha = 0.0f;
        p->alphaRate = 0.1f;
        break;
    case kSmokePuff:
        p->frame = 9;
        p->width = p->height = 100.0f * localRandomFloat(0.5f, 1.5f);
        p->scaleX = p->scaleY = 0.0f;
        p->scaleRateX = p->scaleRateY = 0.1f;
        p->pivotY = -p->width * localRandomFloat(0.0f, 0.2f);
        p->billboardMode = 2;
        p->rotationRateZ = localRandomFloat(-6.0f, 6.0f);
        p->alpha = 0.0f;
        p->alphaRate = 0.1f;
        break;
    default:
        break;
    }
    return p;
}

Particle* ShootingEffects::addPair(int type, const Path& path, const Vector3& at) {
    Particle* p = addParticle(type);
    if (!p) return nullptr;
    shotPlace(p, at);
    p->billboardMode = 0;
    p->rotationOrder = 0;
    p->rotationX = 0.0f;
    p->rotationY = path.yaw;
    p->rotationZ = path.pitch;
    return p;
}

Particle* ShootingEffects::pairUp(Particle* first, const Path& path) {
    Particle* twin = cloneParticle(first, false);
    if (!twin) return nullptr;
    twin->rotationOrder = 1;
    twin->rotationX = -90.0f;
    twin->rotationY = -path.pitch;
    twin->rotationZ = path.yaw;
    // A light rides on the first only.
    twin->userByte = 0;
    return twin;
}

void ShootingEffects::attachLight(Particle* p, uint8_t r, uint8_t g, uint8_t b) {
    if (!p || p->dead || !is3D()) return;
    KeldApplication* app = KeldApplication::current();
    auto* world = app ? dynamic_cast<Layer3D*>(app->sceneLayer3D()) : nullptr;
    if (!world) return;
    auto* light = new Light(Light::Point);
    light->brightness = 2.0f;
    light->ambientStrength = 0.0f;
    light->specularStrength = 0.2f;
    light->setFadeRange(0.0f, 240.0f);
    light->setColor(r, g, b);
    world->addLight(light);
    BoltLight entry;
    entry.light = light;
    entry.particle = p;
    boltLights.push_back(std::move(entry));
    p->userByte = 1;
    moveLightOf(p);
}

void ShootingEffects::slide(Particle* first, float pathLength, float len, float speed) {
    const float travel = pathLength - len;
    first->pivotX = travel / 2.0f;
    first->userData[0] = -travel / 2.0f;
    first->userData[1] = speed >= 1.0f ? -speed : -speed * travel;
    if (len >= travel) first->dead = 1;
}

// --- The drawing operations -------------------------------------------------------

void ShootingEffects::muzzleFlash(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& toward,
                                  float flashSize) {
    const Path path = pathOf(from, toward);
    if (!path.usable || !std::isfinite(flashSize)) return;
    const float rgb[3] = {float(shotChannel(r)), float(shotChannel(g)), float(shotChannel(b))};
    const Vector3& u = path.unit;
    const float length = flashSize * localRandomFloat(0.9f, 1.1f);
    for (int i = 0; i < 3; ++i) {
        const float layerLength = length * (localRandomFloat(0.9f, 1.1f) - 0.3f * float(i));
        Particle* trio[3] = {};
        for (Particle*& p : trio) {
            p = addParticle(kFlashLayer);
            if (!p) return;
            shotPlace(p, from);
            p->height = layerLength;
            p->width = layerLength * localRandomFloat(0.6f, 0.9f);
        }
        Particle* side = trio[0];
        Particle* q = trio[1];
        Particle* twin = trio[2];
        side->frame = 7;
        twin->frame = q->frame;
        side->scaleX *= 1.2f;
        side->scaleY *= 1.2f;
        side->scaleZ *= 1.2f;
        uint8_t c[3];
        if (i == 0) {
            const float f = localRandomFloat(0.8f, 1.0f);
            for (int ch = 0; ch < 3; ++ch) c[ch] = shotByteOf(rgb[ch] * f);
        } else {
            // Whiter inside.
            const float lo = 0.3f * float(i);
            for (int ch = 0; ch < 3; ++ch) c[ch] = shotByteOf(std::min(255.0f, rgb[ch] + localRandomFloat(lo, lo + 0.2f) * 153.0f));
        }
        for (Particle* p : trio) {
            shotPaint(p, c[0], c[1], c[2]);
            p->billboardMode = 0;
        }
        q->rotationOrder = 0;
        q->rotationX = 0.0f;
        q->rotationY = path.yaw;
        q->rotationZ = path.pitch;
        twin->rotationOrder = 1;
        twin->rotationX = -90.0f;
        twin->rotationY = -path.pitch;
        twin->rotationZ = path.yaw;
        side->rotationOrder = 0;
        side->rotationX = 0.0f;
        side->rotationY = path.yaw + 90.0f;
        side->rotationZ = path.pitch;
        // They reach forward from the muzzle.
        q->pivotX = twin->pivotX = -0.45f * q->width;
        side->pivotZ = 0.0f;
    }
    for (int g2 = 0; g2 < 2; ++g2) {
        Particle* p = addParticle(kFlashLayer);
        if (!p) return;
        p->frame = 7;
        const float along = length * localRandomFloat(0.1f, 0.15f);
        p->x = from.x + u.x * along + localRandomFloat(-0.03f, 0.03f) * length;
        p->y = from.y + u.y * along + localRandomFloat(-0.03f, 0.03f) * length;
        p->z = from.z + u.z * along + localRandomFloat(-0.03f, 0.03f) * length;
        p->billboardMode = 2;
        p->width = p->height = 0.5f * length - 0.2f * float(g2);
        const float lo = 0.6f * float(g2);
        uint8_t c[3];
        for (int ch = 0; ch < 3; ++ch) c[ch] = shotByteOf(std::min(255.0f, rgb[ch] + localRandomFloat(lo, lo + 0.2f) * 153.0f));
        shotPaint(p, c[0], c[1], c[2]);
        p->userData[0] = localRandomFloat(0.4f, 0.7f) + 0.3f * float(g2);
    }
    Particle* flare = addParticle(kFlashLayer);
    if (!flare) return;
    flare->frame = 11;
    flare->x = from.x + localRandomFloat(-0.03f, 0.03f) * length;
    flare->y = from.y + localRandomFloat(-0.03f, 0.03f) * length;
    flare->z = from.z + localRandomFloat(-0.03f, 0.03f) * length;
    flare->billboardMode = 2;
    flare->rotationZ = localRandomFloat(0.0f, 360.0f);
    flare->width = flare->height = 5.0f * length * localRandomFloat(0.8f, 1.0f);
    const float toWhite = localRandomFloat(0.4f, 0.6f);
    shotPaint(flare, shotByteOf(rgb[0] + (255.0f - rgb[0]) * toWhite), shotByteOf(rgb[1] + (255.0f - rgb[1]) * toWhite),
          shotByteOf(rgb[2] + (255.0f - rgb[2]) * toWhite));
    flare->userData[0] = localRandomFloat(0.08f, 0.12f);
}

void ShootingEffects::tracer(const Vector3& from, const Vector3& to, float minLength, float maxLength,
                             float thickness, float speed) {
    const Path path = pathOf(from, to);
    // A streak that never moves would never end.
    if (!path.usable || !shotPositiveSpeed(speed)) return;
    const float lo = minLength <= 0.0f ? 100.0f * size : minLength;
    const float hi = maxLength <= 0.0f ? 2.0f * lo : maxLength;
    const float len = localRandomFloat(lo, std::max(lo, hi)) * localRandomFloat(0.9f, 1.0f);
    const float d = path.length;
    if (d < 1.5f * len) return;
    const Vector3 mid{from.x + path.unit.x * d * 0.5f, from.y + path.unit.y * d * 0.5f,
                      from.z + path.unit.z * d * 0.5f};
    for (float m : {1.0f, 0.8f}) {
        Particle* p = addPair(kTracer, path, mid);
        if (!p) return;
        p->width = len * m;
        p->height = thickness * localRandomFloat(0.9f, 1.1f) * m;
        slide(p, d, p->width, speed);
        if (!pairUp(p, path)) return;
    }
}

void ShootingEffects::energyBolt(const Vector3& from, const Vector3& to, float minLength, float maxLength,
                                 float thickness, float speed) {
    const Path path = pathOf(from, to);
    if (!path.usable || !shotPositiveSpeed(speed)) return;
    tracer(from, to, minLength, maxLength, 0.3f * thickness, speed);
    const float lo = minLength <= 0.0f ? 100.0f * size : minLength;
    const float hi = maxLength <= 0.0f ? 2.0f * lo : maxLength;
    const float len = localRandomFloat(lo, std::max(lo, hi));
    const float d = path.length;
    const Vector3 mid{from.x + path.unit.x * d * 0.5f, from.y + path.unit.y * d * 0.5f,
                      from.z + path.unit.z * d * 0.5f};
    bool lit = false;
    for (int j = -1; j <= 7; ++j) {
        const float t = std::clamp(1.0f - float(j) / 7.0f, 0.0f, 1.0f);
        Particle* p = addPair(j < 0 ? kBoltHead : kBoltBody, path, mid);
        if (!p) return;
        if (j < 0) {
            p->width = 1.5f * len * localRandomFloat(1.0f, 1.1f);
            p->height = 0.8f * thickness * localRandomFloat(1.0f, 1.1f);
        } else {
            p->width = len * (0.25f + 0.75f * t) * localRandomFloat(1.0f, 1.1f);
            p->height = thickness * (0.5f + 0.5f * t) * localRandomFloat(1.0f, 1.1f);
        }
        shotPaint(p, 255, shotByteOf(255.0f - 34.0f * t), shotByteOf(255.0f - 204.0f * t));
        slide(p, d, len, speed);
        if (j >= 0 && !lit && !p->dead) {
            lit = true;
            attachLight(p, 255, 204, 51);
        }
        if (!pairUp(p, path)) return;
    }
}

void ShootingEffects::orbBolt(const Vector3& from, const Vector3& to, float minLength, float maxLength,
                              float thickness, float speed) {
    const Path path = pathOf(from, to);
    if (!path.usable || !shotPositiveSpeed(speed)) return;
    energyBolt(from, to, minLength, maxLength, thickness, speed);
    Particle* orb = addParticle(kOrb);
    if (!orb) return;
    const Vector3& u = path.unit;
    orb->width = orb->height = 2.0f * thickness;
    shotPlace(orb, Vector3{from.x + u.x * thickness, from.y + u.y * thickness, from.z + u.z * thickness});
    orb->rotationZ = localRandomFloat(0.0f, 360.0f);
    shotPaint(orb, 255, 221, 51);
    const float toGo = path.length - 2.0f * thickness;
    orb->userData[0] = toGo;
    orb->userData[1] = speed >= 1.0f ? speed : speed * toGo;
    orb->velocityX = u.x * orb->userData[1];
    orb->velocityY = u.y * orb->userData[1];
    orb->velocityZ = u.z * orb->userData[1];
    if (!(toGo > 0.0f)) orb->dead = 1;
}

void ShootingEffects::spanningBeam(int type, uint8_t r, uint8_t g, uint8_t b, const Path& path, float thickness,
                                   float alpha, float holdTime) {
    Particle* p = addPair(type, path, path.from);
    if (!p) return;
    shotPaint(p, r, g, b);
    p->alpha = alpha;
    p->width = path.length;
    p->height = thickness;
    p->pivotX = -path.length / 2.0f;
    if (type != kFadingBeam) p->userData[0] = holdTime;
    pairUp(p, path);
}

void ShootingEffects::fadingBeam(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& to,
                                 float thickness, float alpha, float duration) {
    const Path path = pathOf(from, to);
    if (!path.usable) return;
    Particle* p = addPair(kFadingBeam, path, from);
    if (!p) return;
    shotPaint(p, shotChannel(r), shotChannel(g), shotChannel(b));
    p->alpha = alpha;
    p->width = path.length;
    p->height = thickness;
    p->pivotX = -path.length / 2.0f;
    const float frameTime = frameRate() > 0.0f ? 1.0f / frameRate() : frameStep();
    p->alphaRate = duration > 0.0f ? -alpha * (frameTime / duration) : -alpha;
    pairUp(p, path);
}

void ShootingEffects::beam(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& to,
                           float thickness, float alpha, float holdTime) {
    const Path path = pathOf(from, to);
    if (path.usable) spanningBeam(kBeam, shotChannel(r), shotChannel(g), shotChannel(b), path, thickness, alpha, holdTime);
}

void ShootingEffects::slowFadeBeam(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& to,
                                   float thickness, float alpha, float holdTime) {
    const Path path = pathOf(from, to);
    if (path.usable) spanningBeam(kSlowFadeBeam, shotChannel(r), shotChannel(g), shotChannel(b), path, thickness, alpha, holdTime);
}

void ShootingEffects::travellingBolt(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& to,
                                     float length, float thickness, float alpha, float travelTime) {
    const Path path = pathOf(from, to);
    // Without a positive travel time it would never arrive.
    if (!path.usable || !(travelTime > 0.0f) || !std::isfinite(travelTime)) return;
    const float d = path.length;
    const float len = (length < 0.0f ? 0.1f * d : length) * localRandomFloat(0.8f, 1.2f);
    if (d < len) return;
    Particle* p = addPair(kTravellingBolt, path, from);
    if (!p) return;
    shotPaint(p, shotChannel(r), shotChannel(g), shotChannel(b));
    p->alpha = alpha;
    p->width = 0.0f;
    p->height = thickness * localRandomFloat(0.9f, 1.1f);
    p->pivotX = 0.0f;
    p->userData[0] = travelTime;
    p->userData[1] = std::min(d, len);
    p->userData[2] = d;
    attachLight(p, shotChannel(r), shotChannel(g), shotChannel(b));
    pairUp(p, path);
}

void ShootingEffects::segmentedBeam(int32_t r, int32_t g, int32_t b, const Vector3& from, const Vector3& to,
                                    float thickness, float alpha, float holdTime) {
    const Path path = pathOf(from, to);
    // A thickness of 0 would never advance.
    if (!path.usable || !(thickness > 0.0f) || !std::isfinite(thickness)) return;
    const float d = path.length;
    // Fewer than one segment is one from A to B; more than a system can
    // ever hold (a hair-thin arc asks for an endless count) are as many
    // longer ones.
    const float n = std::clamp(std::round(d / (2.5f * thickness)), 1.0f, float(kMaxParticlesPerSystemLimit / 2));
    const float l = d / n;
    const Vector3& u = path.unit;
    const auto count = int64_t(n);
    for (int64_t i = 0; i < count; ++i) {
        const float covered = float(i) * l;
        Particle* p = addPair(kSegment, path, Vector3{from.x + u.x * covered, from.y + u.y * covered, from.z + u.z * covered});
        if (!p) return;
        shotPaint(p, shotChannel(r), shotChannel(g), shotChannel(b));
        p->alpha = alpha;
        p->userData[0] = holdTime;
        p->width = l;
        p->height = thickness;
        p->pivotX = -l / 2.0f;
        if (!pairUp(p, path)) return;
    }
}

void ShootingEffects::smokeBurst(int32_t r, int32_t g, int32_t b, int32_t endR, int32_t endG, int32_t endB,
                                 bool withStreak, const Vector3& from, const Vector3& to, float reach,
                                 float puffSize) {
    const Path path = pathOf(from, to);
    if (!path.usable) return;
    const uint8_t start[3] = {shotChannel(r), shotChannel(g), shotChannel(b)};
    const float drift[3] = {(float(shotChannel(endR)) - float(start[0])) * 0.05f,
                            (float(shotChannel(endG)) - float(start[1])) * 0.05f,
                            (float(shotChannel(endB)) - float(start[2])) * 0.05f};
    const Vector3& u = path.unit;
    if (withStreak) {
        Particle* p = addPair(kSmokeStreak, path, from);
        if (!p) return;
        shotPaint(p, start[0], start[1], start[2]);
        p->width = reach * 0.18f;
        p->height = puffSize * localRandomFloat(0.2f, 0.24f);
        p->pivotX = -p->width / 2.0f;
        for (int c = 0; c < 3; ++c) p->userData[c] = drift[c];
        if (!pairUp(p, path)) return;
    }
    for (int i = 0; i < 3; ++i) {
        Particle* p = addParticle(kSmokePuff);
        if (!p) return;
        p->width = p->height = puffSize * localRandomFloat(0.6f, 1.2f);
        const float v = localRandomFloat(0.0f, 0.8f);
        shotPlace(p, Vector3{from.x + u.x * v * reach, from.y + u.y * v * reach, from.z + u.z * v * reach});
        const float push = (1.0f - v) * reach * localRandomFloat(0.02f, 0.04f);
        p->velocityX = u.x * push * localRandomFloat(0.8f, 1.2f);
        p->velocityY = u.y * push * localRandomFloat(0.8f, 1.2f);
        p->velocityZ = u.z * push * localRandomFloat(0.8f, 1.2f);
        shotPaint(p, start[0], start[1], start[2]);
        for (int c = 0; c < 3; ++c) p->userData[c] = drift[c];
    }
}

}  // namespace keld
