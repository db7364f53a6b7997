// Effect definition documents. An input that begins with "<" is one data
// file as it stands; any other is read as draws that write three files of
// eight scenes each: references (to themselves, to each other, to missing
// files and scenes, in chains) with every override key, long "hidden" lists,
// colour texts, huge sizes and delays, and object lists of emitters, lights
// and other objects with random emitter keys. Scenes are applied to fresh
// effects at random detail levels, played and updated a few frames; every
// emitter an effect shows must be one of its children. After the effects are
// gone the data files and both definition caches are emptied, so that a
// node at a reused address is read anew.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/Layer2D.h"
#include "engine/files/BundleIndex.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/Effect.h"
#include "engine/particles/EffectDefinition.h"
#include "engine/particles/EmitterDefinition.h"
#include "engine/particles/ParticleEmitter.h"
#include "fuzz/FuzzTarget.h"

namespace {

using namespace keld;

constexpr const char* kFiles[] = {"f0", "f1", "f2"};
constexpr int kScenes = 8;

struct Draws {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
    template <typename T, size_t N>
    const T& from(const T (&table)[N]) {
        return table[next() % N];
    }
};

constexpr const char* kFileTexts[] = {"", "f0", "f1", "f2.keld", "missing", ".keld", "f1.keldx"};
constexpr const char* kSceneTexts[] = {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "none", ""};
constexpr const char* kNumbers[] = {"0",    "1",     "-1",   "2.5",    "1e30", "-1e30", "1e39", "3e38",
                                    "nan",  "inf",   "abc",  "",       "4",    "19",    "2147483647",
                                    "-2147483648", "99999999999999999999", "0.001"};
constexpr const char* kColors[] = {"255,0,0",  " 255 , 0 , 0 ", "255,0",    "-1,2,3",  "",      ",,",
                                   "1,2,3,4",  "999999,1,1",    "a,b,c",    "2147483647,0,0", "12"};
constexpr const char* kAnimated[] = {"5{10,1,2,0}", "-3", "", "{", "1e39", "x", "7.9{1,2}"};
constexpr const char* kNames[] = {"flash", "smoke", "sparks", "", "s0", "e"};
constexpr const char* kObjectTypes[] = {"particleemitter", "light", "sound", ""};
constexpr const char* kEmitterKeys[] = {"lifeTime", "loop", "delay", "size", "version", ".emission_start_p0f0",
                                        ".emission_end_p1f0", ".alpha_start_p0f0", ".x_end_p0f1",
                                        ".sort_cur_p21f0", ".color_start_p0f0", ".trail_cur_p0f0",
                                        ".trail_end_p0f0", ".shape_cur_p0f0", "hideAtLODLevel", "trail"};
constexpr const char* kEmitterTexts[] = {"0", "1", "2", "-1", "0.5,2", "R,1", "Sphere", "255,0,0", "1e30", ""};
constexpr const char* kLightKeys[] = {"layer", "x", "y", "z", "lightType", "fadeStart", "fadeEnd", "time_total"};
constexpr const char* kLightTexts[] = {"0", "1", "2", "3", "7", "-1", "p", "s", "1e30", "10"};

void element(std::string& out, std::string_view key, std::string_view text) {
    out += "<";
    out += key;
    out += ">";
    out += text;
    out += "</";
    out += key;
    out += ">";
}

void writeReference(std::string& out, Draws& d) {
    element(out, "type", "effect");
    element(out, "file", d.from(kFileTexts));
    element(out, "scene", d.from(kSceneTexts));
    const uint8_t keys = d.next();
    if (keys & 1) element(out, "size", d.from(kNumbers));
    if (keys & 2) element(out, "delay", d.from(kNumbers));
    if (keys & 4) element(out, "color", d.from(kColors));
    if (keys & 8) {
        std::string hidden;
        const int count = d.next() % 64 * (keys & 0x80 ? 16 : 1);
        for (int i = 0; i < count; ++i) {
            if (i) hidden += ",";
            hidden += d.from(kNames);
        }
        element(out, "hidden", hidden);
    }
    if (keys & 16) {
        element(out, "sx", d.from(kNumbers));
        element(out, "a", d.from(kNumbers));
    }
    if (keys & 32) {
        element(out, "sy", d.from(kNumbers));
        element(out, "r", d.from(kNumbers));
        element(out, "otype", d.from(kAnimated));
    }
    if (keys & 64) {
        element(out, "ori", d.from(kNumbers));
        element(out, "ref", d.from(kNames));
        element(out, "x", d.from(kAnimated));
        element(out, "y", d.from(kAnimated));
    }
}

void writeObjects(std::string& out, Draws& d) {
    const int count = d.next() % 6;
    for (int i = 0; i < count; ++i) {
        const std::string type = d.from(kObjectTypes);
        out += "<objects type=\"" + type + "\">";
        element(out, "name", d.from(kNames));
        const int keys = d.next() % 8;
        for (int k = 0; k < keys; ++k) {
            if (type == "light") element(out, d.from(kLightKeys), d.from(kLightTexts));
            else element(out, d.from(kEmitterKeys), d.from(kEmitterTexts));
        }
        if (d.next() % 4 == 0) element(out, "hide_emit", d.from(kNumbers));
        out += "</objects>";
    }
}

std::string writeFile(Draws& d) {
    std::string out = "<keld><version>3</version>";
    for (int s = 0; s < kScenes; ++s) {
        out += "<scenes>";
        element(out, "name", "s" + std::to_string(s));
        if (d.next() & 1) writeReference(out, d);
        else writeObjects(out, d);
        out += "</scenes>";
    }
    return out + "</keld>";
}

struct Layers {
    KeldApplication* app = new KeldApplication();
    Layer* top = new Layer2D();
    Layer* scene2D = new Layer2D();
    Layer* scene3D = new Layer3D();
    Layers() {
        app->setTopLayer(top);
        app->setScene(scene2D, scene3D);
    }
    void dropLights() {
        for (Layer* layer : {top, scene2D, scene3D}) layer->destroyAllLights();
    }
};

// Every emitter shown by the effect (or a child) is one of its children.
void checkChildren(const Effect& e) {
    for (const DisplayObject* shown : e.children()) {
        const auto* emitter = dynamic_cast<const ParticleEmitter*>(shown);
        if (!emitter) continue;
        bool listed = false;
        for (const auto& c : e.childEffects) listed = listed || c.get() == emitter;
        if (!listed) std::abort();
        if (emitter->parentEffect.get() != &e) std::abort();
    }
}

void applyScene(const Data& node, Draws& d) {
    auto* effect = new Effect(1.0f, 1.0f);
    TypedReference<Effect> alive(effect);
    effect->lodLevel = d.next() % 4;
    effect->size = d.next() & 1 ? 1.0f : 1e30f;
    effect->applyAttributes(node);
    checkChildren(*effect);
    effect->play(0.0f);
    for (int frame = 0; frame < 4 && alive.get(); ++frame) {
        effect->updateSystem();
        Effect::followPass();
        countFrame();
        if (alive.get()) checkChildren(*effect);
    }
    delete alive.get();
    deleteDeferredObjects();
}

}  // namespace

KELD_FUZZ_TARGET(effect_definition)(const uint8_t* data, size_t size) {
    static Layers* layers = [] {
        // The emitters' textures come from the bundle.
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        // Loops and missing files are logged on almost every input.
        setLogSink([](const std::string&) {});
        startRecordingGraphics(RecordingProfile::MesaEs3, 64, 64);
        setFrameRate(60.0f);
        return new Layers();
    }();
    Draws draws{data, size};
    const bool raw = size > 0 && data[0] == '<';
    if (raw) {
        if (!installDataFile(kFiles[0], std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    } else {
        for (const char* file : kFiles) installDataFile(file, writeFile(draws));
    }
    Effect::maxLODLevel = 3;
    // Scenes of every file, in an order the input picks.
    for (int round = 0; round < 6; ++round) {
        const char* file = raw ? kFiles[0] : draws.from(kFiles);
        loadDataFile(file);
        const Data* scenes = currentDataFile() ? currentDataFile()->find("scenes") : nullptr;
        const int count = scenes ? scenes->count() : 0;
        if (count == 0) break;
        const Data& node = scenes->element(raw ? round % count : draws.next() % count);
        applyScene(node, draws);
        if (raw && round + 1 >= count) break;
    }
    layers->dropLights();
    deleteDeferredObjects();
    // The cached records point into the files: all three go together.
    clearEffectDefinitionCache();
    releaseDefinitionCache();
    clearDataFiles();
    Effect::resetGlobals();
    return 0;
}
