#pragma once
// One keyframe of one track of one particle type of an emitter: the value
// ranges with their terms, the easing, and the seed of its random stream.
// A placeholder only fills a position of its track and is never played.

#include <cstdint>
#include <vector>

#include "engine/particles/ParticleTerms.h"

namespace keld {

struct Keyframe {
    // Every value 0, every list empty, a freshly drawn seed.
    Keyframe();
    static Keyframe makePlaceholder();

    int32_t seed = 0;  // localRandomInt(0, 999999) at creation
    bool seeded = false;  // randomState holds the effective seed
    bool placeholder = false;
    bool hasEnd = false;
    float prev = 0.0f;
    float cur = 0.0f;
    int32_t typeIndex = 0;
    int32_t track = 0;
    int32_t index = 0;
    int32_t ease = 0;
    float startMin = 0.0f, startMax = 0.0f;
    float endMin = 0.0f, endMax = 0.0f;
    float timeMin = 0.0f, timeMax = 0.0f;
    float delayMin = 0.0f, delayMax = 0.0f;
    std::vector<float> lod;  // per detail level (emission track)
    TermList startTerms, endTerms, timeTerms, delayTerms;
    RandomState randomState;
};

// Exists and is not a placeholder.
inline bool isRealKeyframe(const Keyframe* k) { return k && !k->placeholder; }

}  // namespace keld
