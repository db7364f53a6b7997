#pragma once
// Emitters configured from small definition nodes built in the test. The
// texture calls are recorded instead of loading anything, data files with a
// given version can be made current, and the definition cache starts and
// ends every test empty.

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/particles/EmitterDefinition.h"
#include "engine/particles/emitter/EmitterTestSupport.h"

namespace keld::testing {

class RecordingEmitter : public ParticleEmitter {
public:
    struct TextureCall {
        std::string name;
        float width, height;
    };
    struct LayoutCall {
        int32_t frames, rows, columns;
        bool operator==(const LayoutCall&) const = default;
    };
    void setTexture(const std::string& name, float w, float h) override { textureCalls.push_back({name, w, h}); }
    void setFrameLayout(int32_t frames, int32_t rows, int32_t columns) override {
        layoutCalls.push_back({frames, rows, columns});
    }
    std::vector<TextureCall> textureCalls;
    std::vector<LayoutCall> layoutCalls;
};

using Keys = std::initializer_list<std::pair<const char*, const char*>>;

inline void setKeys(Data& node, Keys keys) {
    for (const auto& [key, text] : keys) node.child(key).setText(text);
}

// Makes a data file of the version current while it lives, read from the
// tests' own bundle folder; the resource root is put back afterwards, and
// set again each time (another test may have moved it).
class DataFileVersion {
public:
    explicit DataFileVersion(int version) : root_(useBundle()), scope_(fileName(version)) {}
    ~DataFileVersion();

private:
    static std::string useBundle();
    static std::string fileName(int version);
    std::string root_;
    ScopedDataFile scope_;
};

class DefinitionTest : public EmitterTest {
protected:
    void SetUp() override {
        EmitterTest::SetUp();
        releaseDefinitionCache();
    }
    void TearDown() override {
        made_.clear();
        nodes_.clear();
        deleteDeferredObjects();
        releaseDefinitionCache();
        EmitterTest::TearDown();
    }
    // A node that lives for the whole test: the cache knows nodes by
    // address, so no later node may take its place.
    Data& node(Keys keys) {
        nodes_.emplace_back();
        setKeys(nodes_.back(), keys);
        return nodes_.back();
    }
    RecordingEmitter* fresh(int32_t seedOffset = 0) {
        made_.push_back(std::make_unique<RecordingEmitter>());
        made_.back()->seedOffset = seedOffset;
        return made_.back().get();
    }
    RecordingEmitter* configured(const Data& node, int32_t seedOffset = 0) {
        RecordingEmitter* e = fresh(seedOffset);
        e->applyAttributes(node);
        return e;
    }
    void destroy(ParticleEmitter* e) {
        for (auto& m : made_) {
            if (m.get() == e) m.reset();
        }
        deleteDeferredObjects();
    }
    // The type's keyframes of a track as the emitter sees them.
    static const std::deque<Keyframe>& track(ParticleEmitter* e, int32_t type, int32_t id) {
        static const std::deque<Keyframe> kNone;
        const TypeRecord* record = e->typeRecord(type);
        return record ? record->tracks[size_t(id)] : kNone;
    }

private:
    std::vector<std::unique_ptr<RecordingEmitter>> made_;
    std::deque<Data> nodes_;
};

}  // namespace keld::testing
