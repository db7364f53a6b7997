#include "game/effects/weather/EnvironmentEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/scene/Camera.h"
#include "game/effects/GameEffect.h"

namespace keld {

namespace {

constexpr float kWeatherRadiansPerDegree = 3.14159265f / 180.0f;
constexpr float kRadiusPerFactor = 1800.0f;
constexpr float kHeightPerRadius = 1.6f;
constexpr float kCountPerDensity = 400.0f;
constexpr float kUnset = -1.0f;

float weatherFinite(float v) { return std::isfinite(v) ? v : 0.0f; }

// trunc(400 x density) within 0 .. the most the system holds: a huge
// density would overflow the int.
int32_t weatherTarget(float density, int32_t most) {
    const double wanted = std::trunc(double(kCountPerDensity) * double(weatherFinite(density)));
    return int32_t(std::clamp(wanted, 0.0, double(std::max(most, 0))));
}

}  // namespace

EnvironmentEffects::EnvironmentEffects(Camera* watched, float radiusFactor, float density)
    : Effect(GameEffect::validSize(radiusFactor), weatherFinite(density)) {
    className_ = "EnvironmentEffects";
    camera.reset(watched);
    setCullMode(1, true);
    setBlendMode(0);
    // Weather is lit by the scene's lights.
    setIgnoreLighting(false);
    releaseOnFinish = false;
    radius = kRadiusPerFactor * size;
    targetCount = weatherTarget(density, maxParticles);
    setTexture(kEnvironmentParticlesSheet, 128.0f, 128.0f);
    setFrameLayout(16, 4, 4);
    width = 2.0f * radius;
    height = kHeightPerRadius * radius;
    depthSize = 2.0f * radius;
    // Negative: each kind uses its own colours.
    setColor1(int32_t(kUnset), int32_t(kUnset), int32_t(kUnset), 0.9f);
    setColor2(int32_t(kUnset), int32_t(kUnset), int32_t(kUnset), 0.9f);
    setColor3(int32_t(kUnset), int32_t(kUnset), int32_t(kUnset), 0.9f);
    integrationMode = 2;
}

EnvironmentEffects::~EnvironmentEffects() {
    camera.reset();
    destroyAllChildren();
}

void EnvironmentEffects::clearKinds() {
    withRain = withSnow = withEmbers = withLeaves = withDust = withMotes = withWindStreaks = 0;
}

float EnvironmentEffects::dimming() const { return std::min(1.0f, weatherFinite(brightness)); }

float EnvironmentEffects::shade() const { return localRandomFloat(0.9f, 1.0f) * dimming(); }

float EnvironmentEffects::streakTilt(float windY, float width) {
    if (!(width != 0.0f) || !std::isfinite(windY) || !std::isfinite(width)) return 0.0f;
    return std::asin(std::clamp(windY / width, -1.0f, 1.0f)) / kWeatherRadiansPerDegree;
}

// --- Placement ---------------------------------------------------------------------------------

EnvironmentEffects::Placement EnvironmentEffects::place(Particle* p, const Camera* at, float rhoLow, float lo,
                                                        float hi) {
    Placement where;
    if (!at) return where;
    const Vector3 c = at->getPosition();
    where.theta = followCamera ? at->rotationY() + localRandomFloat(-90.0f, 90.0f) - 90.0f : localRandomFloat(0.0f, 360.0f);
    where.rho = localRandomFloat(rhoLow, 1.0f) * radius;
    const float a = where.theta * kWeatherRadiansPerDegree;
    p->x = c.x + std::cos(a) * where.rho;
    p->z = c.z + std::sin(a) * where.rho;
    p->y = c.y + localRandomFloat(lo, hi) * height;
    return where;
}

// --- Operations --------------------------------------------------------------------------------

Particle* EnvironmentEffects::spawnAt(int type, float x, float y, float z, float sizeFactor) {
    const float kept = size;
    size = kept * weatherFinite(sizeFactor);
    Particle* p = addParticle(type);
    size = kept;
    if (!p) return nullptr;
    p->x = x;
    p->y = y;
    p->z = z;
    p->userData[2] = kNeverRecycles;
    return p;
}

Particle* EnvironmentEffects::spawnSplash(const Particle* source) {
    Particle* p = Effect::addParticle(kSplash);
    if (!p) return nullptr;
    p->frame = 1;
    p->width = p->height = 8.0f;
    p->y = 1.0f;
    if (source) {
        p->x = source->x;
        p->z = source->z;
        p->rotationZ = source->rotationY;
        p->pivotY = -source->pivotZ;
    }
    p->widthRate = p->heightRate = 6.0f;
    p->rotationX = -90.0f;
    const float f = dimming();
    p->red = GameEffect::toChannel(140.0f * f);
    p->green = GameEffect::toChannel(179.0f * f);
    p->blue = GameEffect::toChannel(217.0f * f);
    p->alpha = 1.0f;
    p->alphaRate = -0.06f;
    return p;
}

// --- The frame ---------------------------------------------------------------------------------

void EnvironmentEffects::topUp() {
    const int32_t d = targetCount - particleCount;
    if (d <= 0) return;
    // Each enabled kind takes the whole shortfall.
    if (withRain) addParticlesOfType(int32_t(float(d) * 0.25f), kRain);
    if (withSnow) addParticlesOfType(d, kSnow);
    if (withEmbers) addParticlesOfType(d, kEmber);
    if (withLeaves) addParticlesOfType(d, kLeaf);
    if (withMotes) addParticlesOfType(d, kMote);
    if (withDust) addParticlesOfType(d, kDust);
    if (withWindStreaks) addParticlesOfType(d, kWindStreak);
}

void EnvironmentEffects::updateSystem() {
    if (!isRunning()) {
        advanceTimers();
        return;
    }
    if (isStopping(false) && particleCount == 0) {
        finish();
        return;
    }
    Camera* at = camera.get();
    // Without its camera it tops up nothing: there is nowhere to place.
    if (at && !isStopping(false) && thirtyHertzTickThisFrame()) topUp();
    if (at && followCamera) cameraForward = at->getForwardVector();
    takeFrameView();
    Effect::updateSystem();
    frame_.ready = false;
}

void EnvironmentEffects::takeFrameView() {
    FrameView& v = frame_;
    v.camera = camera.get();
    v.eye = v.camera ? v.camera->getPosition() : Vector3{0.0f, 0.0f, 0.0f};
    v.forwardX = cameraForward.x;
    v.forwardZ = cameraForward.z;
    v.radius = radius;
    v.radiusSquared = radius * radius;
    v.follow = followCamera != 0;
    v.halfHeight = height / 2.0f;
    v.step = stepTime();
    v.k = frameFactor();
    v.rate = v.k * speed;
    v.stopping = isStopping(false);
    v.ready = true;
}

}  // namespace keld
