#include "game/effects/fire/FlameEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/object/Functor.h"
#include "engine/display/Object3D.h"

namespace keld {

namespace {

constexpr float kFlameRadians = 3.14159265f / 180.0f;

uint8_t scaledByte(uint8_t v, float f) { return uint8_t(std::clamp(float(v) * f, 0.0f, 255.0f)); }

}  // namespace

FlameEffect::FlameEffect(float size, float strength, float effectSize) : flameSize(size), flameStrength(strength) {
    className_ = "FlameEffect";
    // The base runs from its creation; a flame waits for its play(), so a
    // delayed start holds it back.
    started = false;
    needsStart = true;
    markRunningDirty();
    this->size = effectSize == -1.0f ? 6.0f + 0.75f * flameSize * flameStrength : effectSize;
    particlesPerFrame = particlesFor(flameSize, maxParticles);
    tongues.reserve(4);
    const int32_t r = localRandomInt(0, 51);
    setColor1(204 + r, 102 + r, 0, 1.0f);
    // Unset until the first frame derives it from the primary colour.
    setColor2(-1, -1, -1, 0.0f);
    color2 = Vector3{-1.0f, -1.0f, -1.0f};
    releaseOnFinish = true;
    registerRunning();
}

FlameEffect::~FlameEffect() { globalDelayObject().cancelDelayedCallsOf(this); }

int32_t FlameEffect::particlesFor(float size, int32_t limit) {
    const float v = 5.0f + 0.05f * size;
    if (!(v > 0.0f)) return 0;
    return int32_t(std::min(v, float(std::max(limit, 0))));
}

// --- Activity and stopping ----------------------------------------------------------------

bool FlameEffect::isRunning() { return computeRunning(false, true); }

bool FlameEffect::computeRunning(bool includeDelayed, bool checkPause) {
    if (finished) return false;
    if (!started && !stopping && !(includeDelayed && delayed)) return false;
    if (!checkPause || pauseExempt) return true;
    return domainEnabled();
}

void FlameEffect::stop() {
    SingleParticleEffects::stop();
    unregisterRunning();
    const SpecificFunctor finishing(this, &FlameEffect::finishOnSchedule);
    globalDelayObject().cancelDelayedCall(finishing, -1);
    delayCall(finishing, nullptr, kFinishDelay);
}

void FlameEffect::scheduleStop(float seconds) {
    const SpecificFunctor stopping(this, &FlameEffect::stopOnSchedule);
    globalDelayObject().cancelDelayedCall(stopping, -1);
    delayCall(stopping, nullptr, seconds);
}

void FlameEffect::stopOnSchedule() { stop(); }
void FlameEffect::finishOnSchedule() { finish(); }

void FlameEffect::setEmitterTarget(Object3D* target, float offsetX, float offsetY, float offsetZ) {
    setPosition(0.0f, 0.0f, 0.0f);
    emitterTarget.reset(target);
    targetOffset = Vector3{offsetX, offsetY, offsetZ};
}

Particle* FlameEffect::addFlameParticle(uint32_t type, int32_t r, int32_t g, int32_t b, bool moveToFront, float size,
                                        float x, float y, float z, float vx, float vy, float vz) {
    Particle* p = spawnParticle(type, r, g, b, size, x, y, z, vx, vy, vz);
    // Newest first.
    if (p && moveToFront) moveParticleToFront(p);
    return p;
}

// --- The frame ----------------------------------------------------------------------------------

void FlameEffect::settleSecondColor() {
    if (!(color2.x < 0.0f && color2.y < 0.0f && color2.z < 0.0f)) return;
    if (color1.x < 0.0f || color1.y < 0.0f || color1.z < 0.0f) {
        color2 = Vector3{255.0f, 255.0f, 0.0f};
        return;
    }
    color2 = Vector3{std::min(1.5f * color1.x, 255.0f), std::min(1.5f * color1.y, 255.0f),
                     std::min(1.5f * color1.z, 255.0f)};
}

const FlameEffect::Tongue& FlameEffect::tongueAt(int32_t i) {
    if (size_t(i) < tongues.size()) return tongues[size_t(i)];
    Tongue t;
    t.size = flameSize * localRandomFloat(0.8f, 1.2f);
    t.strength = flameStrength * localRandomFloat(0.75f, 1.25f);
    const float a = localRandomFloat(80.0f, 100.0f) * float(i + 1) * kFlameRadians;
    const float reach = flameSize * localRandomFloat(0.4f, 0.55f);
    t.offset = Vector3{-std::sin(a) * reach, 0.0f, -std::cos(a) * reach};
    tongues.push_back(t);
    return tongues.back();
}

bool FlameEffect::emitTongue(const Tongue& tongue, float particleSize, int32_t count) {
    const float c = tongue.size, h = tongue.strength;
    const float fade = 1.25f / h, shrink = 0.25f / h;
    for (int32_t j = 0; j < count; ++j) {
        const float r = localRandomChance(0.4f) ? localRandomFloat(0.5f * c, c) : localRandomFloat(0.0f, 0.5f * c);
        Vector3 point{0.0f, 0.0f, r};
        rotateAboutY(point, localRandomFloat(0.0f, 360.0f));
        // Rising, and drawn toward the tongue's axis.
        float vx = -point.x * localRandomFloat(0.07f, 0.14f);
        float vy = 40.0f * h * localRandomFloat(0.14f, 0.3f);
        float vz = -point.z * localRandomFloat(0.07f, 0.14f);
        if (localRandomChance(0.5f)) vy *= 2.0f;
        if (localRandomChance(0.5f)) {
            vx *= localRandomFloat(0.05f, 0.25f);
            vy *= localRandomFloat(0.7f, 0.9f);
            vz *= localRandomFloat(0.05f, 0.25f);
        }
        const float q = -shrink * localRandomFloat(0.008f, 0.016f);
        const float shade = localRandomFloat(0.9f, 1.0f);
        const Vector3 at = emitterCentre + tongue.offset + point;
        Particle* f = addFlameParticle(0, -1, -1, -1, true, particleSize, at.x, at.y, at.z, vx, vy, vz);
        if (!f) return false;
        f->type = kFlameType;
        f->scaleRateX = f->scaleRateY = f->scaleRateZ = q;
        f->alphaRate *= fade;
        f->velocityX = vx, f->velocityY = vy, f->velocityZ = vz;
        f->red = scaledByte(f->red, shade);
        f->green = scaledByte(f->green, shade);
        f->blue = scaledByte(f->blue, shade);
        if (j != 0 || !localRandomChance(0.5f)) continue;
        Particle* s = addFlameParticle(kSparkType, int32_t(color2.x), int32_t(color2.y), int32_t(color2.z), true,
                                       0.5f * particleSize, at.x, at.y, at.z, vx, vy, vz);
        if (!s) return false;
        s->alphaRate *= 0.5f * fade;
        s->velocityX = vx, s->velocityY = 2.0f * vy, s->velocityZ = vz;
        s->x = f->x, s->y = f->y, s->z = f->z;
    }
    return true;
}

void FlameEffect::updateSystem() {
    // The base counts the delays and moves the particles.
    SingleParticleEffects::updateSystem();
    if (!isRunning() || stopping) return;
    if (Object3D* target = emitterTarget.get()) emitterCentre = target->getPosition() + targetOffset;
    settleSecondColor();
    const int32_t n = tongueCount();
    if (n == 1) {
        emitTongue(Tongue{Vector3{}, flameSize, flameStrength}, size, particlesPerFrame);
    } else {
        const int32_t each = int32_t(float(particlesPerFrame) * 0.5f);
        for (int32_t i = 0; i < n; ++i) {
            if (!emitTongue(tongueAt(i), 0.8f * size, each)) break;
        }
    }
    // About once in 4 s the tongues move.
    if (randomEventThisFrame(0.25f, 1.0f, 0.0f)) tongues.clear();
}

void FlameEffect::integrateParticle(Particle* p, int32_t index) {
    if (!isRunning()) return;
    SingleParticleEffects::integrateParticle(p, index);
    // Faster and faster; not raised to the tick factor.
    p->scaleRateX *= 1.08f;
    p->scaleRateY *= 1.08f;
    p->scaleRateZ *= 1.08f;
    p->velocityX *= 0.9f;
    p->velocityY *= 0.99f;
    p->velocityZ *= 0.9f;
}

}  // namespace keld
