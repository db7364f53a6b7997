#include "engine/particles/EmitterDefinition.h"

#include <cmath>

#include "engine/core/object/GlobalEvents.h"
#include "engine/data/Data.h"

namespace keld {

namespace {

using Cache = std::map<const Data*, std::shared_ptr<EmitterDefinition>>;

Cache& emitterDefinitionCache() {
    static Cache* cache = new Cache();
    return *cache;
}

void onReleaseResources(Event*) { releaseDefinitionCache(); }

void addEmitterDefinitionListeners() {
    GlobalEvents::addEventListener(GlobalEvents::RELEASE_RESOURCES, FunctionFunctor<Event*>(&onReleaseResources));
}

void removeEmitterDefinitionListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::RELEASE_RESOURCES, FunctionFunctor<Event*>(&onReleaseResources));
}

INITIALIZER(addEmitterDefinitionListeners, removeEmitterDefinitionListeners);

// Number and integer keys count only with a non-empty text.
const Data* numeric(const Data& node, std::string_view key) {
    const Data* child = node.find(key);
    return child && !child->text().empty() ? child : nullptr;
}

void readFloat(const Data& node, std::string_view key, DefinitionSetting<float>& out) {
    if (const Data* c = numeric(node, key)) out.set(c->floatValue());
}

void readInt(const Data& node, std::string_view key, DefinitionSetting<int32_t>& out) {
    if (const Data* c = numeric(node, key)) out.set(c->intValue());
}

void readFlag(const Data& node, std::string_view key, DefinitionSetting<bool>& out) {
    if (const Data* c = numeric(node, key)) out.set(c->intValue() != 0);
}

void readText(const Data& node, std::string_view key, DefinitionSetting<std::string>& out) {
    if (const std::string* text = node.findText(key)) out.set(*text);
}

uint32_t hiddenTypeBits(std::string_view text) {
    uint32_t bits = 0;
    for (size_t from = 0;;) {
        const size_t comma = text.find(',', from);
        Data piece;
        piece.setText(text.substr(from, comma == std::string_view::npos ? text.npos : comma - from));
        // A negative piece names no type: its shift would be undefined.
        if (const int n = piece.intValue(); n >= 0) bits |= 1u << (n % 32);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return bits;
}

}  // namespace

EmitterSettings readEmitterSettings(const Data& node) {
    EmitterSettings s;
    if (const Data* c = numeric(node, "hidden_particle_types")) s.hiddenTypes.set(hiddenTypeBits(c->text()));
    readFlag(node, "ignoreLighting", s.ignoreLighting);
    readFlag(node, "renderOnTop", s.renderOnTop);
    readFloat(node, "lifeTime", s.lifeTime);
    readFloat(node, "delay", s.delay);
    readInt(node, "version", s.version);
    readFlag(node, "loop", s.loop);
    readText(node, "name", s.name);
    readInt(node, "trail", s.trail);
    readInt(node, "hideAtLODLevel", s.hideAtLODLevel);
    readFloat(node, "alphaDistanceOverride", s.alphaDistanceOverride);
    readFloat(node, "x", s.x);
    readFloat(node, "y", s.y);
    readFloat(node, "z", s.z);
    readFloat(node, "rotationX", s.rotationX);
    readFloat(node, "rotationY", s.rotationY);
    readFloat(node, "rotationZ", s.rotationZ);
    readFloat(node, "size", s.size);
    if (const Data* c = numeric(node, "speed"); c && c->floatValue() > 0.0f) s.speed.set(c->floatValue());
    readText(node, "sound", s.sound);
    readFlag(node, "clearInvisibleParticles", s.clearInvisibleParticles);
    readInt(node, "clearParticlesOnLoop", s.clearParticlesOnLoop);
    readText(node, ".blend_type", s.blendType);

    const std::string* texture = node.findText(".texture");
    if (!texture) return s;
    if (texture->find(".rkm2") != std::string::npos || texture->find(',') != std::string::npos) {
        s.shapeText.set(*texture);
        s.defaultParticleSize.set(0.0f);
        return s;
    }
    s.texture.set(*texture);
    DefinitionSetting<float> width, height, rows, columns;
    readFloat(node, ".texture_frame_width", width);
    readFloat(node, ".texture_frame_height", height);
    readFloat(node, ".texture_num_rows", rows);
    readFloat(node, ".texture_num_cols", columns);
    s.frameWidth.set(width.present ? width.value : 0.0f);
    s.frameHeight.set(height.present ? height.value : 0.0f);
    s.rows.set(rows.present ? rows.value : 1.0f);
    s.columns.set(columns.present ? columns.value : 1.0f);
    DefinitionSetting<int32_t> frames;
    readInt(node, ".texture_num_frames", frames);
    s.frameCount.set(frames.present ? frames.value : truncateToInt32(double(s.rows.value) * double(s.columns.value)));
    return s;
}

std::shared_ptr<EmitterDefinition> findDefinition(const Data* node) {
    const Cache& cache = emitterDefinitionCache();
    auto it = cache.find(node);
    return it == cache.end() ? nullptr : it->second;
}

void storeDefinition(const Data* node, std::shared_ptr<EmitterDefinition> record) {
    emitterDefinitionCache()[node] = std::move(record);
}

size_t definitionCacheSize() { return emitterDefinitionCache().size(); }

void releaseDefinitionCache() { emitterDefinitionCache().clear(); }

int32_t parseEasingName(std::string_view text) {
    struct Name {
        std::string_view text;
        int32_t id;
    };
    static constexpr Name kNames[] = {
        {"None", 0},
        {"Regular.easeIn", 1}, {"Regular.easeOut", 2}, {"Regular.easeInOut", 3},
        {"Strong.easeIn", 4},  {"Strong.easeOut", 5},  {"Strong.easeInOut", 6},
        {"Bounce.easeIn", 16}, {"Bounce.easeOut", 17}, {"Bounce.easeInOut", 18},
        {"Back.easeIn", 19},   {"Back.easeOut", 20},   {"Back.easeInOut", 21},
    };
    for (const Name& name : kNames) {
        if (name.text == text) return name.id;
    }
    return 0;
}

int32_t parseShapeName(std::string_view text, int32_t dataFileVersion) {
    if (text == "Circle") return dataFileVersion <= 2 ? kShapeCircle2D : kShapeNone;
    if (text == "Circle2D") return kShapeCircle2D;
    if (text == "Sphere") return kShapeSphere;
    if (text == "Square") return kShapeSquare;
    if (text == "Cube") return kShapeCube;
    return kShapeNone;
}

int32_t parseBillboardName(std::string_view text) {
    if (text == "Cylindrical") return 1;
    if (text == "Flat") return 2;
    return 0;
}

}  // namespace keld
