#include "game/effects/fire/LightningEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "game/effects/GameEffect.h"

namespace keld {

namespace {

constexpr const char* kLightningParticlesSheet = "lightningParticles.pvr";
constexpr const char* kFromTargetName = "fromTarget";
constexpr const char* kToTargetName = "toTarget";
constexpr float kBoltDegrees = 57.29578f;
// Sheet cells: glow 1, streak 2.
constexpr uint16_t kGlowCell = 1;
constexpr uint16_t kStreakCell = 2;

bool isFinitePoint(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void setBoltColor(Particle* p, const Vector3& c) {
    p->red = GameEffect::toChannel(c.x);
    p->green = GameEffect::toChannel(c.y);
    p->blue = GameEffect::toChannel(c.z);
}

}  // namespace

LightningEffect::LightningEffect(float x1, float y1, float z1, float x2, float y2, float z2, float size)
    : Effect(GameEffect::validSize(size), 1.0f) {
    className_ = "LightningEffect";
    resetBolt();
    fromPoint = Vector3{x1, y1, z1};
    toPoint = Vector3{x2, y2, z2};
}

void LightningEffect::resetBolt() {
    setTexture(kLightningParticlesSheet, 32.0f, 32.0f);
    setFrameLayout(4, 2, 2);
    setCullMode(1, true);
    setIgnoreLighting(true);
    fromTargetSet = toTargetSet = 0;
    boltWidth = 10.0f * size;
    displacement = 6.0f;
    mainDepth = 4;
    segmentLength = 0.0f;
    kind = 0;
    keepAlive = 0;
    endWithTargets = 1;
    staticMode = 0;
    staticRadius = 0.0f;
    strikeTimer = 0.0f;
    widthJitter = 0.0f;
    strikeRate = 1.0f;
    tiltX = tiltZ = 1;
    glowScale = 1.0f;
    fadeRate = -0.05f;
    flickerIntervals.clear();
    setColor1(255, 255, 0, 0.9f);
    setColor2(255, 255, 255, 0.9f);
    flickerClock = 0.0f;
    integrationMode = 2;
}

// --- Targets, flickers, static mode ----------------------------------------------------

void LightningEffect::setFromTarget(Object* target) {
    fromTargetSet = 1;
    setObjectProperty(kFromTargetName, target);
}

void LightningEffect::setToTarget(Object* target) {
    toTargetSet = 1;
    setObjectProperty(kToTargetName, target);
}

Object* LightningEffect::fromTarget() const { return getObjectProperty(kFromTargetName); }
Object* LightningEffect::toTarget() const { return getObjectProperty(kToTargetName); }

void LightningEffect::addFlickers(int32_t n) {
    for (int32_t i = 1; i < n; ++i) flickerIntervals.push_back(localRandomFloat(0.15f, 0.35f));
}

void LightningEffect::setStatic(int32_t depth, float radius, float rate) {
    staticMode = 1;
    mainDepth = heldDepth(depth);
    displacement = staticRadius = radius;
    strikeRate = rate;
}

void LightningEffect::stop() {
    Effect::stop();
    if (strikeTimer > 0.0f) strikeTimer = 0.0f;
    staticMode = 0;
}

int32_t LightningEffect::heldDepth(int32_t depth) { return std::clamp(depth, kMinDepth, kMaxDepth); }

int32_t LightningEffect::depthForSegments(float distance, float length) {
    // Doubling the count while that brings the segments closer to the
    // length; past kMaxDepth more would be asked for than a bolt may hold.
    float s = 2.0f * length;
    float previous = 0.0f;
    int32_t n = 0;
    while (n < kMaxDepth && std::fabs(distance - s) <= std::fabs(distance - previous)) {
        ++n;
        previous = s;
        s *= 2.0f;
    }
    return std::max(kMinDepth, n);
}

// --- The strike ---------------------------------------------------------------------------

Vector3 LightningEffect::endPoint(const Vector3& point, Object* target) const {
    auto* object = dynamic_cast<DisplayObject*>(target);
    if (!object) return point;
    return object->localToGlobal(nullptr, false, point.x, point.y, point.z);
}

void LightningEffect::strike() {
    Object* from = fromTargetSet ? fromTarget() : nullptr;
    Object* to = toTargetSet ? toTarget() : nullptr;
    if (endWithTargets && ((fromTargetSet && !from) || (toTargetSet && !to))) {
        finish();
        return;
    }
    const Vector3 a = endPoint(fromPoint, from);
    const Vector3 b = endPoint(toPoint, to);
    const float distance = (b - a).length();
    if (!isFinitePoint(a) || !isFinitePoint(b) || !std::isfinite(distance)) return;
    if (segmentLength > 0.0f) mainDepth = depthForSegments(distance, segmentLength);
    mainDepth = heldDepth(mainDepth);
    fadeRate = staticMode ? -frameStep() / 0.1f : -localRandomFloat(0.04f, 0.06f);
    ParticleLink* before = lastParticle;
    if (distance > 0.0f) buildSegment(a, b, displacement, boltWidth, 0, 0);
    addCore(before);
}

void LightningEffect::buildSegment(const Vector3& p0, const Vector3& p1, float jitter, float width, int32_t level,
                                   int32_t branch) {
    if (p0 == p1) return;
    if (width <= 0.0f) width = boltWidth;
    const int32_t depth = branch > 0 ? kBranchDepth : heldDepth(mainDepth);
    if (level >= depth) {
        drawSegment(p0, p1, width);
        return;
    }
    const float h = jitter * 0.5f;
    const float lo = kind == 1 ? 0.0f : -h;
    const float hi = kind == 2 ? 0.0f : h;
    const float mx = localRandomFloat(-h, h);
    const float my = localRandomFloat(lo, hi);
    const float mz = localRandomFloat(-h, h);
    const Vector3 m{(p0.x + p1.x) * 0.5f + mx, (p0.y + p1.y) * 0.5f + my, (p0.z + p1.z) * 0.5f + mz};
    buildSegment(p0, m, h, width, level + 1, 0);
    buildSegment(m, p1, h, width, level + 1, 0);
    if (branch <= 0) addGlow(p1, width * 0.85f * glowScale, 2);
}

Particle* LightningEffect::addGlow(const Vector3& p, float glowSize, int32_t facing) {
    Particle* g = addParticle(kGlow);
    if (!g) return nullptr;
    g->x = p.x, g->y = p.y, g->z = p.z;
    g->width = g->height = glowSize;
    g->billboardMode = uint8_t(facing);
    return g;
}

void LightningEffect::drawSegment(const Vector3& p0, const Vector3& p1, float width) {
    const Vector3 d = p1 - p0;
    const float length = d.length();
    const float yaw = std::atan2(d.x, d.z) * kBoltDegrees - 90.0f;
    const float pitch = std::asin(std::clamp(d.y / length, -1.0f, 1.0f)) * kBoltDegrees;
    // The crossed pair, each spanning P0 to P1; the second turned a quarter
    // about the segment.
    struct Turn {
        uint8_t order;
        float x, y, z;
    };
    const Turn turns[2] = {{0, 0.0f, yaw, pitch}, {1, -90.0f, -pitch, yaw}};
    for (const Turn& t : turns) {
        Particle* s = addParticle(kStreak);
        if (!s) return;
        s->x = p0.x, s->y = p0.y, s->z = p0.z;
        s->width = length;
        s->height = width;
        s->pivotX = -length / 2.0f;
        s->rotationOrder = t.order;
        s->rotationX = t.x, s->rotationY = t.y, s->rotationZ = t.z;
    }
    for (const Vector3* at : {&p0, &p1}) {
        for (const Turn& t : turns) {
            Particle* g = addGlow(*at, width, billboardMode);
            if (!g) return;
            g->rotationOrder = t.order;
            g->rotationX = t.x, g->rotationY = t.y, g->rotationZ = t.z;
        }
    }
    addGlow(p0, width * 0.85f * glowScale, 2);
}

void LightningEffect::addCore(ParticleLink* before) {
    ParticleLink* const last = lastParticle;
    if (last == before) return;
    const Vector3 core = (color1 + color2) * 0.5f;
    const float thinner = 0.2f * boltWidth;
    for (ParticleLink* l = before ? before->next : firstParticle; l;) {
        auto* p = static_cast<Particle*>(l);
        const bool end = l == last;
        l = l->next;
        Particle* c = cloneParticle(p, false);
        if (!c) return;
        c->height -= thinner;
        if (c->type == kGlow) c->width -= thinner;
        setBoltColor(c, core);
        if (end) return;
    }
}

// --- Particles --------------------------------------------------------------------------------

Particle* LightningEffect::addParticle(int type) {
    Particle* p = Effect::addParticle(type);
    if (!p) return nullptr;
    if (type == kStreak) {
        p->frame = kStreakCell;
        p->width = 100.0f;
        p->height = 40.0f;
        p->scaleRateY = fadeRate;
    } else if (type == kGlow) {
        p->frame = kGlowCell;
        p->width = p->height = boltWidth * glowScale;
        p->scaleRateX = p->scaleRateY = fadeRate;
    } else {
        return p;
    }
    setBoltColor(p, color1);
    return p;
}

void LightningEffect::integrateParticle(Particle* p, int32_t index) {
    Effect::integrateParticle(p, index);
    // Nothing dies while a re-flash is still to come.
    if (p->dead || !flickerIntervals.empty()) return;
    if ((p->alphaRate < 0.0f && p->alpha <= 0.0f) || p->scaleY <= 0.0f) p->dead = 1;
}

// --- The frame ---------------------------------------------------------------------------------

bool LightningEffect::strikesThisFrame() {
    const float t = strikeTimer;
    const float k = frameFactor();
    // Untimed, or with more than 0.6 s left, at the full rate; then ever
    // more rarely as the time runs out.
    if (t <= 0.0f || t >= 0.6f) return localRandomChance(strikeRate * k);
    return localRandomChance((t + 0.4f) * strikeRate * k);
}

void LightningEffect::strikeStatic() {
    clearParticles();
    if (staticRadius > 0.0f) {
        Vector3 p{0.0f, staticRadius * localRandomFloat(0.8f, 1.0f), 0.0f};
        if (tiltX) rotateAboutX(p, localRandomFloat(0.0f, 360.0f));
        if (tiltZ) {
            Vector2 xy{p.x, p.y};
            rotateVector2(xy, localRandomFloat(0.0f, 360.0f));
            p.x = xy.x;
            p.y = xy.y;
        }
        fromPoint = p;
        toPoint = p * -1.0f;
    }
    const float width = boltWidth;
    boltWidth += localRandomFloat(-widthJitter, widthJitter) * 10.0f;
    strike();
    boltWidth = width;
}

void LightningEffect::updateSystem() {
    if (!isRunning()) {
        advanceTimers();
        return;
    }
    if (!keepAlive && (!needsStart || stopping) && particleCount == 0 && !staticMode) {
        finish();
        return;
    }
    if (!flickerIntervals.empty() && flickerIntervals.back() < flickerClock) {
        flickerClock -= flickerIntervals.back();
        flickerIntervals.pop_back();
        for (ParticleLink* l = firstParticle; l; l = l->next) {
            auto* p = static_cast<Particle*>(l);
            p->alpha = 1.0f;
            p->scaleX = p->scaleY = 1.0f;
        }
    }
    flickerClock += stepTime();
    Effect::updateSystem();
    if (isFinished() || !staticMode) return;
    if (strikesThisFrame()) {
        strikeStatic();
        if (isFinished()) return;
    }
    if (strikeTimer > 0.0f) {
        strikeTimer -= stepTime();
        if (strikeTimer <= 0.0f) staticMode = 0;
    }
}

}  // namespace keld
