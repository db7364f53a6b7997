#include "engine/particles/ParticleAnimation.h"

#include <cmath>
#include <cstring>

#include "engine/core/math/Easing.h"
#include "engine/core/os/Log.h"
#include "engine/particles/ParticlePools.h"

namespace keld {

namespace {

bool droppedLogged = false;

float fromMarker() {
    float f;
    std::memcpy(&f, &kParticleFromMarker, sizeof f);
    return f;
}

void storeNow(AdvancedParticle* p, ParticleField field, uint8_t valueKind, float value) {
    // Every field is a float; an integer kind only drops the fraction.
    *particleField(p, field) = valueKind == kParticleValueFloat ? value : std::trunc(value);
}

// Room for one more record; false (logged once per process) when the
// particle already holds the most it may.
bool makeRoom(AdvancedParticle* p) {
    if (p->animationCount < p->animationCapacity) return true;
    if (p->animationCount >= kMaxParticleAnimations) {
        if (!droppedLogged) {
            droppedLogged = true;
            logMessage("Particle animations: a particle holds %d animations; further ones are dropped",
                       kMaxParticleAnimations);
        }
        return false;
    }
    growParticleAnimations(p, capacityFor(p->animationCount));
    return true;
}

// Writes the record at the end of the pending part, moving the running
// records up one place.
ParticleAnimation& insertPending(AdvancedParticle* p) {
    ParticleAnimation* a = p->animations;
    const int at = p->pendingCount;
    // A spawn adds mostly pending records with nothing running behind them.
    if (p->animationCount > at) {
        std::memmove(static_cast<void*>(a + at + 1), a + at,
                     sizeof(ParticleAnimation) * size_t(p->animationCount - at));
    }
    ++p->pendingCount;
    ++p->animationCount;
    return a[at];
}

// Field, curve and mode index arrays; effect definitions supply them, so a
// bad one is refused rather than stopping the game.
bool argumentsValid(ParticleField field, uint8_t easing, uint8_t repeatMode) {
    if (int(field) < kParticleFieldCount && easing < kEasingTableCurves && repeatMode <= kParticleRepeatPingPong) {
        return true;
    }
    logMessage("Particle animations: refused field %d, easing %d, repeat mode %d", int(field), int(easing),
               int(repeatMode));
    return false;
}

// Starts the pending records that are due: each moves to the end of the array.
void startDue(AdvancedParticle* p) {
    ParticleAnimation* a = p->animations;
    int j = 0;
    while (j < p->pendingCount) {
        if (!(p->age >= a[j].start)) {
            ++j;
            continue;
        }
        ParticleAnimation started = a[j];
        if (isParticleFromMarker(started.from)) {
            started.from = *particleField(p, started.field);
            started.delta -= started.from;
        }
        const int last = p->animationCount - 1;
        std::memmove(static_cast<void*>(a + j), a + j + 1, sizeof(ParticleAnimation) * size_t(last - j));
        a[last] = started;
        --p->pendingCount;
    }
}

// Ages the particle and starts the records that are due; false when it has
// none to evaluate.
inline bool ageAndStartDue(AdvancedParticle* p, float step) {
    p->age += step;
    ++p->updateCount;
    if (p->animationCount == 0) return false;
    if (p->pendingCount) startDue(p);
    return true;
}

inline void apply(AdvancedParticle* p, const ParticleAnimation& r, float progress, const float* table) {
    const int k = int(progress * 4094.0f);
    const float e = table[int(r.easing) * kEasingTableSamples + k];
    *particleField(p, r.field) = r.from + r.delta * e;
}

}  // namespace

bool isParticleFromMarker(float from) {
    uint32_t bits;
    std::memcpy(&bits, &from, sizeof bits);
    return bits == kParticleFromMarker;
}

bool addParticleAnimation(AdvancedParticle* p, ParticleField field, uint8_t easing, uint8_t repeatMode,
                          uint8_t valueKind, float end, float duration, float startAge) {
    if (!argumentsValid(field, easing, repeatMode) || !makeRoom(p)) return false;
    if (duration < kMinParticleAnimationDuration) {
        if (startAge == 0.0f) storeNow(p, field, valueKind, end);
        duration = kMinParticleAnimationDuration;
    }
    ParticleAnimation& r = insertPending(p);
    r = ParticleAnimation{startAge, duration, fromMarker(), end, easing, field, repeatMode};
    return true;
}

bool addParticleAnimationFrom(AdvancedParticle* p, ParticleField field, uint8_t easing, uint8_t repeatMode,
                              uint8_t valueKind, float from, float end, float duration, float startAge) {
    if (!argumentsValid(field, easing, repeatMode) || !makeRoom(p)) return false;
    if (duration < kMinParticleAnimationDuration) {
        if (startAge == 0.0f) storeNow(p, field, valueKind, end);
        duration = kMinParticleAnimationDuration;
    }
    const ParticleAnimation record{startAge, duration, from, end - from, easing, field, repeatMode};
    if (startAge > 0.0f) {
        insertPending(p) = record;
    } else {
        p->animations[p->animationCount++] = record;
    }
    return true;
}

void evaluateParticleAnimations(AdvancedParticle* p, float step) {
    if (!ageAndStartDue(p, step)) return;
    const float* table = easingTable();
    const ParticleAnimation* a = p->animations;
    for (int i = p->pendingCount, n = p->animationCount; i < n; ++i) {
        const ParticleAnimation& r = a[i];
        const float c = (p->age - r.start) / r.duration;
        apply(p, r, c < 1.0f ? c : 1.0f, table);
    }
}

void evaluateRepeatingParticleAnimations(AdvancedParticle* p, float step) {
    if (!ageAndStartDue(p, step)) return;
    const float* table = easingTable();
    const ParticleAnimation* a = p->animations;
    for (int i = p->pendingCount, n = p->animationCount; i < n; ++i) {
        const ParticleAnimation& r = a[i];
        const float c = (p->age - r.start) / r.duration;
        float progress;
        if (r.repeatMode == kParticleRepeatLoop) {
            progress = c - std::trunc(c);
        } else if (r.repeatMode == kParticleRepeatPingPong) {
            const float half = c / 2.0f;
            progress = 1.0f - std::fabs(2.0f * (half - std::trunc(half)) - 1.0f);
        } else {
            progress = c < 1.0f ? c : 1.0f;
        }
        apply(p, r, progress, table);
    }
}

void resetParticleAnimationLog() { droppedLogged = false; }

}  // namespace keld
