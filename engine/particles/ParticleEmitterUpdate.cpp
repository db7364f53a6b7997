// The emitter's per-frame particle update. One templated loop makes the 24
// specialised forms (evaluator x death rule x stop fade-out x shape objects),
// so none of those settings is tested per particle; the generic loop runs the
// same steps with the tests in place and serves as their reference.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/math/TrigTables.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticlePools.h"

namespace keld {

namespace {

using DeathRule = ParticleEmitter::DeathRule;
using UpdateForm = ParticleEmitter::UpdateForm;

// A shrunk particle dies only once it is this old (seconds).
constexpr float kShrinkGrace = 5.0f;
// The stop fade-out: 0.25 s of "Regular.easeOut".
constexpr float kStopFadeDuration = 0.25f;
constexpr uint8_t kStopFadeEasing = 2;
// Flag bit: the stop fade-out has been decided for this particle.
constexpr uint8_t kStopFadeDecided = kParticleEmitterBit;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPitchOffset = 90.0f;
constexpr size_t kMaxSortGroups = 255;

// What one pass reads once.
struct PassValues {
    float step = 0.0f;
    // The emitter's movement since updateFollow recorded triggerPosition.
    float shiftX = 0.0f, shiftY = 0.0f, shiftZ = 0.0f;
    // Added to a particle's motion in its first update.
    float spawnX = 0.0f, spawnY = 0.0f, spawnZ = 0.0f;
    int32_t pitchMode = 0;
    int32_t frameCount = 0;
};

// A particle's values before its evaluation.
struct Before {
    float x, y, z;
    float rotationX, rotationY, rotationZ;
    int32_t trailWhole;
};


inline Before remember(const AdvancedParticle& p) {
    return {p.x, p.y, p.z, p.rotationX, p.rotationY, p.rotationZ, truncateToInt32(p.trailCounter)};
}

template <bool Repeating>
inline void evaluate(AdvancedParticle* p, float step) {
    if constexpr (Repeating) evaluateRepeatingParticleAnimations(p, step);
    else evaluateParticleAnimations(p, step);
}

// A NaN alpha or scale never counts as <= 0.
template <DeathRule Death>
inline bool dies(const AdvancedParticle& p) {
    if constexpr (Death == DeathRule::None) {
        return false;
    } else if constexpr (Death == DeathRule::Invisible) {
        return p.alpha <= 0.0f;
    } else {
        return p.alpha <= 0.0f || ((p.scaleX <= 0.0f || p.scaleY <= 0.0f) && p.age >= kShrinkGrace);
    }
}

inline bool diesBy(DeathRule death, const AdvancedParticle& p) {
    switch (death) {
        case DeathRule::InvisibleOrShrunk: return dies<DeathRule::InvisibleOrShrunk>(p);
        case DeathRule::Invisible: return dies<DeathRule::Invisible>(p);
        case DeathRule::None: break;
    }
    return false;
}

// Once per particle: fade it out unless its type's last alpha keyframe
// already ends invisible before the emitter's life is over.
inline void decideStopFade(ParticleEmitter& e, AdvancedParticle& p) {
    if (p.flags & kStopFadeDecided) return;
    const Keyframe* last = e.findLastKeyframe(p.type, kAlphaTrack);
    const bool endsFaded = last && last->hasEnd && last->endMax <= 0.0f && last->delayMax < e.lifeTime;
    if (!endsFaded) {
        addParticleAnimation(&p, ParticleField::Alpha, kStopFadeEasing, kParticleRepeatClamp, kParticleValueFloat,
                             0.0f, kStopFadeDuration, p.age);
    }
    p.flags |= kStopFadeDecided;
}

inline void noteSortGroup(ParticleEmitter& e, AdvancedParticle& p) {
    if (p.sortGroup == 0 || p.isDead()) return;
    for (const auto& head : e.sortGroupHeads) {
        if (head.group == p.sortGroup) return;
    }
    // One block for every group there can be, so appending never moves it.
    if (e.sortGroupHeads.capacity() < kMaxSortGroups) e.sortGroupHeads.reserve(kMaxSortGroups);
    e.sortGroupHeads.push_back({int32_t(p.sortGroup), &p});
}

// The remainder keeps the sign of the frame (-1.5 gives -1); the drawing
// wraps whatever index reaches it.
inline void wrapFrame(AdvancedParticle& p, int32_t frameCount) {
    if (frameCount < 2) return;
    const float f = p.frame;
    if (f > -2147483648.0f && f < 2147483648.0f) {
        p.frame = float(int32_t(f) % frameCount);
    } else if (std::isfinite(f)) {
        // Beyond the int32 range: the same remainder, taken exactly.
        p.frame = float(std::fmod(std::trunc(double(f)), double(frameCount))) + 0.0f;
    }
    // NaN and infinities stay for the drawing, which shows frame 0 for them.
}

// One trail particle per whole number the counter passed, at the particle's
// evaluated position, linked before it unless it has a sort group.
inline void emitTrail(ParticleEmitter& e, AdvancedParticle& p, const Before& before) {
    if (p.trailType == 0) return;
    int64_t count = int64_t(truncateToInt32(p.trailCounter)) - before.trailWhole;
    if (count <= 0) return;
    e.emitTotal = 1;
    e.emitIndex = 0;
    const Vector3 saved = e.spawnPoint;
    e.spawnPoint = {p.x, p.y, p.z};
    const int type = int(p.trailType) - 1;
    for (; count > 0; --count) {
        AdvancedParticle* trail = e.addAdvancedParticle(type);
        // A refused spawn (hidden type, no emission, the system full) stays
        // refused for the rest of this burst.
        if (!trail) break;
        trail->trailType = 0;
        if (trail->sortGroup == 0) e.moveParticleBefore(trail, &p);
    }
    e.spawnPoint = saved;
}

// Index of a ratio's magnitude in the arc tables (NaN reads entry 0).
inline int32_t arcIndex(float ratio) {
    const float a = std::fabs(ratio);
    if (a < 1.0f) return int32_t(a * float(kArcSteps));
    return a >= 1.0f ? kArcSteps : 0;
}

inline float signOf(float v) { return std::signbit(v) ? -1.0f : 1.0f; }

// Turns the particle toward its motion in this update (plus the emitter's).
inline void alignToMotion(AdvancedParticle& p, const Before& before, const PassValues& pass) {
    float dx = (p.x - before.x) + pass.shiftX;
    float dy = (p.y - before.y) + pass.shiftY;
    float dz = (p.z - before.z) + pass.shiftZ;
    const bool first = p.updateCount == 1;
    if (first) {
        dx += pass.spawnX;
        dy += pass.spawnY;
        dz += pass.spawnZ;
    }
    const float h = float(std::sqrt(double(dx * dx + dz * dz)));
    float yaw, pitch;
    if (h > 0.0f) {
        const float u = dx / h;
        yaw = (kHalfPi - signOf(u) * asinTable()[arcIndex(u)]) * kDegreesPerRadian;
        if (dz > 0.0f) yaw = -yaw;
        const float v = dy / h;
        pitch = signOf(v) * atanTable()[arcIndex(v)] * kDegreesPerRadian;
    } else if (std::fabs(dy) > 0.0f) {
        pitch = signOf(dy) * asinTable()[kArcSteps] * kDegreesPerRadian;
        yaw = p.rotationY;
    } else {
        // No motion: whatever the rotation animations wrote is undone.
        p.rotationX = before.rotationX;
        p.rotationY = before.rotationY;
        p.rotationZ = before.rotationZ;
        return;
    }
    if (pass.pitchMode == 0) pitch -= kPitchOffset;
    const float w = first ? 1.0f : p.alignToMotion;
    // An angle an animation moved in this update turns from where it was.
    if (p.rotationX != before.rotationX) p.rotationX = before.rotationX + p.rotationX * w;
    if (p.rotationY == before.rotationY) p.rotationY = p.rotationY + (yaw - p.rotationY) * w;
    else p.rotationY = before.rotationY + yaw * w;
    if (p.rotationZ == before.rotationZ) p.rotationZ = p.rotationZ + (pitch - p.rotationZ) * w;
    else p.rotationZ = before.rotationZ + pitch * w;
}

inline void updateShapeObject(ParticleEmitter& e, AdvancedParticle& p) {
    const auto it = e.shapeObjects.find(&p);
    if (it == e.shapeObjects.end()) return;
    if (p.isDead()) {
        DisplayObject* object = it->second;
        e.shapeObjects.erase(it);
        if (object) object->destroy(true);
    } else if (it->second) {
        e.applyParticleToShapeObject(it->second, &p);
    }
}

// Unlinks the particle (when linked) and returns it and its animations to
// their pools.
inline void removeParticle(ParticleEmitter& e, AdvancedParticle* p) {
    if (p->next || p == e.lastParticle) {
        if (p == e.firstParticle) e.firstParticle = p->next;
        if (p == e.lastParticle) e.lastParticle = p->prev;
        if (p->prev) p->prev->next = p->next;
        if (p->next) p->next->prev = p->prev;
        p->prev = p->next = nullptr;
        --e.particleCount;
    }
    // The block goes back to its pool: the next spawn of this type must not
    // take it for its predecessor.
    for (ParticleEmitter::LastParticle& entry : e.lastParticleByType) {
        if (entry.particle == p) entry.particle = nullptr;
    }
    releaseParticleAnimations(p);
    advancedParticlePool().release(p);
}

// The update is bound by memory: the next particle's records are asked
// for while this one is evaluated.
inline void prefetchNext(const AdvancedParticle& p) {
    const auto* next = static_cast<const AdvancedParticle*>(p.next);
    if (!next || !next->animations) return;
    const auto* bytes = reinterpret_cast<const char*>(next->animations);
    const size_t size = sizeof(ParticleAnimation) * next->animationCount;
    for (size_t at = 0; at < size; at += 64) __builtin_prefetch(bytes + at);
}

// False when there is nothing to update.
inline bool beginPass(ParticleEmitter& e, PassValues& pass) {
    pass.step = e.stepTime();
    const Vector3 at = e.getPosition();
    pass.shiftX = at.x - e.cameraOffset.x - e.triggerPosition.x;
    pass.shiftY = at.y - e.cameraOffset.y - e.triggerPosition.y;
    pass.shiftZ = at.z - e.cameraOffset.z - e.triggerPosition.z;
    pass.spawnX = e.spawnPoint.x - e.previousSpawnPoint.x;
    pass.spawnY = e.spawnPoint.y - e.previousSpawnPoint.y;
    pass.spawnZ = e.spawnPoint.z - e.previousSpawnPoint.z;
    pass.pitchMode = e.alignPitchMode;
    pass.frameCount = e.frameCount;
    return e.firstParticle != nullptr;
}

constexpr UpdateForm formAt(int32_t index) {
    UpdateForm form;
    form.repeating = index < 12;
    const int32_t i = index % 12;
    form.deathRule = DeathRule(i / 4);
    form.fadeOut = (i % 4) < 2;
    form.shapes = (i % 2) == 0;
    return form;
}

using Loop = void (ParticleEmitter::*)();

template <int32_t I>
constexpr Loop loopAt() {
    constexpr UpdateForm f = formAt(I);
    return &ParticleEmitter::updateParticleListIn<f.repeating, f.deathRule, f.fadeOut, f.shapes>;
}

template <int32_t... I>
constexpr std::array<Loop, sizeof...(I)> makeLoops(std::integer_sequence<int32_t, I...>) {
    return {loopAt<I>()...};
}

constexpr std::array<Loop, ParticleEmitter::kUpdateFormCount> kLoops =
    makeLoops(std::make_integer_sequence<int32_t, ParticleEmitter::kUpdateFormCount>{});

}  // namespace

ParticleEmitter::UpdateForm ParticleEmitter::selectUpdateForm() const {
    UpdateForm form;
    form.repeating = repeatingAnimations != 0;
    if (!clearInvisibleParticles) form.deathRule = DeathRule::None;
    else if (lifeTime > 0.0f) form.deathRule = DeathRule::Invisible;  // NaN is not > 0
    else form.deathRule = DeathRule::InvisibleOrShrunk;
    form.fadeOut = stopping;
    form.shapes = !shapeObjects.empty();
    return form;
}

int32_t ParticleEmitter::updateFormIndex(const UpdateForm& form) {
    const int32_t death = std::min(int32_t(form.deathRule), int32_t(DeathRule::None));
    return (form.repeating ? 0 : 12) + death * 4 + (form.fadeOut ? 0 : 2) + (form.shapes ? 0 : 1);
}

ParticleEmitter::UpdateForm ParticleEmitter::updateFormAt(int32_t index) { return formAt(index); }

void ParticleEmitter::updateParticles() { updateParticleList(updateFormIndex(selectUpdateForm())); }

void ParticleEmitter::updateParticleList(int32_t formIndex) {
    if (formIndex < 0 || formIndex >= kUpdateFormCount) return;
    (this->*kLoops[size_t(formIndex)])();
}

template <bool Repeating, ParticleEmitter::DeathRule Death, bool FadeOut, bool Shapes>
void ParticleEmitter::updateParticleListIn() {
    PassValues pass;
    if (!beginPass(*this, pass)) return;
    for (ParticleLink* link = firstParticle; link;) {
        auto* p = static_cast<AdvancedParticle*>(link);
        prefetchNext(*p);
        const Before before = remember(*p);
        evaluate<Repeating>(p, pass.step);
        if (dies<Death>(*p)) p->flags |= kParticleDeadBit;
        if constexpr (FadeOut) decideStopFade(*this, *p);
        noteSortGroup(*this, *p);
        wrapFrame(*p, pass.frameCount);
        emitTrail(*this, *p, before);
        if (p->alignToMotion != 0.0f) alignToMotion(*p, before, pass);
        if constexpr (Shapes) updateShapeObject(*this, *p);
        // Read only now: the trail may have linked particles after this one.
        link = p->next;
        if (p->isDead()) removeParticle(*this, p);
    }
}

void ParticleEmitter::updateParticleListGeneric(const UpdateForm& form) {
    PassValues pass;
    if (!beginPass(*this, pass)) return;
    for (ParticleLink* link = firstParticle; link;) {
        auto* p = static_cast<AdvancedParticle*>(link);
        prefetchNext(*p);
        const Before before = remember(*p);
        if (form.repeating) evaluate<true>(p, pass.step);
        else evaluate<false>(p, pass.step);
        if (diesBy(form.deathRule, *p)) p->flags |= kParticleDeadBit;
        if (form.fadeOut) decideStopFade(*this, *p);
        noteSortGroup(*this, *p);
        wrapFrame(*p, pass.frameCount);
        emitTrail(*this, *p, before);
        if (p->alignToMotion != 0.0f) alignToMotion(*p, before, pass);
        if (form.shapes) updateShapeObject(*this, *p);
        link = p->next;
        if (p->isDead()) removeParticle(*this, p);
    }
}

}  // namespace keld
