// Configuring an emitter from its definition node: the emitter-level keys,
// the keyframe tracks, the completion of the types, the cache record and the
// seeds of the random streams.
#include <algorithm>
#include <cstdio>

#include "engine/core/string/Strings.h"
#include "engine/core/string/Utf8.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/data/DataText.h"
#include "engine/particles/EmitterDefinition.h"

namespace keld {

namespace {

// The slot whose first sort keyframe gives the sort offset.
constexpr int32_t kSortOffsetSlot = 21;
// Slots the completion visits.
constexpr int32_t kCompletedSlots = 21;

bool isColorChannel(int32_t track) { return track >= kRedTrack && track <= kBlueTrack; }

// Tracks whose keyframes a spawned particle never animates.
bool isCounted(int32_t track) {
    return track != kShapeTrack && track != kBillboardTrack && track != kRdirTrack && track != kSoundTrack &&
           track != kSortTrack;
}

// ".name_field_pTfI".
struct KeyName {
    char text[64];
    std::string_view make(std::string_view track, const char* field, int32_t type, int32_t index) {
        const int n = std::snprintf(text, sizeof text, ".%.*s_%s_p%df%d", int(track.size()), track.data(), field,
                                    int(type), int(index));
        return std::string_view(text, size_t(std::clamp(n, 0, int(sizeof text) - 1)));
    }
};

// Seeds wrap at 32 bits: data may hold any integer.
int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

void applyShapeText(ParticleEmitter& e, const std::string& text) {
    e.shapeText = text;
    if (text.find(".rkm2") != std::string::npos && text.find(':') != std::string::npos) {
        const std::vector<std::string> pieces = splitString(text, ":");
        if (pieces.size() >= 2) {
            e.shapeText = pieces[0];
            if (pieces[1].find(',') != std::string::npos) {
                for (std::string& part : splitString(pieces[1], ",")) e.shapeModelParts.push_back(std::move(part));
            } else {
                e.shapeModelParts.push_back(pieces[1]);
            }
        }
    }
}

// The real keyframe at a position of a track of a record, or none.
Keyframe* realAt(TypeRecord& record, int32_t track, int32_t position) {
    auto& keyframes = record.tracks[size_t(track)];
    return size_t(position) < keyframes.size() && !keyframes[size_t(position)].placeholder
               ? &keyframes[size_t(position)]
               : nullptr;
}

}  // namespace

// --- The emitter-level keys ----------------------------------------------------------

void ParticleEmitter::applySettings(const EmitterSettings& s, bool assignHiddenTypes) {
    if (s.hiddenTypes.present) {
        hiddenTypes = assignHiddenTypes ? s.hiddenTypes.value : hiddenTypes | s.hiddenTypes.value;
    }
    if (s.ignoreLighting.present) setIgnoreLighting(s.ignoreLighting.value);
    if (s.renderOnTop.present) setOnTop(s.renderOnTop.value);
    if (s.lifeTime.present) lifeTime = s.lifeTime.value;
    if (s.delay.present) delay = s.delay.value;
    if (s.version.present) version = s.version.value;
    if (s.loop.present) playOnce = !s.loop.value;
    version = std::max(version, int32_t(currentDataFileVersion()));
    if (s.name.present) setName(s.name.value);
    if (s.trail.present) trail = s.trail.value != 0;
    if (s.hideAtLODLevel.present) hideAtLODLevel = s.hideAtLODLevel.value;
    if (s.alphaDistanceOverride.present) alphaDistanceOverride = s.alphaDistanceOverride.value;
    if (s.x.present) setPosition(s.x.value, y, z);
    if (s.y.present) setPosition(x, s.y.value, z);
    if (s.z.present) setPosition(x, y, s.z.value);
    if (s.rotationX.present) setRotation(s.rotationX.value, rotationY, rotationZ);
    if (s.rotationY.present) setRotation(rotationX, s.rotationY.value, rotationZ);
    if (s.rotationZ.present) setRotation(rotationX, rotationY, s.rotationZ.value);
    if (s.size.present) size *= s.size.value;
    if (s.speed.present) speed = s.speed.value;
    if (s.sound.present) soundName = s.sound.value;
    if (s.clearInvisibleParticles.present) {
        clearInvisibleParticles = s.clearInvisibleParticles.value;
    } else if (lifeTime > 0.0f && playOnce) {
        clearInvisibleParticles = 0;
    }
    if (s.clearParticlesOnLoop.present) clearParticlesOnLoop = s.clearParticlesOnLoop.value;
    if (s.blendType.present) {
        const std::string& blend = s.blendType.value;
        setBlendMode(blend == "Additive" ? 1 : blend == "Subtractive" ? 2 : 0);
    }
    if (s.shapeText.present) applyShapeText(*this, s.shapeText.value);
    if (s.defaultParticleSize.present) defaultParticleSize = s.defaultParticleSize.value;
    if (s.texture.present) {
        setTexture(s.texture.value, s.frameWidth.value, s.frameHeight.value);
        if (s.frameCount.value > 1) {
            setFrameLayout(s.frameCount.value, truncateToInt32(s.rows.value), truncateToInt32(s.columns.value));
        }
        frameCount = s.frameCount.value;
    }
}

void ParticleEmitter::applyAttributes(const Data& node) {
    if (std::shared_ptr<EmitterDefinition> record = findDefinition(&node)) {
        applyDefinition(*this, record);
        version = std::max(version, int32_t(currentDataFileVersion()));
        return;
    }
    for (const auto& [key, child] : node.children()) {
        if (key.size() > 3 && key.starts_with("var")) setVariable(key, child.floatValue());
    }
    applySettings(readEmitterSettings(node), false);

    std::fill(std::begin(typeKeyframeCounts), std::end(typeKeyframeCounts), int16_t(0));
    // Records keep their place while they fill (no regrowing copies).
    types.reserve(size_t(kEmitterTypeCount));
    for (const auto& [id, name] : trackTable()) trackOrder.push_back(id);
    for (const auto& [id, name] : trackTable()) {
        if (!isColorChannel(id)) readTrack(id, node);
    }
    completeTypes(node);

    auto record = std::make_shared<EmitterDefinition>();
    recordDefinition(*record, node, *this);
    storeDefinition(&node, std::move(record));
    seedRandomStates();
}

// --- Tracks ------------------------------------------------------------------------------

void ParticleEmitter::readTrack(int32_t track, const Data& node) {
    if (track == kColorTrack) {
        readTrack(kRedTrack, node);
        readTrack(kGreenTrack, node);
        track = kBlueTrack;
    }
    if (track < 0 || track >= kTrackCount) return;
    currentTrack = track;
    const auto& table = trackTable();
    const auto named = table.find(isColorChannel(track) ? kColorTrack : track);
    const std::string_view name = named == table.end() ? std::string_view() : std::string_view(named->second);
    const bool color = isColorChannel(track);
    const int32_t channel = track - kRedTrack;
    const int32_t fileVersion = currentDataFileVersion();
    KeyName key;

    const auto readColor = [&](const Data& child, float& minimum, float& maximum) {
        const std::vector<std::string> pieces = splitString(removeCharacters(child.text(), " "), ",");
        const float value =
            size_t(channel) < pieces.size() ? float(datatext::readNumbers(pieces[size_t(channel)]).i) : 0.0f;
        minimum = maximum = value;
    };

    // Most definitions use a few tracks: one look-up tells a track without keys.
    const std::string prefix = "." + std::string(name) + "_";
    const Data::Children& children = node.children();
    const auto first = std::lower_bound(children.begin(), children.end(), prefix,
                                        [](const Data::Child& c, const std::string& p) { return c.first < p; });
    if (first == children.end() || !first->first.starts_with(prefix)) return;

    for (int32_t t = 0; t < kEmitterTypeCount; ++t) {
        for (int32_t i = 0; i < kKeyframePositions; ++i) {
            const Data* start = node.find(key.make(name, "start", t, i));
            const Data* end = node.find(key.make(name, "end", t, i));
            const Data* prev = node.find(key.make(name, "prev", t, i));
            const Data* cur = node.find(key.make(name, "cur", t, i));
            const Data* time = node.find(key.make(name, "time", t, i));
            const Data* delayKey = node.find(key.make(name, "delay", t, i));
            const bool valued = start || end || prev || cur;
            // Only the emission track makes a keyframe from a time or delay alone.
            if (!valued && (track != kEmissionTrack || (!time && !delayKey))) continue;

            Keyframe k;
            k.typeIndex = t;
            k.track = track;
            k.index = i;
            if (color) {
                k.seeded = true;
                k.randomState = {0, wrapAdd(seedOffset, 4)};
            }
            if (start && color) {
                readColor(*start, k.startMin, k.startMax);
            } else if (start) {
                parseValueText(start->text(), k.startMin, k.startMax, k.startTerms);
                if (track == kFrameTrack && k.startMax > k.startMin) k.startMax += 1.0f;
            } else if (color) {
                k.startMin = k.startMax = 255.0f;
            }
            if (end && color) {
                readColor(*end, k.endMin, k.endMax);
                k.hasEnd = true;
            } else if (end) {
                parseValueText(end->text(), k.endMin, k.endMax, k.endTerms);
                k.hasEnd = true;
            } else if (track == kEmissionTrack) {
                k.endMin = k.endMax = 1.0f;
                k.hasEnd = true;
            } else {
                k.endMin = k.startMin;
                k.endMax = k.startMax;
                k.endTerms = k.startTerms;
            }
            if (prev) {
                k.prev = track == kShapeTrack ? float(parseShapeName(prev->text(), fileVersion)) : prev->floatValue();
            }
            if (!cur) {
                k.cur = k.prev;
            } else if (track == kShapeTrack) {
                k.cur = float(parseShapeName(cur->text(), fileVersion));
            } else if (track == kBillboardTrack) {
                k.cur = float(parseBillboardName(cur->text()));
            } else if (track == kSortTrack) {
                k.cur = float(cur->intValue());
            } else {
                k.cur = cur->floatValue();
            }
            if (time) {
                parseValueText(time->text(), k.timeMin, k.timeMax, k.timeTerms);
            } else if (k.hasEnd && version >= 1 && track != kEmissionTrack && track != kTrailTrack) {
                k.timeMin = k.timeMax = lifeTime;
            }
            if (delayKey) parseValueText(delayKey->text(), k.delayMin, k.delayMax, k.delayTerms);
            if (track == kEmissionTrack) {
                if (const Data* lod = node.find(key.make(name, "lod", t, i))) {
                    for (const std::string& piece : splitString(lod->text(), ",")) {
                        k.lod.push_back(float(datatext::readNumbers(piece).d));
                    }
                }
            }
            if (const Data* ease = node.find(key.make(name, "ease", t, i))) k.ease = parseEasingName(ease->text());

            if (types.size() <= size_t(t)) types.resize(size_t(t) + 1);
            TypeRecord& record = types[size_t(t)];
            record.vacant = false;
            auto& keyframes = record.tracks[size_t(track)];
            while (keyframes.size() < size_t(i)) {
                Keyframe placeholder = Keyframe::makePlaceholder();
                placeholder.typeIndex = t;
                placeholder.track = track;
                placeholder.index = int32_t(keyframes.size());
                keyframes.push_back(std::move(placeholder));
            }
            keyframes.push_back(std::move(k));
            if (isCounted(track)) ++typeKeyframeCounts[t];
        }
    }
    keyframesChanged();
}

// --- Completing the types -------------------------------------------------------------------

void ParticleEmitter::completeTypes(const Data& node) {
    KeyName key;
    // The reader fills the emitter's own records.
    const auto inUse = [&](int32_t t) { return size_t(t) < types.size() && !types[size_t(t)].vacant; };
    if (inUse(kSortOffsetSlot)) {
        if (const Keyframe* sort = realAt(types[kSortOffsetSlot], kSortTrack, 0)) sortOffset = sort->cur;
    }
    for (int32_t t = 0; t < kCompletedSlots; ++t) {
        if (!inUse(t)) continue;
        TypeRecord& record = types[size_t(t)];
        auto& emission = record.tracks[kEmissionTrack];
        if (!realAt(record, kEmissionTrack, 0)) {
            Keyframe k;
            k.typeIndex = t;
            k.track = kEmissionTrack;
            k.index = int32_t(emission.size());
            k.endMin = k.endMax = 1.0f;
            emission.push_back(std::move(k));
        }
        if (const Data* seed = node.find(key.make("rand", "seed", t, 0)); seed && !seed->text().empty()) {
            const int32_t base = wrapAdd(seed->intValue(), seedOffset);
            for (int32_t track = 0; track < kTrackCount; ++track) {
                const int32_t c = isColorChannel(track) ? 4 : track;
                for (Keyframe& k : record.tracks[size_t(track)]) {
                    k.seeded = true;
                    k.randomState = {0, wrapAdd(base, c)};
                }
            }
        }
        for (int32_t i = 0; i < kKeyframePositions; ++i) {
            if (realAt(record, kScaleXTrack, i) && !realAt(record, kScaleYTrack, i)) {
                copyKeyframe(t, kScaleXTrack, i, kScaleYTrack);
            }
            const Keyframe* shape = realAt(record, kShapeTrack, i);
            if (!shape || !realAt(record, kXTrack, i)) continue;
            const auto is = [&](int32_t code) { return shape->prev == float(code) || shape->cur == float(code); };
            if (is(kShapeSphere) || is(kShapeCube)) {
                if (!realAt(record, kYTrack, i)) copyKeyframe(t, kXTrack, i, kYTrack);
                if (!realAt(record, kZTrack, i)) copyKeyframe(t, kXTrack, i, kZTrack);
            } else if (is(kShapeCircle2D) || is(kShapeSquare)) {
                if (!realAt(record, kZTrack, i)) copyKeyframe(t, kXTrack, i, kZTrack);
            }
        }
        if (const Data* sound = node.find(key.make("psound", "creation", t, 0))) {
            auto& sounds = record.tracks[kSoundTrack];
            if (!realAt(record, kSoundTrack, 0)) {
                Keyframe k;
                k.typeIndex = t;
                k.track = kSoundTrack;
                sounds.push_back(std::move(k));
            }
            if (!sounds.empty() && !sounds.front().placeholder) {
                currentTrack = kSoundTrack;
                Keyframe& first = sounds.front();
                parseValueText(sound->text(), first.startMin, first.startMax, first.startTerms);
            }
        }
        if (const Data* order = node.find(key.make("sort", "order", t, 0)); order && !order->text().empty()) {
            sortOrders[t] = order->intValue();
        }
    }
    for (int32_t t = 0; t < kCompletedSlots; ++t) {
        if (!inUse(t) || !realAt(types[size_t(t)], kEmissionTrack, 0)) continue;
        activeTypes.push_back({t, realAt(types[size_t(t)], kSoundTrack, 0)});
    }
    keyframesChanged();
}

// --- Seeds -----------------------------------------------------------------------------------

void ParticleEmitter::seedRandomStates() {
    for (size_t t = 0; t < types.size(); ++t) {
        for (int32_t track = 0; track < kTrackCount; ++track) {
            auto& keyframes = types[t].tracks[size_t(track)];
            for (size_t p = 0; p < keyframes.size(); ++p) {
                Keyframe& k = keyframes[p];
                if (!k.seeded) {
                    k.seeded = true;
                    k.randomState = {0, k.seed};
                }
                if (RandomState* state = randomStateOf(int32_t(t), track, int32_t(p))) *state = {0, k.randomState.seed};
            }
        }
    }
}

// --- The cache record ------------------------------------------------------------------------

void ParticleEmitter::recordDefinition(EmitterDefinition& record, const Data& node, const ParticleEmitter& e) {
    record.settings = readEmitterSettings(node);
    record.trackOrder = e.trackOrder;
    std::copy(std::begin(e.typeKeyframeCounts), std::end(e.typeKeyframeCounts), record.keyframeCounts);
    std::copy(std::begin(e.sortOrders), std::end(e.sortOrders), record.sortOrders);
    record.variables = e.variables;
    record.types = e.types;
    for (const ActiveType& active : e.activeTypes) {
        Keyframe* sound = active.creationSound ? realAt(record.types[size_t(active.type)], kSoundTrack, 0) : nullptr;
        record.activeTypes.push_back({active.type, sound});
    }
    for (TypeRecord& type : record.types) {
        for (auto& keyframes : type.tracks) {
            for (Keyframe& k : keyframes) {
                if (k.seeded) k.randomState = {0, wrapSub(k.randomState.seed, e.seedOffset)};
            }
        }
    }
}

void ParticleEmitter::applyDefinition(ParticleEmitter& e, const std::shared_ptr<EmitterDefinition>& record) {
    e.copyOnWrite = true;
    e.applySettings(record->settings, true);
    e.trackOrder = record->trackOrder;
    std::copy(std::begin(record->keyframeCounts), std::end(record->keyframeCounts), e.typeKeyframeCounts);
    std::copy(std::begin(record->sortOrders), std::end(record->sortOrders), e.sortOrders);
    e.activeTypes = record->activeTypes;
    e.variables = record->variables;
    e.keyframesChanged();
    e.definition = record;
    e.sharedTypes = &record->types;
    // The first reading took the sort offset from its own records.
    if (size_t(kSortOffsetSlot) < record->types.size() && !record->types[kSortOffsetSlot].vacant) {
        if (const Keyframe* sort = realAt(record->types[kSortOffsetSlot], kSortTrack, 0)) e.sortOffset = sort->cur;
    }
    for (size_t t = 0; t < record->types.size(); ++t) {
        for (int32_t track = 0; track < kTrackCount; ++track) {
            auto& keyframes = record->types[t].tracks[size_t(track)];
            for (size_t p = 0; p < keyframes.size(); ++p) {
                Keyframe& k = keyframes[p];
                if (!k.seeded) {
                    k.seeded = true;
                    k.randomState = {0, k.seed};
                }
                if (RandomState* state = e.randomStateOf(int32_t(t), track, int32_t(p))) {
                    *state = {0, wrapAdd(k.randomState.seed, e.seedOffset)};
                }
            }
        }
    }
}

}  // namespace keld
