// Emitter definition nodes: each input line is a key. "key=text" is taken as
// written; a line that begins with "!" is made from the key grammar by its
// next five bytes (track name, field, type slot, keyframe index, text), so
// slots such as p99f9 and p-1f0, huge and negative numbers and empty texts
// come up often. The node configures a fresh emitter, then a second one from
// the cache; both must agree, the reader must stay inside the per-type
// tables, and the keyframe counts must match the keys. The cache is emptied
// after each input so that a later node at the same address is read anew.
// Then the builder runs on every type: a few particles each, with the
// spawn's counters and the emission progress drawn from awkward values
// (huge, negative, NaN), and a burst through spawnScheduled; no particle may
// hold more than the largest animation array, nor the system more than its cap.
// Last the emitter plays: triggered, then updated for 60 frames at random
// frame rates, with stops, restarts, pauses and detail levels on the way;
// every particle's frame must draw from the sheet's rectangles.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdio>
#include <set>
#include <tuple>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/Data.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/EmitterDefinition.h"
#include "engine/particles/ParticleAnimation.h"
#include "fuzz/FuzzTarget.h"

namespace {

using namespace keld;

class FuzzEmitter : public ParticleEmitter {
public:
    void setTexture(const std::string& name, float w, float h) override {
        texture = name + "|" + std::to_string(w) + "|" + std::to_string(h);
    }
    std::string texture;
};

constexpr const char* kTrackNames[] = {"emission", "x",  "y",    "z",      "color",   "alpha", "rx",     "ry",
                                       "rz",       "sx", "sy",   "frame",  "regx",    "regy",  "regz",   "shape",
                                       "billboard", "rdir", "trail", "sound", "sort", "rand", "psound", "r"};
constexpr const char* kFields[] = {"start", "end", "prev", "cur", "time", "delay", "lod", "ease", "seed", "creation",
                                   "order"};
constexpr int kSlots[] = {0, 1, 2, 13, 19, 20, 21, 22, 99, -1};
constexpr int kIndexes[] = {0, 1, 2, 3, 4, 5, 6, 9, -1};
constexpr const char* kTexts[] = {"",
                                  "0",
                                  "1",
                                  "-1",
                                  "2147483647",
                                  "-2147483648",
                                  "99999999999999999999",
                                  "-99999999999999999999",
                                  "1e39",
                                  "0.5,2",
                                  "3,1",
                                  "varA",
                                  "varA,2",
                                  "x,0,1",
                                  "255, 128 ,0",
                                  "10,20",
                                  "Sphere",
                                  "Circle",
                                  "Cube",
                                  "Square",
                                  "Flat",
                                  "Back.easeInOut",
                                  "true",
                                  "+,-,*,rnd5,L3,sv2,i,li",
                                  "tree.rkm2:a,b",
                                  "ring,1,2",
                                  "pop.wav,bang.wav",
                                  ",,,",
                                  "1,,3,-2,33"};
constexpr const char* kEmitterDefKeys[] = {
    "hidden_particle_types", "ignoreLighting", "renderOnTop", "lifeTime", "delay", "version", "loop", "name",
    "trail", "hideAtLODLevel", "alphaDistanceOverride", "x", "y", "z", "rotationX", "rotationY", "rotationZ",
    "size", "speed", "sound", "clearInvisibleParticles", "clearParticlesOnLoop", ".blend_type", ".texture",
    ".texture_frame_width", ".texture_frame_height", ".texture_num_rows", ".texture_num_cols",
    ".texture_num_frames", "varB", "var"};

template <typename T, size_t N>
const T& pick(const T (&table)[N], uint8_t byte) {
    return table[byte % N];
}

void addLine(Data& node, std::string_view line) {
    if (line.empty()) return;
    if (line[0] == '!') {
        uint8_t b[5] = {};
        for (size_t i = 0; i < 5 && i + 1 < line.size(); ++i) b[i] = uint8_t(line[i + 1]);
        const std::string_view rest = line.size() > 6 ? line.substr(6) : std::string_view();
        const std::string text = (b[4] & 0x80) ? std::string(rest) : pick(kTexts, b[4]);
        if (b[0] >= 0xF0) {
            node.child(pick(kEmitterDefKeys, b[1])).setText(text);
            return;
        }
        const std::string key = std::string(".") + pick(kTrackNames, b[0]) + "_" + pick(kFields, b[1]) + "_p" +
                                std::to_string(pick(kSlots, b[2])) + "f" + std::to_string(pick(kIndexes, b[3]));
        node.child(key).setText(text);
        return;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return;
    node.child(line.substr(0, eq)).setText(line.substr(eq + 1));
}

// Keyframes the keys make on the counted tracks of each type, told from the
// key names alone.
std::vector<int> expectedCounts(const Data& node) {
    std::set<std::tuple<int, int, int>> made;  // track, type, position
    for (const auto& [key, child] : node.children()) {
        const size_t suffix = key.rfind("_p");
        if (key.empty() || key[0] != '.' || suffix == std::string::npos) continue;
        const size_t underscore = key.rfind('_', suffix - 1);
        if (underscore == std::string::npos || underscore == 0) continue;
        const std::string name = key.substr(1, underscore - 1);
        const std::string field = key.substr(underscore + 1, suffix - underscore - 1);
        int t = 0, i = 0;
        if (std::sscanf(key.c_str() + suffix, "_p%df%d", &t, &i) != 2) continue;
        if (key.substr(suffix) != "_p" + std::to_string(t) + "f" + std::to_string(i)) continue;
        if (t < 0 || t >= kEmitterTypeCount || i < 0 || i >= kKeyframePositions) continue;
        const bool valued = field == "start" || field == "end" || field == "prev" || field == "cur";
        for (const auto& [id, trackName] : trackTable()) {
            if (id == 4 || id == 19 || id == 20 || id == 21 || id == 23 || id == 24) continue;
            const std::string& keyName = id >= 5 && id <= 7 ? "color" : trackName;
            if (keyName != name) continue;
            if (valued || (id == 0 && (field == "time" || field == "delay"))) made.insert({id, t, i});
        }
    }
    std::vector<int> counts(kEmitterTypeCount, 0);
    for (const auto& [id, t, i] : made) ++counts[size_t(t)];
    return counts;
}

bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameKeyframe(const Keyframe& a, const Keyframe& b) {
    return a.seed == b.seed && a.placeholder == b.placeholder && a.hasEnd == b.hasEnd && sameFloat(a.prev, b.prev) &&
           sameFloat(a.cur, b.cur) && a.typeIndex == b.typeIndex && a.track == b.track && a.index == b.index &&
           a.ease == b.ease && sameFloat(a.startMin, b.startMin) && sameFloat(a.startMax, b.startMax) &&
           sameFloat(a.endMin, b.endMin) && sameFloat(a.endMax, b.endMax) && sameFloat(a.timeMin, b.timeMin) &&
           sameFloat(a.timeMax, b.timeMax) && sameFloat(a.delayMin, b.delayMin) &&
           sameFloat(a.delayMax, b.delayMax) && a.lod.size() == b.lod.size() && a.startTerms == b.startTerms &&
           a.endTerms == b.endTerms && a.timeTerms == b.timeTerms && a.delayTerms == b.delayTerms;
}

void emitterDefinitionCheck(bool ok) {
    if (!ok) std::abort();
}

void checkInsideTables(ParticleEmitter& e, const Data& node) {
    emitterDefinitionCheck(e.types.size() <= size_t(kEmitterTypeCount));
    for (size_t t = 0; t < e.types.size(); ++t) {
        for (int32_t id = 0; id < kTrackCount; ++id) {
            const auto& keyframes = e.types[t].tracks[size_t(id)];
            // The default emission and the creation sound may follow six read keyframes.
            const size_t limit = id == kEmissionTrack || id == kSoundTrack ? 7 : 6;
            emitterDefinitionCheck(keyframes.size() <= limit);
            for (size_t p = 0; p < keyframes.size(); ++p) {
                const Keyframe& k = keyframes[p];
                emitterDefinitionCheck(k.track == id);
                emitterDefinitionCheck(k.placeholder || (k.typeIndex == int32_t(t) && k.index >= 0 && size_t(k.index) <= p));
                emitterDefinitionCheck(k.seeded);
            }
        }
    }
    const std::vector<int> counts = expectedCounts(node);
    for (int t = 0; t < kEmitterTypeCount; ++t) emitterDefinitionCheck(e.typeKeyframeCounts[t] == counts[size_t(t)]);
    for (const auto& active : e.activeTypes) {
        emitterDefinitionCheck(active.type >= 0 && active.type <= 20 && e.getKeyframe(active.type, kEmissionTrack, 0));
        emitterDefinitionCheck(!active.creationSound || active.creationSound == e.getKeyframe(active.type, kSoundTrack, 0));
    }
}

void checkSame(FuzzEmitter& a, FuzzEmitter& b) {
    emitterDefinitionCheck(a.hiddenTypes == b.hiddenTypes && sameFloat(a.lifeTime, b.lifeTime) && sameFloat(a.delay, b.delay));
    emitterDefinitionCheck(a.version == b.version && a.playOnce == b.playOnce && a.getName() == b.getName());
    emitterDefinitionCheck(a.trail == b.trail && a.hideAtLODLevel == b.hideAtLODLevel &&
          sameFloat(a.alphaDistanceOverride, b.alphaDistanceOverride));
    emitterDefinitionCheck(sameFloat(a.x, b.x) && sameFloat(a.y, b.y) && sameFloat(a.z, b.z) && sameFloat(a.rotationX, b.rotationX) &&
          sameFloat(a.rotationY, b.rotationY) && sameFloat(a.rotationZ, b.rotationZ));
    emitterDefinitionCheck(sameFloat(a.size, b.size) && sameFloat(a.speed, b.speed) && a.soundName == b.soundName);
    emitterDefinitionCheck(a.clearInvisibleParticles == b.clearInvisibleParticles && a.clearParticlesOnLoop == b.clearParticlesOnLoop);
    emitterDefinitionCheck(a.blendMode == b.blendMode && a.shapeText == b.shapeText && a.shapeModelParts == b.shapeModelParts);
    emitterDefinitionCheck(sameFloat(a.defaultParticleSize, b.defaultParticleSize) && a.frameCount == b.frameCount);
    emitterDefinitionCheck(a.texture == b.texture && a.frameRows == b.frameRows && a.frameColumns == b.frameColumns);
    emitterDefinitionCheck(a.ignoreLighting == b.ignoreLighting && a.onTop == b.onTop);
    emitterDefinitionCheck(a.trackOrder == b.trackOrder && a.variables == b.variables);
    emitterDefinitionCheck(std::memcmp(a.typeKeyframeCounts, b.typeKeyframeCounts, sizeof a.typeKeyframeCounts) == 0);
    emitterDefinitionCheck(std::memcmp(a.sortOrders, b.sortOrders, sizeof a.sortOrders) == 0);
    emitterDefinitionCheck(a.activeTypes.size() == b.activeTypes.size());
    for (size_t i = 0; i < a.activeTypes.size(); ++i) {
        emitterDefinitionCheck(a.activeTypes[i].type == b.activeTypes[i].type);
        emitterDefinitionCheck(!a.activeTypes[i].creationSound == !b.activeTypes[i].creationSound);
    }
    for (int32_t t = 0; t < kEmitterTypeCount; ++t) {
        emitterDefinitionCheck(a.isTypeInUse(t) == b.isTypeInUse(t));
        const TypeRecord* ra = a.typeRecord(t);
        const TypeRecord* rb = b.typeRecord(t);
        emitterDefinitionCheck(!ra == !rb);
        if (!ra) continue;
        for (int32_t id = 0; id < kTrackCount; ++id) {
            const auto& ka = ra->tracks[size_t(id)];
            const auto& kb = rb->tracks[size_t(id)];
            emitterDefinitionCheck(ka.size() == kb.size());
            for (size_t p = 0; p < ka.size(); ++p) emitterDefinitionCheck(sameKeyframe(ka[p], kb[p]));
        }
    }
    // With the same offset of 0 both emitters draw from the same states.
    emitterDefinitionCheck(std::memcmp(a.randomStates, b.randomStates, sizeof a.randomStates) == 0);
}

// A small stream of draws from the input's hash.
struct EmitterDraws {
    uint64_t state;
    uint32_t next() {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 32);
    }
    template <typename T, size_t N>
    const T& from(const T (&table)[N]) {
        return table[next() % N];
    }
};

constexpr float kProgress[] = {0.0f, 1.0f, 2.7f, 3.0f, -1.0f, 7.5f, 1e9f, 3e9f, -3e9f, 1e38f,
                               std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
constexpr int32_t kCounters[] = {0, 1, 2, 3, 5, -1, 1000, std::numeric_limits<int32_t>::max(),
                                 std::numeric_limits<int32_t>::min()};
// Type slots, with the ones a trail track can name past the tables.
constexpr int32_t kSpawnTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 31, 40};

void checkParticles(const ParticleEmitter& e) {
    emitterDefinitionCheck(e.getParticleCount() <= e.maxParticles);
    int32_t linked = 0;
    for (auto* p = static_cast<AdvancedParticle*>(e.firstParticle); p; p = p->nextParticle()) {
        emitterDefinitionCheck(p->animationCount <= kMaxParticleAnimations);
        emitterDefinitionCheck(p->animationCount <= p->animationCapacity);
        emitterDefinitionCheck(p->pendingCount <= p->animationCount);
        ++linked;
    }
    emitterDefinitionCheck(linked == e.getParticleCount());
}

// The builder on every type, then one burst of every scheduled keyframe.
void spawnEveryType(ParticleEmitter& e, uint32_t mix) {
    EmitterDraws draws{mix};
    // A low cap keeps a huge burst short; the cap is what stops it.
    e.maxParticles = 128;
    e.parseShape();
    if (draws.next() & 1) e.setPathTransform(30.0f, -45.0f, 90.0f, 2.0f);
    for (const int32_t type : kSpawnTypes) {
        const uint32_t n = 1 + draws.next() % 3;
        for (uint32_t i = 0; i < n; ++i) {
            e.emitIndex = draws.from(kCounters);
            e.emitTotal = draws.from(kCounters);
            e.loopCount = draws.from(kCounters);
            e.triggerCount = int32_t(draws.next() % 3);
            e.addAdvancedParticle(type);
        }
        checkParticles(e);
    }
    for (auto& row : e.emissionProgress) {
        for (EmissionProgress& progress : row) {
            progress.total = draws.from(kProgress);
            progress.scheduled = draws.from(kProgress);
            progress.emitted = draws.from(kProgress);
        }
    }
    e.spawnScheduled();
    checkParticles(e);
    e.clearParticles();
    emitterDefinitionCheck(e.getParticleCount() == 0 && e.shapeObjects.empty());
}

constexpr float kFrameRates[] = {60.0f, 30.0f, 10.0f, 2.0f, 240.0f};

// Every live particle's frame picks one of the sheet's rectangles.
void checkFrames(ParticleEmitter& e) {
    const auto* rects = e.frameRects.data();
    for (auto* p = static_cast<AdvancedParticle*>(e.firstParticle); p; p = p->nextParticle()) {
        const auto* rect = &e.frameRect(p->frame);
        if (e.frameRects.empty()) continue;
        emitterDefinitionCheck(rect >= rects && rect < rects + e.frameRects.size());
    }
}

void playSixtyFrames(ParticleEmitter& e, uint32_t mix) {
    EmitterDraws draws{mix};
    e.maxParticles = 256;
    e.buildFrameRects();
    e.play();
    // Particles of every type in use beside what the emission brings, so
    // the update always has some to move.
    const auto spawnSome = [&] {
        for (const auto& active : e.activeTypes) e.addAdvancedParticle(active.type);
    };
    spawnSome();
    for (int frame = 0; frame < 60; ++frame) {
        setFrameRate(draws.from(kFrameRates));
        switch (draws.next() % 16) {
        case 0: e.stop(); break;
        case 1: e.play(); break;
        case 2: e.restart(); break;
        case 3: e.pause(); break;
        case 4: e.setLODLevel(int32_t(draws.next() % 4)); break;
        case 5: e.setEmissionEnabled(draws.next() & 1); break;
        case 6: spawnSome(); break;
        default: break;
        }
        e.updateSystem();
        e.updateFollow();
        countFrame();
        checkParticles(e);
        checkFrames(e);
    }
    e.stop();
    e.clearParticles();
    setFrameRate(60.0f);
}

}  // namespace

KELD_FUZZ_TARGET(emitter_definition)(const uint8_t* data, size_t size) {
    static const bool started = [] {
        startRecordingGraphics(RecordingProfile::MesaEs3, 64, 64);
        // The builder's track-to-field table, which the program fills at start.
        fillTrackParticleFields();
        return true;
    }();
    (void)started;
    // A bounded burst takes milliseconds; one that runs on (a spawn loop
    // not stopped by the cap) is a fault, not a slow input.
    const auto begun = std::chrono::steady_clock::now();
    {
        Data node;
        const std::string_view input(reinterpret_cast<const char*>(data), size);
        for (size_t from = 0; from <= input.size();) {
            const size_t end = input.find('\n', from);
            addLine(node, input.substr(from, end == std::string_view::npos ? input.npos : end - from));
            if (end == std::string_view::npos) break;
            from = end + 1;
        }
        uint32_t mix = 2166136261u;
        for (size_t i = 0; i < size; ++i) mix = (mix ^ data[i]) * 16777619u;

        auto first = std::make_unique<FuzzEmitter>();
        first->seedOffset = 0;
        first->applyAttributes(node);
        checkInsideTables(*first, node);
        auto second = std::make_unique<FuzzEmitter>();
        second->seedOffset = 0;
        second->applyAttributes(node);
        emitterDefinitionCheck(second->definition != nullptr);
        checkSame(*first, *second);
        // Any offset: seeds wrap.
        auto third = std::make_unique<FuzzEmitter>();
        third->seedOffset = int32_t(mix);
        third->applyAttributes(node);
        third->setColorOfAllTypes(1, 2, 3, true, 1);
        checkSame(*first, *second);

        // On the reader's own records and on the shared ones of the cache.
        spawnEveryType(*first, mix);
        spawnEveryType(*third, mix ^ 0x5bd1e995u);

        auto player = std::make_unique<FuzzEmitter>();
        player->seedOffset = int32_t(mix >> 3);
        player->applyAttributes(node);
        playSixtyFrames(*player, mix ^ 0x27d4eb2fu);
    }
    GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
    deleteDeferredObjects();
    emitterDefinitionCheck(std::chrono::steady_clock::now() - begun < std::chrono::seconds(10));
    return 0;
}
