#include "game/effects/GameEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"

namespace keld {

GameEffect::GameEffect(float size, const char* className, End end) : Effect(validSize(size), 1.0f), end_(end) {
    className_ = className;
    setIgnoreLighting(true);
    setBillboardMode(2);
    // Rates are per 1/30 s tick, times k and the time scale.
    integrationMode = 2;
}

float GameEffect::validSize(float size) { return std::isfinite(size) && size > 0.0f ? size : 0.0f; }

void GameEffect::useSheet(const char* sheet, float width, float height, int32_t frames, int32_t rows,
                          int32_t columns) {
    setTexture(sheet, width, height);
    setFrameLayout(frames, rows, columns);
}

void GameEffect::setDampings(std::initializer_list<float> multipliers) {
    dampingCount_ = 0;
    for (float d : multipliers) {
        if (dampingCount_ == kMaxDampings) break;
        dampings_[dampingCount_++] = d;
    }
    powersK_ = -1.0f;
}

void GameEffect::refreshPowers() {
    k_ = frameFactor();
    if (k_ == powersK_) return;
    powersK_ = k_;
    for (int32_t i = 0; i < dampingCount_; ++i) powers_[i] = std::pow(dampings_[i], k_);
}

void GameEffect::setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) {
    Effect::setColor1(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), minBrightness);
}
void GameEffect::setColor2(int32_t r, int32_t g, int32_t b, float minBrightness) {
    Effect::setColor2(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), minBrightness);
}
void GameEffect::setColor3(int32_t r, int32_t g, int32_t b, float minBrightness) {
    Effect::setColor3(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), minBrightness);
}

uint8_t GameEffect::toChannel(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }

void GameEffect::tumble(Particle* p) {
    p->rotationX = localRandomFloat(0.0f, 360.0f);
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateX = localRandomFloat(-5.0f, 5.0f);
    p->rotationRateY = localRandomFloat(-5.0f, 5.0f);
    p->rotationRateZ = localRandomFloat(-5.0f, 5.0f);
    p->scaleX = p->scaleY = 0.1f;
}

void GameEffect::setScaledColor(Particle* p, const Vector3& color, float f) {
    p->red = toChannel(color.x * f);
    p->green = toChannel(color.y * f);
    p->blue = toChannel(color.z * f);
}

void GameEffect::approach(uint8_t& channel, float target, float step, float k) {
    const float c = float(channel);
    if (std::fabs(c - target) < std::fabs(step)) return;
    channel = toChannel(c + step * k);
}

void GameEffect::approachColor(Particle* p, const Vector3& target, float stepR, float stepG, float stepB, float k) {
    approach(p->red, target.x, stepR, k);
    approach(p->green, target.y, stepG, k);
    approach(p->blue, target.z, stepB, k);
}

void GameEffect::settleFade(Particle* p) {
    if (p->alpha <= 0.0f) p->dead = 1;
    else allFaded = false;
}

void GameEffect::trigger() {
    Effect::trigger();
    triggered = true;
}

void GameEffect::updateSystem() {
    if (!isRunning()) {
        advanceTimers();
        return;
    }
    refreshPowers();
    if (end_ == End::Fade) allFaded = true;
    beginFrame();
    Effect::updateSystem();
    if (isFinished()) return;
    beforeEnd();
    switch (end_) {
    case End::Burst:
    case End::SubObject:
        if (triggered && particleCount == 0 && (end_ == End::Burst || subObjectAlpha() <= 0.01f)) {
            triggered = false;
            finish();
            return;
        }
        break;
    case End::Fade:
        if (!triggered) {
            if (allFaded) finish();
            return;
        }
        break;
    }
    afterParticles();
}

}  // namespace keld
