#include "engine/particles/EffectDefinition.h"

#include <map>
#include <string_view>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/Animation.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/Strings.h"
#include "engine/core/string/TextParse.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/Layer.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticleTerms.h"
#include "engine/scene/Light.h"

namespace keld {

namespace {

// Value kinds of the animated-value reader.
constexpr int32_t kValueX = 0;
constexpr int32_t kValueY = 1;
constexpr int32_t kValueObjectType = 8;

// Map nodes never move: a record's address holds while more are added.
using DefinitionCache = std::map<const Data*, EffectDefinition>;

DefinitionCache& definitionCache() {
    static DefinitionCache cache;
    return cache;
}

std::string textOf(const Data& node, std::string_view key) {
    const std::string* text = node.findText(key);
    return text ? *text : std::string();
}

void readObjects(EffectDefinition& d, const Data& node) {
    // find, not child: the data tree is shared and must not grow.
    const Data* objects = node.find("objects");
    const int count = objects ? objects->count() : 0;
    d.objects.assign(size_t(count), EffectObjectEntry{});
    for (int j = 0; j < count; ++j) {
        const Data& object = objects->element(j);
        EffectObjectEntry& entry = d.objects[size_t(j)];
        const std::string* type = object.findText("type");
        if (!type) continue;
        if (*type == "particleemitter") {
            entry.isEmitter = true;
            const Data* hide = object.find("hide_emit");
            if (hide && hide->intValue() > 0) {
                entry.hideEmit = true;
                continue;
            }
            const Data* lod = object.find("hideAtLODLevel");
            if (lod && !lod->text().empty() && lod->intValue() >= 0) entry.hideAtLODLevel = lod->intValue();
            entry.node = &object;
        } else if (*type == "light") {
            entry.isLight = true;
            const Data* layer = object.find("layer");
            entry.layer = layer ? layer->intValue() : 0;
            entry.node = &object;
        }
    }
}

// Three integers; a missing one is -1.
void readColor(float (&color)[3], std::string_view text) {
    std::string packed;
    packed.reserve(text.size());
    for (char c : text) {
        if (c != ' ') packed += c;
    }
    const std::vector<std::string> pieces = splitString(packed, ",");
    for (size_t i = 0; i < 3; ++i) color[i] = i < pieces.size() ? float(toInt(pieces[i])) : -1.0f;
}

// The node's own keys. A reference leaves its file current, so that the
// definition it names resolves its own names in that file; the caller
// restores the file.
void readKeys(EffectDefinition& d, const Data& node) {
    const std::string* type = node.findText("type");
    d.isReference = type && *type == "effect";
    if (!d.isReference) {
        readObjects(d, node);
        return;
    }
    if (const std::string* text = node.findText("otype")) {
        d.hasOtype = true;
        d.otype = *text;
    }
    if (const Data* n = node.find("size")) {
        d.hasSize = true;
        d.size = n->floatValue();
    }
    std::string file = textOf(node, "file");
    if (!file.empty() && file.find(".keld") == std::string::npos) file += ".keld";
    const std::string scene = textOf(node, "scene");
    if (!file.empty()) loadDataFile(file);
    if (const Data* found = findDataFileScene(scene)) {
        d.sceneFound = true;
        d.scene = scene;
        d.file = file;
        d.referenced = found;
    }
    if (const std::string* text = node.findText("hidden")) d.hidden = splitString(*text, ",");
    if (const Data* n = node.find("a")) {
        d.hasAlpha = true;
        d.alpha = n->floatValue();
    }
    d.x = textOf(node, "x");
    d.y = textOf(node, "y");
    if (const Data* n = node.find("sx")) {
        d.hasScaleX = d.hasScaleY = true;
        d.scaleX = d.scaleY = n->floatValue();
    }
    if (const Data* n = node.find("sy")) {
        d.hasScaleY = true;
        d.scaleY = n->floatValue();
    }
    if (const Data* n = node.find("r")) {
        d.hasRotation = true;
        d.rotation = n->floatValue();
    }
    if (const std::string* text = node.findText("color")) {
        d.hasColor = true;
        readColor(d.color, *text);
    }
    if (const Data* n = node.find("ori")) {
        d.hasOri = true;
        d.ori = n->intValue();
        if (const std::string* text = node.findText("ref")) {
            d.hasRef = true;
            d.ref = *text;
        }
    }
    if (const Data* n = node.find("delay")) d.delay = n->floatValue();
}

// The nodes applied so far on one reference chain.
struct ReferenceChain {
    const Data* nodes[kMaxEffectReferenceDepth + 1] = {};
    int count = 0;
    bool contains(const Data* node) const {
        for (int i = 0; i < count; ++i) {
            if (nodes[i] == node) return true;
        }
        return false;
    }
};

void applyDefinition(Effect& e, const EffectDefinition& d, ReferenceChain& chain);

void applyReference(Effect& e, const EffectDefinition& d, ReferenceChain& chain) {
    if (d.hasOtype) {
        // The reader takes the int32's address in its float slot (kind 8).
        const float value = readAnimatedValue(kValueObjectType, d.otype, &e, reinterpret_cast<float*>(&e.objectType));
        e.objectType = objectTypeFromValue(value);
    }
    if (d.hasSize) e.size = d.size;
    e.definitionScene = d.scene;
    e.definitionFile = d.file;
    if (d.sceneFound) {
        if (chain.count > kMaxEffectReferenceDepth || chain.contains(d.referenced)) {
            KELD_LOG_ERROR("effect scene %s: reference chain loops or is deeper than %d; stopped there",
                           d.scene.c_str(), kMaxEffectReferenceDepth);
        } else {
            chain.nodes[chain.count++] = d.referenced;
            applyDefinition(e, getEffectDefinition(*d.referenced), chain);
        }
    }
    for (const std::string& name : d.hidden) e.hideChild(name, true);
    if (d.hasAlpha) {
        e.alpha = d.alpha;
        e.invalidateAnimated(AnimatedProperty::Alpha);
    }
    if (!d.x.empty() || !d.y.empty()) {
        float px = e.x, py = e.y;
        if (!d.x.empty()) px = readAnimatedValue(kValueX, d.x, &e, &e.x);
        if (!d.y.empty()) py = readAnimatedValue(kValueY, d.y, &e, &e.y);
        e.setPosition(px, py, e.z);
    }
    if (d.hasScaleX || d.hasScaleY) {
        e.setScale(d.hasScaleX ? d.scaleX : e.scaleX, d.hasScaleY ? d.scaleY : e.scaleY, e.scaleZ);
    }
    if (d.hasRotation) e.setRotationZ(d.rotation);
    if (d.hasColor && d.color[0] >= 0.0f && d.color[1] >= 0.0f && d.color[2] >= 0.0f) {
        const auto byte = [](float v) { return uint32_t(truncateToInt32(v)) & 0xFFu; };
        const uint32_t packed = byte(d.color[0]) << 16 | byte(d.color[1]) << 8 | byte(d.color[2]);
        e.setChildrenColorPacked("", packed, -1, 0.9f);
    }
    if (d.hasOri && e.parent) {
        DisplayObject* anchor = e.parent;
        if (d.hasRef && d.ref != e.getName()) {
            if (DisplayObject* sibling = e.parent->getChildByName(d.ref)) anchor = sibling;
        }
        e.alignTo(anchor, d.ori, false, e.x, e.y);
    }
    e.play(d.delay);
}

void addEmitter(Effect& e, const Data& node) {
    auto* emitter = new ParticleEmitter(&e);
    emitter->setLODLevel(e.lodLevel);
    emitter->setTimeGroup(e.timeGroup);
    // Every instance of a definition draws its own random values.
    emitter->seedOffset = e.getId();
    emitter->applyAttributes(node);
    emitter->size *= e.size;
    emitter->emissionEnabled = e.emissionEnabled;
    DisplayObject* before = nullptr;
    for (const auto& child : e.childEffects) {
        const auto* other = dynamic_cast<ParticleEmitter*>(child.get());
        if (!other) continue;
        if (other->sortOffset > emitter->sortOffset ||
            (other->sortOffset == emitter->sortOffset && other->sortDepth < emitter->sortDepth)) {
            before = child.get();
            break;
        }
    }
    const int32_t at = before ? e.getChildIndex(before) : -1;
    if (at >= 0) e.addChildAt(emitter, at);
    else e.addChild(emitter);
    e.childEffects.emplace_back(emitter);
    e.markRunningDirty();
}

void addLight(Effect& e, const Data& node, int32_t layerCode) {
    if (Light* light = makeDefinitionLight(node, layerCode, e.size))
        e.addOwnedLight(light, light->position[0], light->position[1], light->position[2]);
}

void applyObjects(Effect& e, const EffectDefinition& d) {
    e.registerRunning();
    e.autoFinish = true;
    for (const EffectObjectEntry& entry : d.objects) {
        if (!entry.node) continue;
        if (entry.isEmitter) {
            if (!Effect::effectEmittersEnabled) continue;
            if (entry.hideAtLODLevel >= 0 && e.lodLevel >= entry.hideAtLODLevel) continue;
            addEmitter(e, *entry.node);
        } else if (entry.isLight) {
            if (Effect::effectLightsEnabled) addLight(e, *entry.node, entry.layer);
        }
    }
}

void applyDefinition(Effect& e, const EffectDefinition& d, ReferenceChain& chain) {
    if (d.isReference) applyReference(e, d, chain);
    else applyObjects(e, d);
}

}  // namespace

const EffectDefinition& getEffectDefinition(const Data& node) {
    DefinitionCache& cache = definitionCache();
    if (auto it = cache.find(&node); it != cache.end()) return it->second;
    ScopedDataFile keep;
    // A chain is read in a loop, each record entering the cache before the
    // definition it names is looked at: a cycle ends at the record it meets,
    // and a long chain costs no stack.
    EffectDefinition& first = cache[&node];
    EffectDefinition* record = &first;
    const Data* next = &node;
    while (true) {
        readKeys(*record, *next);
        if (!record->sceneFound) break;
        next = record->referenced;
        auto [it, made] = cache.try_emplace(next);
        if (!made) break;
        record = &it->second;
    }
    return first;
}

void parseEffectDefinition(EffectDefinition& record, const Data& node) {
    ScopedDataFile keep;
    readKeys(record, node);
    if (record.sceneFound) getEffectDefinition(*record.referenced);
}

Light* makeDefinitionLight(const Data& node, int32_t layerCode, float size) {
    KeldApplication* app = KeldApplication::current();
    if (layerCode == 0 || !app) return nullptr;
    LayerSlot* slot = layerCode == 1 ? app->topLayer() : layerCode == 2 ? app->sceneLayer2D() : app->sceneLayer3D();
    auto* layer = dynamic_cast<Layer*>(slot);
    if (!layer) return nullptr;
    auto* light = new Light(Light::Directional);
    light->applyAttributes(node);
    light->scaleRange(size);
    layer->addLight(light);
    return light;
}

size_t effectDefinitionCacheSize() { return definitionCache().size(); }

void clearEffectDefinitionCache() { definitionCache().clear(); }

void Effect::applyAttributes(const Data& node) {
    ReferenceChain chain;
    chain.nodes[chain.count++] = &node;
    applyDefinition(*this, getEffectDefinition(node), chain);
}

}  // namespace keld
