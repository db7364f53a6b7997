#pragma once
// Effect definitions: a data node that is either a reference to another
// definition with overrides (type "effect") or a list of objects, the child
// emitters and lights of the effect. Each node is read once into a record,
// kept for the whole process in a cache keyed by the node's address (data
// files are parsed once and never move). Effect::applyAttributes turns a
// node into a running effect through its record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace keld {

class Data;
class Light;

// References an effect follows from the node it is given; a longer chain,
// or one that comes back to a node, stops with an error.
inline constexpr int kMaxEffectReferenceDepth = 16;

// One entry of an object list.
struct EffectObjectEntry {
    uint8_t spare = 0;
    bool isEmitter = false;
    bool isLight = false;
    bool hideEmit = false;
    // The emitter is made only below this detail level; -1 = no limit.
    int32_t hideAtLODLevel = -1;
    const Data* node = nullptr;
    // 0 none, 1 top, 2 the 2D scene layer, other the 3D scene layer.
    int32_t layer = 0;
};

struct EffectDefinition {
    bool hasOtype = false;
    bool hasSize = false;
    bool hasAlpha = false;
    bool hasScaleX = false;
    bool hasScaleY = false;
    bool hasRotation = false;
    bool hasColor = false;
    bool isReference = false;
    std::string otype;
    float size = 1.0f;
    bool sceneFound = false;
    std::string file;
    std::string scene;
    const Data* referenced = nullptr;
    std::vector<std::string> hidden;
    float alpha = 1.0f;
    std::string x, y;
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotation = 0.0f;
    float color[3] = {-1.0f, -1.0f, -1.0f};
    bool hasOri = false;
    int32_t ori = 0;
    bool hasRef = false;
    std::string ref;
    float delay = 0.0f;
    std::vector<EffectObjectEntry> objects;
};

// The cached record of the node, read (with every definition it references,
// each into its own record) when missing.
const EffectDefinition& getEffectDefinition(const Data& node);
// Fills a new record from the node; the definitions it references are read
// into the cache.
void parseEffectDefinition(EffectDefinition& record, const Data& node);

// A light of a definition: made from its node with the range scaled by
// `size` and added to the layer its code names (0 none, 1 the top layer, 2 the
// 2D scene layer, any other the 3D scene layer); null when there is no such
// layer.
Light* makeDefinitionLight(const Data& node, int32_t layerCode, float size);

size_t effectDefinitionCacheSize();
// Forgets every record, for data files that are forgotten (tests).
void clearEffectDefinitionCache();

}  // namespace keld
