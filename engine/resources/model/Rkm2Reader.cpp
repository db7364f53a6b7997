// The chunked model file read from memory. The file is outside input: every
// count is checked against the bytes that remain before anything is sized
// by it, and a chunk must hold exactly what its counts say.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/files/ReadStream.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/resources/model/BoneControllers.h"
#include "engine/resources/model/KeldModelMaterial.h"
#include "engine/resources/model/ModelSettings.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Cursor.h"
#include "engine/resources/model/Rkm2Model.h"

namespace keld {

namespace {

constexpr int32_t kMaxTimelineEntries = 65536;
constexpr int32_t kMaxComponents = 31;
constexpr int32_t kMaxStoredFrames = 65535;

using rkm2::Cursor;
using rkm2::VertexBlock;

bool usedMap(const KeldModelMaterial* material, int index) {
    if (!material) return false;
    const KeldModelMaterialMap* map = material->maps[size_t(index)];
    return map && map != KeldModelMaterialMap::sharedEmpty() && map->used;
}

struct ChunkedReader {
    Rkm2Collection& c;
    const ModelSettings& settings;
    size_t fileSize;
    bool haveData = false;
    // Per mesh, in the order "chnd" holds them.
    std::vector<std::vector<VertexBlock>> blocks;

    bool readData(Cursor& in);
    bool readAnim(Cursor& in);
    bool readBounds(Cursor& in);
    bool readDummies(Cursor& in, size_t size);
    bool readFaces(Cursor& in);
    bool readVertexData(Cursor& in);
    bool readBones(Cursor& in);
};

bool ChunkedReader::readData(Cursor& in) {
    if (haveData) return false;
    haveData = true;
    c.positionOffset = in.f32();
    c.positionScale = in.f32();
    in.i32();
    const int32_t meshCount = in.i32();
    const int32_t keyCount = in.i32();
    const int32_t frameCount = in.i32();
    if (!in.ok() || !in.count(meshCount, 25) || keyCount < 0 || frameCount < 0 || keyCount > kMaxTimelineEntries ||
        frameCount > kMaxTimelineEntries || size_t(keyCount + frameCount) * 2 > fileSize) {
        return false;
    }
    c.setTimeline(keyCount, frameCount);
    c.positionScaleInverse = float(1.0 / double(c.positionScale));
    c.dummyScale = 1.0f;
    for (int32_t i = 0; i < meshCount; ++i) c.meshes.push_back(new Rkm2Model(&c, int32_t(c.meshes.size())));
    // The descriptors below map texture channels through the materials and
    // light maps.
    if (c.loadMaterials) {
        c.readRenderObjects();
        c.readMaterialSets();
    }
    for (int32_t i = 0; i < meshCount; ++i) {
        KeldModel& mesh = *c.meshes[size_t(i)];
        mesh.name = in.str();
        const int32_t materialIndex = in.i32();
        const int32_t triangles = in.i32();
        const int32_t vertices = in.i32();
        const int32_t indexType = in.i32();
        in.i32();
        if (!in.ok() || triangles < 0 || vertices < 0 || (indexType != 1 && indexType != 3)) return false;
        const size_t indexBytes = size_t(triangles) * 3 * vertexComponentSize(uint8_t(indexType));
        if (indexBytes > fileSize || size_t(vertices) > fileSize) return false;
        if (c.loadMaterials && materialIndex >= 0 && size_t(materialIndex) < c.materials.size()) {
            mesh.material = c.materials[size_t(materialIndex)];
        }
        mesh.vertexCount = vertices;
        mesh.drawRange->initTriangles(mesh.indexBuffer, 0, uint32_t(triangles), uint16_t(indexType));
        blocks.emplace_back();
        if (!c.loadGeometry) {
            const int32_t attributeCount = in.i32();
            if (!in.count(attributeCount, 20)) return false;
            in.skip(size_t(attributeCount) * 20);
            continue;
        }
        if (!rkm2::readVertexBlocks(in, mesh, vertices, fileSize, blocks.back())) return false;
        for (const VertexBlock& block : blocks.back()) {
            if (block.slot < 0) continue;
            VertexAttributeArray& array = mesh.attributes[size_t(block.slot)];
            if (array.semantic != VertexAttributeArray::kNoSemantic) return false;
            array.init(uint8_t(block.slot), uint8_t(block.type), uint8_t(block.components), vertices,
                       block.normalized);
            array.setFrames(uint16_t(block.frames), &c.timeline);
        }
    }
    return true;
}

bool ChunkedReader::readAnim(Cursor& in) {
    const int32_t keys = c.keyCount();
    for (uint16_t& key : c.timeline.keyOfFrame) {
        key = in.u16();
        if (key >= keys) return false;
    }
    for (uint16_t& frame : c.timeline.frameOfKey) frame = in.u16();
    return in.ok();
}

bool ChunkedReader::readBounds(Cursor& in) {
    const size_t meshCount = c.meshes.size();
    const size_t keys = size_t(c.keyCount());
    std::vector<int32_t> counts(meshCount);
    size_t records = 0;
    for (int32_t& n : counts) {
        n = in.i32();
        if (!in.count(n, 40)) return false;
        records += size_t(n);
    }
    if (meshCount * keys * 2 > in.left() || records * 40 > in.left()) return false;
    c.keyBoundsRows.resize(meshCount * keys);
    in.take(c.keyBoundsRows.data(), c.keyBoundsRows.size() * 2);
    c.boundsRecords.resize(records * 10);
    in.take(c.boundsRecords.data(), records * 40);
    float* next = c.boundsRecords.data();
    for (size_t i = 0; i < meshCount; ++i) {
        KeldModel& mesh = *c.meshes[i];
        const int32_t n = counts[i];
        uint16_t* row = c.keyBoundsRows.data() + i * keys;
        // A mesh without records has no rows to check (nor to use).
        for (size_t k = 0; k < keys && n > 0; ++k) {
            if (row[k] >= n) return false;
        }
        mesh.setBoundsCount(n);
        mesh.setKeyBounds(keys && n ? row : nullptr);
        mesh.setBoundSpheres(n ? next : nullptr);
        mesh.setBoundMins(n ? next + size_t(n) * 4 : nullptr);
        mesh.setBoundMaxs(n ? next + size_t(n) * 7 : nullptr);
        next += size_t(n) * 10;
    }
    return in.ok();
}

bool ChunkedReader::readDummies(Cursor& in, size_t size) {
    const int32_t dummies = in.i32();
    const size_t keys = size_t(c.keyCount());
    if (!in.count(dummies, 1)) return false;
    const size_t keyBytes = size_t(dummies) * keys * 24;
    if (keyBytes > in.left()) return false;
    Cursor names(in.here(), in.left() - keyBytes);
    in.skip(in.left() - keyBytes);
    (void)size;
    for (int32_t d = 0; d < dummies; ++d) {
        const std::string dummy = names.str();
        if (!names.ok()) return false;
        size_t slot = size_t(std::find(c.dummyNames.begin(), c.dummyNames.end(), dummy) - c.dummyNames.begin());
        if (slot == c.dummyNames.size()) {
            c.dummyNames.push_back(dummy);
            c.dummyKeys.push_back(nullptr);
            c.dummyPositions.emplace_back();
            c.dummyKeyStore.emplace_back();
        }
        std::vector<float>& store = c.dummyKeyStore[slot];
        store.resize(keys * 6);
        in.take(store.data(), keys * 24);
        c.dummyKeys[slot] = store.data();
        auto& positions = c.dummyPositions[slot];
        positions.resize(keys);
        for (size_t k = 0; k < keys; ++k) positions[k] = {store[k * 6], store[k * 6 + 1], store[k * 6 + 2]};
    }
    return names.atEnd() && in.ok();
}

bool ChunkedReader::readFaces(Cursor& in) {
    for (KeldModel* mesh : c.meshes) {
        const uint32_t indexCount = mesh->drawRange->elementCount * 3;
        const uint8_t type = uint8_t(mesh->drawRange->indexFormat);
        const size_t bytes = size_t(indexCount) * vertexComponentSize(type);
        if (bytes > in.left()) return false;
        const uint8_t* source = in.here();
        for (uint32_t i = 0; i < indexCount; ++i) {
            uint32_t value = source[i];
            if (type == 3) std::memcpy(&value, source + i * 2, 2), value &= 0xFFFF;
            if (value >= uint32_t(mesh->vertexCount)) return false;
        }
        if (mesh->indexBuffer && bytes) {
            std::memcpy(mesh->indexBuffer->allocateData(uint32_t(bytes), false), source, bytes);
        }
        in.skip(bytes);
    }
    return in.ok();
}

bool ChunkedReader::readVertexData(Cursor& in) {
    const size_t keys = size_t(c.keyCount());
    for (size_t m = 0; m < c.meshes.size() && m < blocks.size(); ++m) {
        KeldModel* mesh = c.meshes[m];
        for (const VertexBlock& block : blocks[m]) {
            const size_t bytes = block.bytes;
            if (bytes + keys * 2 > in.left()) return false;
            if (block.slot < 0) {
                in.skip(bytes + keys * 2);
                continue;
            }
            const int slot = block.slot;
            VertexAttributeArray& array = mesh->attributes[size_t(slot)];
            bool skip = slot == KeldModel::kSlotNormal && settings.noNormalMap;
            if (slot == KeldModel::kSlotTangent || slot == KeldModel::kSlotBinormal) {
                skip = !c.texturesResident || settings.noNormalMap;
            }
            if (skip || array.data) {
                in.skip(bytes + keys * 2);
                continue;
            }
            array.allocate(mesh->vertexCount);
            if (bytes) std::memcpy(array.data, in.here(), bytes);
            in.skip(bytes);
            mesh->geometry->addAttributeArray(&array);
            array.keyBlocks.resize(keys);
            for (uint16_t& block : array.keyBlocks) {
                block = in.u16();
                if (block >= array.blockCount) return false;
            }
        }
    }
    return in.ok();
}

bool ChunkedReader::readBones(Cursor& in) {
    // A chunk that ends before a count holds none.
    const int32_t boneCount = in.atEnd() ? 0 : in.i32();
    if (boneCount > KeldModelCollection::kMaxSkinBones || !in.count(boneCount, 26)) return false;
    c.bones.assign(size_t(boneCount), ModelBone{});
    for (int32_t i = 0; i < boneCount; ++i) {
        ModelBone& bone = c.bones[size_t(i)];
        bone.index = i;
        bone.name = normaliseBoneName(in.str());
        bone.parentName = normaliseBoneName(in.str());
        for (float& v : bone.position) v = in.f32();
        for (float& v : bone.rotation) v = in.f32();
    }
    const int32_t skinned = in.atEnd() ? 0 : in.i32();
    if (!in.ok() || skinned < 0 || size_t(skinned) > c.meshes.size()) return false;
    for (int32_t m = 0; m < skinned; ++m) {
        KeldModel& mesh = *c.meshes[size_t(m)];
        const int32_t vertices = in.i32();
        if (!in.ok() || vertices != mesh.vertexCount || !in.count(vertices, 1)) return false;
        VertexAttributeArray& indices = mesh.attributes[KeldModel::kSlotBoneIndices];
        VertexAttributeArray& weights = mesh.attributes[KeldModel::kSlotBoneWeights];
        if (indices.semantic != VertexAttributeArray::kNoSemantic) return false;
        indices.init(KeldModel::kSlotBoneIndices, 1, 4, vertices, false);
        weights.init(KeldModel::kSlotBoneWeights, 3, 4, vertices, true);
        indices.allocate(vertices);
        weights.allocate(vertices);
        mesh.geometry->addAttributeArray(&indices);
        mesh.geometry->addAttributeArray(&weights);
        int32_t binding = -1;
        for (int32_t v = 0; v < vertices; ++v) {
            const uint8_t influences = in.u8();
            uint8_t bone[4] = {0, 0, 0, 0};
            uint16_t weight[4] = {0, 0, 0, 0};
            for (int k = 0; k < influences; ++k) {
                const uint8_t b = in.u8();
                const uint16_t w = in.u16();
                if (!in.ok() || b >= boneCount) return false;
                if (k < 4) {
                    bone[k] = b;
                    weight[k] = w;
                    ++c.bones[b].skinUseCount;
                }
            }
            const int kept = std::min<int>(influences, 4);
            for (int k = kept; k < 4; ++k) bone[k] = kept ? bone[kept - 1] : 0;
            if (influences > 4) {
                const float sum = float(weight[0]) + float(weight[1]) + float(weight[2]) + float(weight[3]);
                // With nothing to scale the weights stay as read.
                if (sum > 0.0f) {
                    uint32_t total = 0;
                    for (uint16_t& w : weight) {
                        w = uint16_t(float(w) + float(w) / sum * (65535.0f - sum));
                        total += w;
                    }
                    if (total <= 65534) weight[0] = uint16_t(weight[0] + (65535 - total));
                }
            }
            std::memcpy(indices.data + size_t(v) * 4, bone, 4);
            std::memcpy(weights.data + size_t(v) * 8, weight, 8);
            if (v == 0) {
                binding = influences == 1 ? bone[0] : -1;
            } else if (influences == 1 && bone[0] != binding) {
                binding = -1;
            }
        }
        mesh.boneBinding = binding;
    }
    const int32_t points = in.atEnd() ? 0 : in.i32();
    if (!in.count(points, 26)) return false;
    for (int32_t p = 0; p < points; ++p) {
        c.pointNames.push_back(in.str());
        c.pointBones.push_back(c.findBone(normaliseBoneName(in.str())));
        std::array<float, 3> position{};
        std::array<float, 3> rotation{};
        for (float& v : position) v = in.f32();
        for (float& v : rotation) v = in.f32();
        c.pointPositions.push_back(position);
        c.pointRotations.push_back(rotation);
    }
    return in.ok();
}

}  // namespace

int Rkm2Collection::slotOfKind(int32_t kind, const KeldModel& mesh) {
    if (kind >= 4 && kind <= 8) return kind - 4;
    const KeldModelMaterial* material = mesh.material;
    if (usedMap(material, KeldModelMaterial::kDiffuseMap)) {
        const KeldModelMaterialMap* diffuse = material->maps[KeldModelMaterial::kDiffuseMap];
        if (int64_t(diffuse->channel) == kind) return KeldModel::kSlotUv;
        if (int64_t(diffuse->mixMaskChannel) == kind) return KeldModel::kSlotMixMaskUv;
    }
    for (int map : {int(KeldModelMaterial::kNormalMap), int(KeldModelMaterial::kSpecularMap)}) {
        if (usedMap(material, map) && int64_t(material->maps[size_t(map)]->channel) == kind) return KeldModel::kSlotUv;
    }
    if (mesh.lightMapChannel != -1 && mesh.lightMapChannel == kind) return KeldModel::kSlotLightMapUv;
    return -1;
}

namespace rkm2 {

bool readVertexBlocks(Cursor& in, const KeldModel& mesh, int32_t vertices, size_t fileSize,
                      std::vector<VertexBlock>& out) {
    const int32_t attributeCount = in.i32();
    if (!in.count(attributeCount, 20)) return false;
    std::vector<std::pair<int, VertexBlock>> order;
    int previousSlot = KeldModel::kSlotUv;
    for (int32_t a = 0; a < attributeCount; ++a) {
        const int32_t kind = in.i32();
        const int32_t type = in.i32();
        const int32_t size = in.i32();
        const int32_t components = in.i32();
        const int32_t frames = in.i32();
        if (!in.ok()) return false;
        if (type < 0 || type >= kVertexComponentTypes || size != vertexComponentSize(uint8_t(type)) ||
            components < 1 || components > kMaxComponents || frames < 1 || frames > kMaxStoredFrames) {
            return false;
        }
        const size_t bytes = size_t(vertices) * size_t(size) * size_t(components) * size_t(frames);
        if (bytes > fileSize) return false;
        const VertexBlock block{a,          Rkm2Collection::slotOfKind(kind, mesh), bytes, type, components, frames,
                                kind >= 5 && kind <= 8 && size == 1};
        if (block.slot >= 0) previousSlot = std::max(previousSlot, block.slot);
        order.push_back({block.slot >= 0 ? block.slot : previousSlot, block});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.clear();
    for (const auto& entry : order) out.push_back(entry.second);
    return true;
}

bool readChunkDirectory(const uint8_t* bytes, size_t size, std::vector<Chunk>& out) {
    Cursor in(bytes, size);
    in.skip(9);
    const int32_t count = in.i32();
    if (!in.ok() || count < 0 || size_t(count) > size / 8) return false;
    std::vector<std::pair<std::string, int32_t>> directory;
    for (int32_t i = 0; i < std::max(count, 10); ++i) {
        char tag[4];
        in.take(tag, 4);
        const int32_t chunkSize = in.i32();
        if (i < count) directory.emplace_back(std::string(tag, 4), chunkSize);
    }
    if (!in.ok()) return false;
    out.clear();
    for (const auto& [tag, chunkSize] : directory) {
        if (chunkSize < 0 || size_t(chunkSize) > in.left()) return false;
        out.push_back(Chunk{tag, in.here(), size_t(chunkSize)});
        in.skip(size_t(chunkSize));
    }
    return true;
}

}  // namespace rkm2

// --- Older files: one block, each attribute's data beside its descriptor ---

namespace {

bool fitsType(int32_t type, int32_t size, int32_t components, int32_t frames) {
    return type >= 0 && type < kVertexComponentTypes && size == vertexComponentSize(uint8_t(type)) &&
           components >= 1 && components <= kMaxComponents && frames >= 1 && frames <= kMaxStoredFrames;
}

bool readLegacyMesh(Rkm2Collection& c, Cursor& in, KeldModel& mesh, const ModelSettings& settings, size_t fileSize) {
    const size_t keys = size_t(c.keyCount());
    mesh.name = in.str();
    const int32_t materialIndex = in.i32();
    const int32_t triangles = in.i32();
    const int32_t vertices = in.i32();
    const int32_t indexType = in.i32();
    in.i32();
    if (!in.ok() || triangles < 0 || vertices < 0 || (indexType != 1 && indexType != 3)) return false;
    const size_t indexBytes = size_t(triangles) * 3 * vertexComponentSize(uint8_t(indexType));
    if (indexBytes > in.left() || size_t(vertices) > fileSize) return false;
    if (c.loadMaterials && materialIndex >= 0 && size_t(materialIndex) < c.materials.size()) {
        mesh.material = c.materials[size_t(materialIndex)];
    }
    mesh.vertexCount = vertices;
    mesh.drawRange->initTriangles(mesh.indexBuffer, 0, uint32_t(triangles), uint16_t(indexType));
    if (c.loadGeometry) {
        const uint8_t* source = in.here();
        for (size_t i = 0; i < size_t(triangles) * 3; ++i) {
            uint32_t value = source[i];
            if (indexType == 3) std::memcpy(&value, source + i * 2, 2), value &= 0xFFFF;
            if (value >= uint32_t(vertices)) return false;
        }
        if (mesh.indexBuffer && indexBytes) {
            std::memcpy(mesh.indexBuffer->allocateData(uint32_t(indexBytes), false), source, indexBytes);
        }
    }
    in.skip(indexBytes);

    const int32_t attributeCount = in.i32();
    if (!in.count(attributeCount, 20)) return false;
    int32_t positionFrames = 0;
    for (int32_t a = 0; a < attributeCount; ++a) {
        const int32_t kind = in.i32();
        const int32_t type = in.i32();
        const int32_t size = in.i32();
        const int32_t components = in.i32();
        const int32_t frames = in.i32();
        if (!in.ok() || !fitsType(type, size, components, frames)) return false;
        const size_t bytes = size_t(vertices) * size_t(size) * size_t(components) * size_t(frames);
        if (bytes > in.left() || bytes + keys * 2 > in.left()) return false;
        const int slot = Rkm2Collection::slotOfKind(kind, mesh);
        if (slot == KeldModel::kSlotPosition) positionFrames = frames;
        auto readKeyTable = [&](uint16_t* out) {
            for (size_t k = 0; k < keys; ++k) {
                out[k] = in.u16();
                if (out[k] >= frames) return false;
            }
            return in.ok();
        };
        if (!c.loadGeometry || slot < 0) {
            in.skip(bytes);
            if (slot == KeldModel::kSlotPosition && c.loadBounds) {
                mesh.keyBounds.reset(new uint16_t[keys](), MeshBoundsArray<uint16_t>::kArrayDelete, true);
                if (!readKeyTable(mesh.keyBounds.data)) return false;
            } else {
                in.skip(keys * 2);
            }
            continue;
        }
        VertexAttributeArray& array = mesh.attributes[size_t(slot)];
        if (array.semantic != VertexAttributeArray::kNoSemantic) return false;
        array.init(uint8_t(slot), uint8_t(type), uint8_t(components), vertices, kind >= 5 && kind <= 8 && size == 1);
        array.setFrames(uint16_t(frames), &c.timeline);
        bool skip = slot == KeldModel::kSlotNormal && settings.noNormalMap;
        if (slot == KeldModel::kSlotTangent || slot == KeldModel::kSlotBinormal) {
            skip = !c.texturesResident || settings.noNormalMap;
        }
        if (skip) {
            in.skip(bytes + keys * 2);
            continue;
        }
        array.allocate(vertices);
        if (bytes) std::memcpy(array.data, in.here(), bytes);
        in.skip(bytes);
        mesh.geometry->addAttributeArray(&array);
        array.keyBlocks.resize(keys);
        if (!readKeyTable(array.keyBlocks.data())) return false;
        if (slot == KeldModel::kSlotPosition) mesh.setKeyBounds(keys ? array.keyBlocks.data() : nullptr);
    }
    const size_t records = size_t(positionFrames);
    if (records * 40 > in.left()) return false;
    mesh.setBoundsCount(positionFrames);
    if (c.loadBounds) {
        mesh.allocateBounds();
        in.take(mesh.boundSpheres.data, records * 16);
        in.take(mesh.boundMins.data, records * 12);
        in.take(mesh.boundMaxs.data, records * 12);
    } else {
        in.skip(records * 40);
    }
    return in.ok();
}

bool readLegacy(Rkm2Collection& c, Cursor& in, size_t fileSize) {
    char magic[5] = {1, 1, 1, 1, 1};
    in.take(magic, 5);
    if (!in.ok() || std::memcmp(magic, "rkm2", 5) != 0) return false;
    c.version = in.f32();
    c.positionOffset = in.f32();
    c.positionScale = in.f32();
    const int32_t keyCount = in.i32();
    const int32_t frameCount = in.i32();
    if (!in.ok() || keyCount < 0 || frameCount < 0 || keyCount > kMaxTimelineEntries ||
        frameCount > kMaxTimelineEntries || size_t(keyCount + frameCount) * 2 > in.left()) {
        return false;
    }
    c.positionScaleInverse = float(1.0 / double(c.positionScale));
    c.dummyScale = 1.0f;
    c.setTimeline(keyCount, frameCount);
    for (uint16_t& key : c.timeline.keyOfFrame) {
        key = in.u16();
        if (key >= keyCount) return false;
    }
    for (uint16_t& frame : c.timeline.frameOfKey) frame = in.u16();
    in.i32();
    if (c.loadMaterials) c.readMaterialSets();
    const int32_t meshCount = in.i32();
    if (!in.ok() || !in.count(meshCount, 29)) return false;
    for (int32_t i = 0; i < meshCount; ++i) c.meshes.push_back(new Rkm2Model(&c, int32_t(c.meshes.size())));
    c.readRenderObjects();
    const ModelSettings& settings = getModelSettings(c.name);
    for (KeldModel* mesh : c.meshes) {
        if (!readLegacyMesh(c, in, *mesh, settings, fileSize)) return false;
    }
    const float hundredths = c.version * 100.0f;
    if (hundredths < 101.0f) return true;
    const int32_t dummies = in.i32();
    if (!in.count(dummies, 1)) return false;
    const size_t keys = size_t(keyCount);
    const size_t keyBytes = hundredths < 102.0f ? 12 : 24;
    for (int32_t d = 0; d < dummies; ++d) {
        const std::string dummy = in.str();
        if (!in.ok() || keys * keyBytes > in.left()) return false;
        if (!c.loadDummies) {
            in.skip(keys * keyBytes);
            continue;
        }
        size_t slot = size_t(std::find(c.dummyNames.begin(), c.dummyNames.end(), dummy) - c.dummyNames.begin());
        if (slot == c.dummyNames.size()) {
            c.dummyNames.push_back(dummy);
            c.dummyKeys.push_back(nullptr);
            c.dummyPositions.emplace_back();
            c.dummyKeyStore.emplace_back();
        }
        std::vector<float>& store = c.dummyKeyStore[slot];
        store.assign(keys * 6, 0.0f);
        for (size_t k = 0; k < keys; ++k) in.take(&store[k * 6], keyBytes);
        c.dummyKeys[slot] = store.data();
        auto& positions = c.dummyPositions[slot];
        positions.resize(keys);
        for (size_t k = 0; k < keys; ++k) positions[k] = {store[k * 6], store[k * 6 + 1], store[k * 6 + 2]};
    }
    return in.ok();
}

}  // namespace

bool Rkm2Collection::loadLegacy(ReadStream& stream) {
    if (!stream.bytes || !stream.cursor || stream.length <= 0) return false;
    const uint8_t* end = stream.bytes + stream.length;
    if (stream.cursor < stream.bytes || stream.cursor > end) return false;
    Cursor in(stream.cursor, size_t(end - stream.cursor));
    return readLegacy(*this, in, size_t(stream.length));
}

bool Rkm2Collection::loadFromBytes(const uint8_t* bytes, size_t size) {
    Cursor in(bytes, size);
    char magic[5] = {};
    in.take(magic, 5);
    version = in.f32();
    if (!in.ok() || std::memcmp(magic, "rkm2", 4) != 0) return false;
    if (!(version * 100.0f >= 103.0f)) {
        ReadStream stream(bytes, int32_t(std::min<size_t>(size, INT32_MAX)));
        const bool ok = loadLegacy(stream);
        if (ok) finishLoad();
        return ok;
    }
    std::vector<rkm2::Chunk> directory;
    if (!rkm2::readChunkDirectory(bytes, size, directory)) return false;
    ChunkedReader reader{*this, getModelSettings(name), size, false, {}};
    for (const rkm2::Chunk& entry : directory) {
        const std::string& tag = entry.tag;
        Cursor chunk(entry.bytes, entry.size);
        bool ok = true;
        bool read = true;
        if (tag == "data") {
            ok = reader.readData(chunk);
        } else if (tag == "anim" || tag == "bnds" || tag == "dums" || tag == "face" || tag == "chnd" ||
                   tag == "bone") {
            // Everything else is sized by "data".
            if (!reader.haveData) return false;
            if (tag == "anim") {
                ok = reader.readAnim(chunk);
            } else if (tag == "bnds") {
                read = loadBounds;
                ok = !read || reader.readBounds(chunk);
            } else if (tag == "dums") {
                read = loadDummies;
                ok = !read || reader.readDummies(chunk, entry.size);
            } else if (tag == "face") {
                read = loadGeometry;
                ok = !read || reader.readFaces(chunk);
            } else if (tag == "chnd") {
                read = loadGeometry;
                ok = !read || reader.readVertexData(chunk);
            } else {
                ok = reader.readBones(chunk);
            }
        } else {
            read = false;
        }
        if (!ok || !chunk.ok() || (read && !chunk.atEnd())) return false;
    }
    finishLoad();
    return true;
}

}  // namespace keld
