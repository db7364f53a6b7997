// Editing an emitter's types: keyframes, colours, variables, visible types,
// and the private copies that keep a shared definition unchanged.
#include <algorithm>

#include "engine/core/math/Random.h"
#include "engine/particles/ParticleEmitter.h"

namespace keld {

// --- Variables -----------------------------------------------------------------------

void ParticleEmitter::setVariable(const std::string& name, float value) {
    auto [it, added] = variables.try_emplace(name.starts_with("var") ? name : "var" + name, value);
    // Compiled keyframes hold the values of the variables that existed.
    if (added) keyframesChanged();
    else it->second = value;
}

float ParticleEmitter::getVariable(const std::string& name) const {
    auto it = variables.find(name);
    return it == variables.end() ? 1.0f : it->second;
}

// --- Colours -------------------------------------------------------------------------

void ParticleEmitter::setSlotColor(int32_t type, int32_t r, int32_t g, int32_t b, float minBrightness) {
    const float k = localRandomFloat(std::clamp(minBrightness, 0.0f, 1.0f), 1.0f);
    setTypeColor(type, truncateToInt32(float(r) * k), truncateToInt32(float(g) * k), truncateToInt32(float(b) * k),
                 true, 1);
}

void ParticleEmitter::setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) {
    setSlotColor(0, r, g, b, minBrightness);
}
void ParticleEmitter::setColor2(int32_t r, int32_t g, int32_t b, float minBrightness) {
    setSlotColor(1, r, g, b, minBrightness);
}
void ParticleEmitter::setColor3(int32_t r, int32_t g, int32_t b, float minBrightness) {
    setSlotColor(2, r, g, b, minBrightness);
}

void ParticleEmitter::setColorOfAllTypes(int32_t r, int32_t g, int32_t b, bool setStart, int32_t setEnd) {
    for (int32_t type = 0; type < kEmitterTypeCount; ++type) {
        if (isTypeInUse(type)) setTypeColor(type, r, g, b, setStart, setEnd);
    }
}

void ParticleEmitter::setTypeColor(int32_t type, int32_t r, int32_t g, int32_t b, bool setStart, int32_t setEnd) {
    if (!isTypeInUse(type)) return;
    const int32_t tracks[3] = {kRedTrack, kGreenTrack, kBlueTrack};
    const float values[3] = {float(r), float(g), float(b)};
    for (int c = 0; c < 3; ++c) {
        const float v = values[c];
        if (!getKeyframe(type, tracks[c], 0)) {
            addKeyframe(type, tracks[c], 0, v, v, v, v, 0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        copyTypeOnWrite(type);
        for (Keyframe& k : typeRecord(type)->tracks[size_t(tracks[c])]) {
            if (setStart) {
                k.startMin = k.startMax = v;
                if (setEnd & 1) k.endMin = k.endMax = v;
            } else if (setEnd != 0) {
                k.endMin = k.endMax = v;
            }
        }
    }
}

// --- Visible types -----------------------------------------------------------------

void ParticleEmitter::setVisibleTypes(uint32_t mask) { hiddenTypes = ~mask; }
uint32_t ParticleEmitter::getVisibleTypes() const { return ~hiddenTypes; }

// --- Keyframes -------------------------------------------------------------------------

Keyframe* ParticleEmitter::getKeyframe(int32_t type, int32_t track, int32_t position) {
    if (!isTypeInUse(type) || track < 0 || track >= kTrackCount) return nullptr;
    auto& keyframes = typeRecord(type)->tracks[size_t(track)];
    const size_t p = size_t(std::max(position, 0));
    if (p >= keyframes.size() || keyframes[p].placeholder) return nullptr;
    return &keyframes[p];
}

Keyframe* ParticleEmitter::findLastKeyframe(int32_t type, int32_t track) {
    if (!isTypeInUse(type) || track < 0 || track >= kTrackCount) return nullptr;
    auto& keyframes = typeRecord(type)->tracks[size_t(track)];
    for (auto it = keyframes.rbegin(); it != keyframes.rend(); ++it) {
        if (!it->placeholder) return &*it;
    }
    return nullptr;
}

void ParticleEmitter::appendKeyframe(int32_t type, int32_t track, Keyframe keyframe) {
    if (!typeRecord(type) || track < 0 || track >= kTrackCount) return;
    if (copyOnWrite) {
        materializeTypeRefs();
        copyTypeOnWrite(type);
    }
    // The copy when one was made.
    TypeRecord* record = typeRecord(type);
    auto& keyframes = record->tracks[size_t(track)];
    if (!keyframe.placeholder) keyframe.index = int32_t(keyframes.size());
    record->vacant = false;
    keyframes.push_back(std::move(keyframe));
    keyframesChanged();
}

void ParticleEmitter::addKeyframe(int32_t type, int32_t track, int32_t ease, float startMin, float startMax,
                                  float endMin, float endMax, float timeMin, float timeMax, float delayMin,
                                  float delayMax) {
    Keyframe k;
    k.typeIndex = type;
    k.track = track;
    k.ease = ease;
    k.startMin = startMin;
    k.startMax = startMax;
    k.endMin = endMin;
    k.endMax = endMax;
    k.timeMin = timeMin;
    k.timeMax = timeMax;
    k.delayMin = delayMin;
    k.delayMax = delayMax;
    appendKeyframe(type, track, std::move(k));
}

void ParticleEmitter::addPlaceholderKeyframe(int32_t type, int32_t track) {
    Keyframe k = Keyframe::makePlaceholder();
    k.track = track;
    appendKeyframe(type, track, std::move(k));
}

void ParticleEmitter::copyKeyframe(int32_t type, int32_t fromTrack, int32_t position, int32_t toTrack) {
    if (!getKeyframe(type, fromTrack, position) || toTrack < 0 || toTrack >= kTrackCount) return;
    // A shared definition is never written, whoever copies.
    copyTypeOnWrite(type);
    // getKeyframe reads a negative position as 0; the copy lands where it read.
    const size_t p = size_t(std::max(position, 0));
    while (typeRecord(type)->tracks[size_t(toTrack)].size() <= p) {
        const size_t before = typeRecord(type)->tracks[size_t(toTrack)].size();
        addPlaceholderKeyframe(type, toTrack);
        if (typeRecord(type)->tracks[size_t(toTrack)].size() == before) return;
    }
    TypeRecord* record = typeRecord(type);
    Keyframe& target = record->tracks[size_t(toTrack)][p];
    if (fromTrack != toTrack) target = record->tracks[size_t(fromTrack)][p];
    target.track = toTrack;
    target.index = int32_t(p);
    keyframesChanged();
}

// --- Copy on write ---------------------------------------------------------------------

void ParticleEmitter::materializeTypeRefs() {
    if (!sharedTypes || !typeRefs.empty()) return;
    typeRefs.reserve(sharedTypes->size());
    for (TypeRecord& record : *sharedTypes) typeRefs.push_back(&record);
    keyframesChanged();
}

void ParticleEmitter::copyTypeOnWrite(int32_t type) {
    if (!copyOnWrite || typeCopies.count(type)) return;
    materializeTypeRefs();
    // Without shared records there is nothing to keep apart from.
    if (type < 0 || size_t(type) >= typeRefs.size()) return;
    auto [it, added] = typeCopies.emplace(type, *typeRefs[size_t(type)]);
    typeRefs[size_t(type)] = &it->second;
    keyframesChanged();
}

}  // namespace keld
