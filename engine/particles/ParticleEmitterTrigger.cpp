// The emitter's trigger: one start (or restart) decides what the emitter
// emits until the next one. Emission keyframes become animations of the
// progress slots that spawnScheduled turns into particles; sound keyframes
// become delayed sounds; type 13 animates the emitter object.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/sound/SoundManager.h"

namespace keld {

namespace {

constexpr int32_t kRandomSlices = 10;
constexpr int32_t kRandomEasings = 13;  // easings 0 to 12

// Counts come from data: whatever the value, a count is 0 to 2^31 - 1.
int32_t countOf(float value) {
    if (!(value > 0.0f)) return 0;  // NaN too
    return truncateToInt32(double(value));
}

int32_t addCounts(int32_t a, int32_t b) {
    const int64_t sum = int64_t(a) + int64_t(b);
    return int32_t(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

float drawBetween(RandomState& state, float minimum, float maximum) {
    if (!(maximum > minimum)) return minimum;
    return minimum + drawRandom(state) * (maximum - minimum);
}

// Deals `count` particles into the slices in chunks of random size, each
// chunk to a random slice.
void splitIntoSlices(int32_t count, RandomState& state, int64_t (&slices)[kRandomSlices]) {
    std::fill(std::begin(slices), std::end(slices), 0);
    int64_t left = count;
    const float largest = float(count) * 0.02f;
    while (left >= 1) {
        const int64_t k = int64_t(std::min(float(left), largest));
        int64_t chunk = 1;
        if (k > 1) {
            const float r = drawRandom(state);
            chunk = std::clamp<int64_t>(int64_t(std::min(float(k), r * float(k) + 1.0f)), 1, left);
        }
        const float r = drawRandom(state);
        const int32_t slice = std::clamp(int32_t(std::min(9.0f, r * float(kRandomSlices))), 0, kRandomSlices - 1);
        slices[slice] += chunk;
        left -= chunk;
    }
}

}  // namespace

void ParticleEmitter::trigger() {
    ++triggerCount;
    const Vector3 position = getPosition();
    triggerPosition = {position.x - cameraOffset.x, position.y - cameraOffset.y, position.z - cameraOffset.z};
    if (shapeKind == -1) parseShape();
    Effect::trigger();
    lastParticleByType.clear();
    scheduledCount = 0;
    emitTotal = 0;

    for (int32_t type = 0; type < kEmitterTypeCount; ++type) {
        if (type == kEmitterSelfType) {
            currentParticle = nullptr;
            buildTypeAnimations(type);
            currentTrack = currentKeyframe = -1;
            continue;
        }
        if (!emitting || ((hiddenTypes >> uint32_t(type)) & 1u) || !isTypeInUse(type)) continue;
        scheduleEmission(type);
        scheduleSounds(type);
    }

    if (scheduledCount < 1 && emissionEnabled) {
        // A definition that schedules nothing still shows each of its types once.
        for (int32_t type = 0; type < kEmitterTypeCount; ++type) {
            if (type == kEmitterSelfType || !isTypeInUse(type)) continue;
            scheduledCount = addCounts(scheduledCount, 1);
            emitTotal = 1;
            addParticlesOfType(1, type);
        }
    }
}

void ParticleEmitter::scheduleEmission(int32_t type) {
    if (!getKeyframe(type, kEmissionTrack, 0)) return;
    const auto& keyframes = typeRecord(type)->tracks[size_t(kEmissionTrack)];
    float start = 0.0f;  // each keyframe starts when the one before ends
    int32_t slot = 0;
    for (const Keyframe& k : keyframes) {
        if (k.placeholder) continue;
        // Past the last progress slot nothing could ever be spawned.
        EmissionProgress* progress = emissionProgressOf(type, slot);
        if (!progress) break;
        RandomState& state = *keyframeState(k);

        const int32_t lo = countOf(k.endMin);
        const int32_t hi = countOf(k.endMax);
        int32_t count = lo;
        if (hi > lo) {
            const float r = drawRandom(state);
            count = countOf(std::min(float(hi), r * (float(hi) - float(lo) + 1.0f) + float(lo)));
        }
        const float time = drawBetween(state, k.timeMin, k.timeMax);
        const float delay = drawBetween(state, k.delayMin, k.delayMax);
        const float begin = delay + start;

        if (lodLevel >= 1 && !k.lod.empty()) {
            const size_t level = std::min(size_t(lodLevel - 1), k.lod.size() - 1);
            count = countOf(float(count) * k.lod[level]);
            // Dropped: no slot, and the next keyframe follows the last one kept.
            if (count < 1) continue;
        }

        progress->scheduled = 0.0f;
        progress->emitted = 0.0f;
        progress->total = float(count);

        if (!k.timeTerms.empty() && k.timeTerms.front().text == "R") {
            int64_t slices[kRandomSlices];
            splitIntoSlices(count, state, slices);
            const float sliceTime = time / float(kRandomSlices);
            int64_t total = 0;
            for (int32_t j = 0; j < kRandomSlices; ++j) {
                total += slices[j];
                const float r = drawRandom(state);
                const int32_t ease = std::clamp(int32_t(std::min(12.0f, r * float(kRandomEasings))), 0, 12);
                startEmission(*progress, float(total), sliceTime, begin + sliceTime * float(j), ease);
            }
        } else {
            startEmission(*progress, float(count), time, begin, k.ease);
        }

        scheduledCount = addCounts(scheduledCount, count);
        ++slot;
        start = begin + time;
    }
}

void ParticleEmitter::startEmission(EmissionProgress& progress, float end, float duration, float delay, int32_t ease) {
    if (!animator) return;
    auto* animation = AnimationTemplated<FloatValue>::allocate(this, &progress.scheduled);
    animation->setKind(kEmissionAnimationKind);
    animator->addAnimation(animation, ease, 0, duration, end, delay);
}

void ParticleEmitter::scheduleSounds(int32_t type) {
    if (!getKeyframe(type, kSoundTrack, 0)) return;
    const Vector3 world = localToScreen(spawnPoint.x, spawnPoint.y, spawnPoint.z, false);
    for (const Keyframe& k : typeRecord(type)->tracks[size_t(kSoundTrack)]) {
        if (k.endTerms.empty()) continue;
        RandomState& state = *keyframeState(k);
        const size_t names = k.endTerms.size();
        size_t pick = 0;
        if (names > 1) {
            const float r = drawRandom(state);
            pick = size_t(std::clamp(int32_t(std::min(float(names - 1), r * float(names))), 0, int32_t(names - 1)));
        }
        const float delay = drawBetween(state, k.delayMin, k.delayMax);
        const int32_t id = SoundManager::playAtAfter(k.endTerms[pick].text, delay, world.x, world.y, world.z);
        if (id >= 0) activeSounds.push_back(id);
    }
}

}  // namespace keld
