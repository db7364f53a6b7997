// The JSON form of a model: materials with texture maps, and static meshes
// from face and channel arrays or generated planes. The document is outside
// input: every entry is type-checked, short channels read as zeros, and an
// object whose faces name missing vertices keeps no geometry.
#include "engine/resources/model/Rkm2Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/os/Log.h"
#include "engine/data/Data2.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Material.h"
#include "engine/resources/model/Rkm2Model.h"

namespace keld {

namespace {

constexpr uint8_t kTypeInt8 = 0;
constexpr uint8_t kTypeInt16 = 2;
constexpr uint8_t kTypeFloat = 6;
// Text form of numbers used as names.
constexpr int kNamePrecision = 6;

// Leading text after blanks and a '+' sign, which the number readers do not take.
std::string_view numberText(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    if (i < s.size() && s[i] == '+') ++i;
    return s.substr(i);
}

bool isArray(const Data2* v) { return v && v->type() == Data2::Type::Array; }
bool isObject(const Data2* v) { return v && v->type() == Data2::Type::Object; }

int mapSlotOfType(const std::string& type) {
    if (type == "diffuse") return KeldModelMaterial::kDiffuseMap;
    if (type == "normal") return KeldModelMaterial::kNormalMap;
    if (type == "specular") return KeldModelMaterial::kSpecularMap;
    if (type == "reflection") return KeldModelMaterial::kReflectionMap;
    if (type == "gloss") return KeldModelMaterial::kGlossinessMap;
    return -1;
}

struct ChannelKind {
    const char* name;
    int slot;
    uint8_t type;
    bool direction;
};

constexpr ChannelKind kChannels[] = {
    {"position", KeldModel::kSlotPosition, kTypeInt16, false},
    {"normal", KeldModel::kSlotNormal, kTypeInt8, true},
    {"tangent", KeldModel::kSlotTangent, kTypeInt8, true},
    {"binormal", KeldModel::kSlotBinormal, kTypeInt8, true},
    {"uv0", KeldModel::kSlotUv, kTypeFloat, false},
};

const ChannelKind* channelKind(const std::string& name) {
    for (const ChannelKind& kind : kChannels) {
        if (name == kind.name) return &kind;
    }
    return nullptr;
}

// One stored frame, keyed to it by every key, listed in the mesh's geometry.
void finishAttribute(Rkm2Collection& collection, KeldModel& mesh, VertexAttributeArray& a) {
    a.keyBlocks.assign(size_t(std::max(collection.keyCount(), 0)), 0);
    mesh.geometry->addAttributeArray(&a);
}

VertexAttributeArray& startAttribute(Rkm2Collection& collection, KeldModel& mesh, int slot, uint8_t type,
                                     bool normalized) {
    VertexAttributeArray& a = mesh.attributes[size_t(slot)];
    const uint8_t components = type == kTypeFloat ? 2 : 3;
    a.init(uint8_t(slot), type, components, mesh.vertexCount, normalized);
    a.setFrames(1, &collection.timeline);
    a.allocate(mesh.vertexCount);
    if (a.data) std::memset(a.data, 0, a.blockBytes());
    return a;
}

void clearGeometry(KeldModel& mesh) {
    for (VertexAttributeArray& a : mesh.attributes) {
        if (a.semantic != VertexAttributeArray::kNoSemantic) mesh.geometry->removeAttributeArray(&a);
        a.clear();
        a.semantic = VertexAttributeArray::kNoSemantic;
    }
    if (mesh.indexBuffer) mesh.indexBuffer->freeData();
    mesh.drawRange->initTriangles(mesh.indexBuffer, 0, 0);
    mesh.vertexCount = 0;
}

}  // namespace

float jsonNumber(const Data2& value) {
    switch (value.type()) {
        case Data2::Type::Int:
            return float(value.intValue());
        case Data2::Type::Double:
            return float(value.doubleValue());
        case Data2::Type::String: {
            const std::string_view text = numberText(value.stringValue());
            double parsed = 0.0;
            const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
            return result.ec == std::errc() ? float(parsed) : 0.0f;
        }
        default:
            return 0.0f;
    }
}

uint16_t jsonIndex(const Data2& value) {
    switch (value.type()) {
        case Data2::Type::Int:
            return uint16_t(uint64_t(value.intValue()));
        case Data2::Type::Double: {
            const double d = value.doubleValue();
            // Past the 64-bit range a truncation means nothing.
            if (!(std::fabs(d) < 9.2e18)) return 0;
            return uint16_t(uint64_t(int64_t(d)));
        }
        case Data2::Type::String: {
            std::string_view text = numberText(value.stringValue());
            int64_t parsed = 0;
            const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
            return result.ec == std::errc() ? uint16_t(uint64_t(parsed)) : 0;
        }
        default:
            return 0;
    }
}

int8_t directionByte(double v) {
    const double b = std::trunc((v * 255.0 - 1.0) / 2.0);
    if (!(std::fabs(b) < 1e9)) return 0;
    return int8_t(uint8_t(uint32_t(int32_t(b))));
}

int16_t quantisePosition(float v, float scale, float offset) {
    const double q = std::trunc(double(v * scale + offset));
    if (!(std::fabs(q) < 9.2e18)) return 0;
    return int16_t(uint16_t(uint64_t(int64_t(q))));
}

std::array<float, 16> readShapeTransform(const Data2& shape) {
    std::array<float, 16> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Data2* transform = shape.find("transform");
    if (isArray(transform)) {
        const auto& values = transform->elements();
        for (size_t i = 0; i < values.size() && i < 16; ++i) m[i] = jsonNumber(values[i]);
    }
    const Data2* operations = shape.find("transforms");
    if (!isArray(operations)) return m;
    const auto& list = operations->elements();
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        const std::string& op = list[i].stringValue();
        const float value = jsonNumber(list[i + 1]);
        if (op.size() != 2) continue;
        if (op[0] == 't' && op[1] >= 'x' && op[1] <= 'z') {
            m[size_t(12 + (op[1] - 'x'))] += value;
            continue;
        }
        if (op[0] != 'r' || op[1] < 'x' || op[1] > 'z') continue;
        const float a = value * 0.01745329f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        for (size_t col = 0; col < 4; ++col) {
            float& x = m[col * 4];
            float& y = m[col * 4 + 1];
            float& z = m[col * 4 + 2];
            const float x0 = x, y0 = y, z0 = z;
            if (op[1] == 'x') {
                y = y0 * c + z0 * s;
                z = -y0 * s + z0 * c;
            } else if (op[1] == 'y') {
                x = x0 * c - z0 * s;
                z = x0 * s + z0 * c;
            } else {
                x = x0 * c + y0 * s;
                y = -x0 * s + y0 * c;
            }
        }
    }
    return m;
}

// --- Reading --------------------------------------------------------------------

void Rkm2Collection::loadJson() {
    Data2 document;
    document.loadFile(name, 0);
    loadJson(document);
}

void Rkm2Collection::loadJson(const Data2& document) {
    positionScale = 1.0f;
    if (const Data2* scale = document.find("scale")) positionScale = jsonNumber(*scale);
    positionScaleInverse = float(1.0 / double(positionScale));
    positionOffset = 0.0f;
    if (const Data2* offset = document.find("offset")) positionOffset = jsonNumber(*offset);
    dummyScale = 1.0f;
    setTimeline(1, 1);

    if (const Data2* list = document.find("materials"); isArray(list)) {
        for (const Data2& entry : list->elements()) {
            const std::string* materialName = entry.findString("name");
            if (!materialName) continue;
            auto* m = new Rkm2Material(this, int32_t(materials.size()));
            materials.push_back(m);
            m->name = *materialName;
            m->ambient = {150.0f, 150.0f, 150.0f};
            m->diffuse = {150.0f, 150.0f, 150.0f};
            m->specular = {150.0f, 150.0f, 150.0f};
            m->glossiness = 0.2f;
            m->specularIntensity = 0.2f;
            m->emission = 0.0f;
            m->alphaOverride = true;
            m->hasAlphaFlag = false;
            const Data2* maps = entry.find("maps");
            if (!isArray(maps)) continue;
            for (const Data2& mapEntry : maps->elements()) {
                const std::string* type = mapEntry.findString("type");
                const int slot = type ? mapSlotOfType(*type) : -1;
                if (slot < 0) continue;
                KeldModelMaterialMap* map = m->createMap(slot, true);
                if (!map) continue;  // the first map of a type stays
                const Data2* texture = mapEntry.find("texture");
                map->setTexture(texture ? texture->toString(kNamePrecision) : std::string());
                map->setChannel(0);
                if (slot == KeldModelMaterial::kNormalMap) map->method = 0;
            }
        }
    }

    if (const Data2* list = document.find("objects"); isArray(list)) {
        for (const Data2& entry : list->elements()) {
            if (!isObject(&entry)) continue;
            auto* mesh = new Rkm2Model(this, int32_t(meshes.size()));
            meshes.push_back(mesh);
            if (const Data2* meshName = entry.find("name")) mesh->name = meshName->toString(kNamePrecision);
            const Data2* materialName = entry.find("material");
            mesh->material = findMaterial(materialName ? materialName->toString(kNamePrecision) : std::string());
            if (const Data2* shape = entry.find("shape")) {
                const std::string* type = shape->findString("type");
                if (type && *type == "plane") buildPlane(*shape, *mesh);
            } else {
                loadJsonObject(entry, *mesh);
            }
        }
    }

    // One bounds record per mesh, in model units.
    const size_t keys = size_t(std::max(keyCount(), 0));
    keyBoundsRows.assign(keys * meshes.size(), 0);
    boundsRecords.assign(10 * meshes.size(), 0.0f);
    for (size_t i = 0; i < meshes.size(); ++i) {
        KeldModel& mesh = *meshes[i];
        float* record = boundsRecords.data() + i * 10;
        const VertexAttributeArray& positions = mesh.attributes[KeldModel::kSlotPosition];
        const int32_t n = positions.data ? std::min(mesh.vertexCount, positions.count) : 0;
        if (n > 0) {
            float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::max()};
            float hi[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                           std::numeric_limits<float>::lowest()};
            const bool isFloat = positions.componentType() == kTypeFloat;
            for (int32_t v = 0; v < n; ++v) {
                for (int k = 0; k < 3; ++k) {
                    const size_t at = size_t(v) * 3 + size_t(k);
                    const float c = isFloat ? reinterpret_cast<const float*>(positions.data)[at]
                                            : float(reinterpret_cast<const int16_t*>(positions.data)[at]);
                    lo[k] = std::min(lo[k], c);
                    hi[k] = std::max(hi[k], c);
                }
            }
            float dd = 0.0f;
            for (int k = 0; k < 3; ++k) {
                lo[k] = (lo[k] - positionOffset) * positionScaleInverse;
                hi[k] = (hi[k] - positionOffset) * positionScaleInverse;
                record[k] = (lo[k] + hi[k]) / 2.0f;
                record[4 + k] = lo[k];
                record[7 + k] = hi[k];
                const float d = lo[k] - record[k];
                dd += d * d;
            }
            record[3] = dd > 0.0001f ? std::sqrt(dd) : 0.01f;
        } else {
            // A point at the origin; such a mesh stays out of the key boxes.
            record[3] = 0.01f;
        }
        mesh.setKeyBounds(keyBoundsRows.data() + i * keys);
        mesh.setBoundSpheres(record);
        mesh.setBoundMins(record + 4);
        mesh.setBoundMaxs(record + 7);
        mesh.setBoundsCount(1);
    }
}

void Rkm2Collection::loadJsonObject(const Data2& entry, Rkm2Model& mesh) {
    const Data2* faces = entry.find("faces");
    const Data2* channels = entry.find("channels");
    const Data2::Array* channelList = isArray(channels) ? &channels->elements() : nullptr;

    // The vertex count comes from the first position channel.
    mesh.vertexCount = 0;
    if (channelList) {
        for (const Data2& channel : *channelList) {
            const std::string* channelName = channel.findString("name");
            const Data2* data = channel.find("data");
            if (channelName && *channelName == "position" && isArray(data)) {
                mesh.vertexCount = int32_t(std::min<size_t>(data->elements().size() / 3, INT32_MAX));
                break;
            }
        }
    }

    const size_t triangles = isArray(faces) ? faces->elements().size() / 3 : 0;
    if (triangles > 0) {
        const auto& values = faces->elements();
        uint16_t* indices = nullptr;
        if (mesh.indexBuffer && triangles * 6 <= UINT32_MAX) {
            indices = static_cast<uint16_t*>(mesh.indexBuffer->allocateData(uint32_t(triangles * 6), false));
        }
        if (!indices) {
            clearGeometry(mesh);
            return;
        }
        for (size_t i = 0; i < triangles * 3; ++i) {
            indices[i] = jsonIndex(values[i]);
            if (indices[i] >= mesh.vertexCount) {
                logMessage("Rkm2Collection: %s: object %s has face index %u past its %d vertices; no geometry",
                           name.c_str(), mesh.name.c_str(), unsigned(indices[i]), int(mesh.vertexCount));
                clearGeometry(mesh);
                return;
            }
        }
    }
    mesh.drawRange->initTriangles(mesh.indexBuffer, 0, uint32_t(triangles));
    if (!channelList || mesh.vertexCount == 0) return;

    const size_t vertices = size_t(mesh.vertexCount);
    for (const Data2& channel : *channelList) {
        const std::string* channelName = channel.findString("name");
        const Data2* data = channel.find("data");
        const ChannelKind* kind = channelName ? channelKind(*channelName) : nullptr;
        if (!kind || !isArray(data)) continue;
        // The first channel of a slot stays.
        if (mesh.attributes[size_t(kind->slot)].semantic != VertexAttributeArray::kNoSemantic) continue;
        VertexAttributeArray& a = startAttribute(*this, mesh, kind->slot, kind->type, false);
        if (!a.data) continue;
        const auto& values = data->elements();
        auto value = [&](size_t i) { return i < values.size() ? jsonNumber(values[i]) : 0.0f; };
        if (kind->type == kTypeInt16) {
            auto* out = reinterpret_cast<int16_t*>(a.data);
            for (size_t i = 0; i < vertices * 3; ++i) out[i] = quantisePosition(value(i), positionScale, positionOffset);
        } else if (kind->type == kTypeFloat) {
            auto* out = reinterpret_cast<float*>(a.data);
            for (size_t i = 0; i < vertices * 2; ++i) out[i] = value(i);
        } else if (values.size() <= 4) {
            const int8_t x = directionByte(value(0)), y = directionByte(value(1)), z = directionByte(value(2));
            auto* out = reinterpret_cast<int8_t*>(a.data);
            for (size_t v = 0; v < vertices; ++v) {
                out[v * 3] = x;
                out[v * 3 + 1] = y;
                out[v * 3 + 2] = z;
            }
        } else {
            auto* out = reinterpret_cast<int8_t*>(a.data);
            for (size_t i = 0; i < vertices * 3; ++i) out[i] = directionByte(value(i));
        }
        finishAttribute(*this, mesh, a);
    }
}

void Rkm2Collection::buildPlane(const Data2& shape, Rkm2Model& mesh) {
    auto number = [&](const char* key, float fallback) {
        const Data2* v = shape.find(key);
        return v ? jsonNumber(*v) : fallback;
    };
    const float w = number("width", 0.0f);
    const float h = number("height", 0.0f);
    const float tileX = number("tilex", 1.0f);
    const float tileY = number("tiley", 1.0f);
    const std::array<float, 16> m = readShapeTransform(shape);

    if (!mesh.indexBuffer) return;
    auto* indices = static_cast<uint16_t*>(mesh.indexBuffer->allocateData(12, false));
    if (!indices) return;
    const uint16_t order[6] = {0, 1, 2, 2, 3, 0};
    std::memcpy(indices, order, sizeof order);
    mesh.drawRange->initTriangles(mesh.indexBuffer, 0, 2);
    mesh.vertexCount = 4;

    VertexAttributeArray& positions = startAttribute(*this, mesh, KeldModel::kSlotPosition, kTypeInt16, false);
    if (positions.data) {
        const float corner[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        auto* out = reinterpret_cast<int16_t*>(positions.data);
        for (int v = 0; v < 4; ++v) {
            for (int k = 0; k < 3; ++k) {
                const float c = m[size_t(12 + k)] + corner[v][0] * m[size_t(k)] + corner[v][1] * m[size_t(4 + k)];
                out[v * 3 + k] = quantisePosition(c, positionScale, positionOffset);
            }
        }
        finishAttribute(*this, mesh, positions);
    }
    // Directions through the 3 x 3 part: normal (0, 0, -1), tangent (0, 1, 0), binormal (1, 0, 0).
    const struct {
        int slot;
        float x, y, z;
    } directions[3] = {{KeldModel::kSlotNormal, -m[8], -m[9], -m[10]},
                       {KeldModel::kSlotTangent, m[4], m[5], m[6]},
                       {KeldModel::kSlotBinormal, m[0], m[1], m[2]}};
    for (const auto& dir : directions) {
        VertexAttributeArray& a = startAttribute(*this, mesh, dir.slot, kTypeInt8, true);
        if (!a.data) continue;
        auto* out = reinterpret_cast<int8_t*>(a.data);
        for (int v = 0; v < 4; ++v) {
            out[v * 3] = directionByte(dir.x);
            out[v * 3 + 1] = directionByte(dir.y);
            out[v * 3 + 2] = directionByte(dir.z);
        }
        finishAttribute(*this, mesh, a);
    }
    VertexAttributeArray& uv = startAttribute(*this, mesh, KeldModel::kSlotUv, kTypeFloat, false);
    if (uv.data) {
        const float coords[8] = {0, 0, tileX, 0, tileX, tileY, 0, tileY};
        std::memcpy(uv.data, coords, sizeof coords);
        finishAttribute(*this, mesh, uv);
    }
}

}  // namespace keld
