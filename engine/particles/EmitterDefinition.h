#pragma once
// What an emitter definition node says, read once: the emitter-level
// settings, and the record that every later emitter of the same node is
// configured from without reading the node again (definitionCache).
//
// Records are shared and counted: the cache holds one reference, and every
// emitter configured from a record holds another, because its keyframes stay
// the record's (sharedTypes, activeTypes) until it changes a type. Emptying
// the cache on RELEASE_RESOURCES therefore never frees a record that a live
// emitter still reads; the record goes with its last holder.
//
// The cache is keyed by the node's address. Data files are parsed once and
// their nodes never move (DataFile.h); a future unloading of data files must
// empty this cache first.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/particles/ParticleEmitter.h"

namespace keld {

class Data;

// A setting with the flag that tells whether its key was present.
template <typename T>
struct DefinitionSetting {
    bool present = false;
    T value{};

    void set(T v) {
        present = true;
        value = std::move(v);
    }
    bool operator==(const DefinitionSetting&) const = default;
};

// The emitter-level keys of a definition node, in the order they apply.
struct EmitterSettings {
    DefinitionSetting<uint32_t> hiddenTypes;
    DefinitionSetting<bool> ignoreLighting;
    DefinitionSetting<bool> renderOnTop;
    DefinitionSetting<float> lifeTime;
    DefinitionSetting<float> delay;
    DefinitionSetting<int32_t> version;
    DefinitionSetting<bool> loop;
    DefinitionSetting<std::string> name;
    DefinitionSetting<int32_t> trail;
    DefinitionSetting<int32_t> hideAtLODLevel;
    DefinitionSetting<float> alphaDistanceOverride;
    DefinitionSetting<float> x, y, z;
    DefinitionSetting<float> rotationX, rotationY, rotationZ;
    DefinitionSetting<float> size;
    DefinitionSetting<float> speed;  // only above 0
    DefinitionSetting<std::string> sound;
    DefinitionSetting<bool> clearInvisibleParticles;
    DefinitionSetting<int32_t> clearParticlesOnLoop;
    DefinitionSetting<std::string> blendType;
    // The model and shape forms of ".texture" (never with the texture group).
    DefinitionSetting<std::string> shapeText;
    DefinitionSetting<float> defaultParticleSize;
    // The texture form of ".texture".
    DefinitionSetting<std::string> texture;
    DefinitionSetting<float> frameWidth, frameHeight;
    DefinitionSetting<int32_t> frameCount;
    DefinitionSetting<float> rows, columns;

    bool operator==(const EmitterSettings&) const = default;
};

// Reads the emitter-level keys with their presence rules.
EmitterSettings readEmitterSettings(const Data& node);

struct EmitterDefinition {
    EmitterSettings settings;
    std::vector<int32_t> trackOrder;
    int16_t keyframeCounts[kEmitterTypeCount] = {};
    int32_t sortOrders[kEmitterTypeCount] = {};
    std::map<std::string, float> variables;
    // Completed types; a seeded keyframe holds its seed relative to the
    // recording emitter's seedOffset.
    std::vector<TypeRecord> types;
    // Creation sounds point into `types`.
    std::vector<ParticleEmitter::ActiveType> activeTypes;
};

// The record of a node, or none.
std::shared_ptr<EmitterDefinition> findDefinition(const Data* node);
void storeDefinition(const Data* node, std::shared_ptr<EmitterDefinition> record);
size_t definitionCacheSize();
// Drops the cache's references (the RELEASE_RESOURCES listener).
void releaseDefinitionCache();

// Names in keyframe keys, compared whole and case-sensitively.
int32_t parseEasingName(std::string_view text);
// "Circle" is 201 up to data file version 2 and 200 from 3 on.
int32_t parseShapeName(std::string_view text, int32_t dataFileVersion);
int32_t parseBillboardName(std::string_view text);

inline constexpr int32_t kShapeNone = 200;
inline constexpr int32_t kShapeCircle2D = 201;
inline constexpr int32_t kShapeSphere = 202;
inline constexpr int32_t kShapeSquare = 203;
inline constexpr int32_t kShapeCube = 204;

}  // namespace keld
