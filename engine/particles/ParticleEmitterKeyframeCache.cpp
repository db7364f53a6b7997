// The per-type keyframe cache: the keyframes a spawn builds, in the order it
// builds them, with their leading variables resolved, compiled once per
// change instead of walked and looked up for every particle. It points into
// the records' deques, so writers that empty a track or move the records
// behind the methods' back (none does) must call keyframesChanged().
#include "engine/particles/ParticleEmitter.h"

namespace keld {

namespace {

// The tracks a spawn builds: not emission, the shape or an unknown id.
bool keyframeCacheBuildsTrack(int32_t track) { return track > kEmissionTrack && track != kShapeTrack && track < kTrackCount; }

// The real keyframe at `position` of a track; null past its end or on a placeholder.
const Keyframe* keyframeCacheRealAt(const TypeRecord& record, int32_t track, int32_t position) {
    const auto& keyframes = record.tracks[size_t(track)];
    if (size_t(position) >= keyframes.size() || keyframes[size_t(position)].placeholder) return nullptr;
    return &keyframes[size_t(position)];
}

const TermList& keyframeCacheTermList(const Keyframe& f, int list) {
    switch (list) {
        case 0: return f.startTerms;
        case 1: return f.endTerms;
        case 2: return f.timeTerms;
        default: return f.delayTerms;
    }
}

bool keyframeCacheIsCurrent(const KeyframeCache& cache, int32_t stamp, const TypeRecord& record,
               const std::vector<int32_t>& trackOrder) {
    if (cache.stamp != stamp || cache.record != &record || cache.order != trackOrder) return false;
    for (int32_t t = 0; t < kTrackCount; ++t) {
        if (cache.trackSizes[t] != record.tracks[size_t(t)].size()) return false;
    }
    return true;
}

}  // namespace

const KeyframeCache* ParticleEmitter::compiledKeyframes(int32_t type, const TypeRecord& record) {
    if (type < 0 || type >= kEmitterTypeCount) return nullptr;
    KeyframeCache& cache = keyframeCaches[size_t(type)];
    if (keyframeCacheIsCurrent(cache, keyframeStamp, record, trackOrder)) return &cache;

    cache.keyframes.clear();
    cache.factors.clear();
    const auto compileTrack = [&](int32_t track) {
        if (!keyframeCacheBuildsTrack(track)) return;
        bool first = true;
        int32_t built = 0, at = -1;
        for (const Keyframe& keyframe : record.tracks[size_t(track)]) {
            ++at;
            if (keyframe.placeholder) continue;
            // The keyframe at the count of real ones so far: behind a
            // placeholder that is not the one walked.
            const Keyframe* f = at == built ? &keyframe : keyframeCacheRealAt(record, track, built);
            if (f) {
                CompiledKeyframe entry;
                entry.keyframe = f;
                entry.track = track;
                entry.position = built;
                entry.firstOfTrack = first;
                first = false;
                if (track >= kXTrack && track <= kZTrack) entry.shape = keyframeCacheRealAt(record, kShapeTrack, built);
                for (int list = 0; list < 4; ++list) {
                    const TermList& terms = keyframeCacheTermList(*f, list);
                    entry.firstFactor[list] = uint32_t(cache.factors.size());
                    uint32_t leading = 0;
                    for (const Term& term : terms) {
                        if (term.id != TERM_MIN_VARIABLE && term.id != TERM_MAX_VARIABLE) break;
                        ++leading;
                        const std::string* name = std::get_if<std::string>(&term.argument);
                        if (!name) continue;
                        // A missing variable reads 1, which changes nothing.
                        const auto it = variables.find(*name);
                        if (it != variables.end()) cache.factors.push_back({term.id == TERM_MAX_VARIABLE, &it->second});
                    }
                    entry.leadingCounts[list] = leading;
                    entry.factorCounts[list] = uint32_t(cache.factors.size()) - entry.firstFactor[list];
                }
                cache.keyframes.push_back(entry);
            }
            ++built;
        }
    };
    if (trackOrder.empty()) {
        for (int32_t track = 0; track < kTrackCount; ++track) compileTrack(track);
    } else {
        for (int32_t track : trackOrder) compileTrack(track);
    }
    cache.order = trackOrder;
    for (int32_t t = 0; t < kTrackCount; ++t) cache.trackSizes[t] = uint32_t(record.tracks[size_t(t)].size());
    cache.record = &record;
    cache.stamp = keyframeStamp;
    return &cache;
}

}  // namespace keld
