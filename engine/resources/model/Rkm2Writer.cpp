// The chunked model file written from a loaded collection. A slot is written
// when it holds data and its kind reads back into the same slot; bones,
// skin influences and points go into "bone" when the model has bones.
#include <cstring>
#include <string>

#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/resources/model/KeldModelMaterial.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Model.h"

namespace keld {

namespace {

constexpr float kChunkedVersion = 1.03f;

void put(std::string& out, const void* bytes, size_t n) { out.append(static_cast<const char*>(bytes), n); }
void putInt(std::string& out, int32_t v) { put(out, &v, 4); }
void putFloat(std::string& out, float v) { put(out, &v, 4); }
void putString(std::string& out, const std::string& s) { out.append(s.c_str(), s.size() + 1); }

bool usedResidentMap(const KeldModelMaterial* material, int index) {
    if (!material) return false;
    const KeldModelMaterialMap* map = material->maps[size_t(index)];
    return map && map != KeldModelMaterialMap::sharedEmpty() && map->used && map->resident;
}

int32_t kindOfSlot(const KeldModel& mesh, int slot) {
    if (slot >= 0 && slot <= 4) return slot + 4;
    const KeldModelMaterial* material = mesh.material;
    if (slot == KeldModel::kSlotUv) {
        for (int map : {int(KeldModelMaterial::kDiffuseMap), int(KeldModelMaterial::kNormalMap),
                        int(KeldModelMaterial::kSpecularMap)}) {
            if (usedResidentMap(material, map)) return int32_t(material->maps[size_t(map)]->channel);
        }
        return -1;
    }
    if (slot == KeldModel::kSlotLightMapUv) return mesh.lightMapChannel;
    if (slot == KeldModel::kSlotMixMaskUv && material) {
        const KeldModelMaterialMap* diffuse = material->maps[KeldModelMaterial::kDiffuseMap];
        return diffuse ? int32_t(diffuse->mixMaskChannel) : -1;
    }
    return -1;
}

bool inUse(const VertexAttributeArray& a) { return a.data || a.isBound(); }

std::vector<int> writtenSlots(const KeldModel& mesh) {
    std::vector<int> slots;
    for (int slot = 0; slot < KeldModel::kAttributeSlots; ++slot) {
        if (!inUse(mesh.attributes[size_t(slot)])) continue;
        const int32_t kind = kindOfSlot(mesh, slot);
        if (kind != -1 && Rkm2Collection::slotOfKind(kind, mesh) == slot) slots.push_back(slot);
    }
    return slots;
}

struct OutChunk {
    const char* tag;
    std::string bytes;
};

}  // namespace

std::string Rkm2Collection::writeToBytes() const {
    const int32_t keys = std::max(keyCount(), 0);
    const int32_t frames = std::max(frameCount(), 0);
    std::vector<std::vector<int>> slots;
    for (const KeldModel* mesh : meshes) {
        slots.push_back(writtenSlots(*mesh));
        // A slot drawn from the GPU alone has nothing to write.
        for (int slot : slots.back()) {
            if (!mesh->attributes[size_t(slot)].data) return {};
        }
    }

    OutChunk data{"data", {}};
    putFloat(data.bytes, positionOffset);
    putFloat(data.bytes, positionScale);
    putInt(data.bytes, int32_t(materials.size()));
    putInt(data.bytes, int32_t(meshes.size()));
    putInt(data.bytes, keys);
    putInt(data.bytes, frames);
    for (size_t m = 0; m < meshes.size(); ++m) {
        const KeldModel& mesh = *meshes[m];
        putString(data.bytes, mesh.name);
        putInt(data.bytes, mesh.material ? mesh.material->index : -1);
        putInt(data.bytes, int32_t(mesh.drawRange->elementCount));
        putInt(data.bytes, mesh.vertexCount);
        const int32_t indexType = int8_t(mesh.drawRange->indexFormat);
        putInt(data.bytes, indexType);
        putInt(data.bytes, vertexComponentSize(uint8_t(indexType)));
        putInt(data.bytes, int32_t(slots[m].size()));
        for (int slot : slots[m]) {
            const VertexAttributeArray& a = mesh.attributes[size_t(slot)];
            putInt(data.bytes, kindOfSlot(mesh, slot));
            putInt(data.bytes, a.componentType());
            putInt(data.bytes, vertexComponentSize(a.componentType()));
            putInt(data.bytes, a.componentCount());
            putInt(data.bytes, a.blockCount);
        }
    }

    OutChunk anim{"anim", {}};
    std::vector<uint16_t> table(size_t(frames), 0);
    for (size_t i = 0; i < table.size() && i < timeline.keyOfFrame.size(); ++i) table[i] = timeline.keyOfFrame[i];
    put(anim.bytes, table.data(), table.size() * 2);
    table.assign(size_t(keys), 0);
    for (size_t i = 0; i < table.size() && i < timeline.frameOfKey.size(); ++i) table[i] = timeline.frameOfKey[i];
    put(anim.bytes, table.data(), table.size() * 2);

    OutChunk bounds{"bnds", {}};
    for (const KeldModel* mesh : meshes) putInt(bounds.bytes, mesh->boundsCount);
    for (const KeldModel* mesh : meshes) {
        table.assign(size_t(keys), 0);
        for (size_t k = 0; k < table.size() && mesh->keyBounds.data; ++k) table[k] = mesh->keyBounds.data[k];
        put(bounds.bytes, table.data(), table.size() * 2);
    }
    for (const KeldModel* mesh : meshes) {
        const size_t n = size_t(mesh->boundsCount);
        const std::vector<float> zeros(n * 4, 0.0f);
        put(bounds.bytes, mesh->boundSpheres.data ? mesh->boundSpheres.data : zeros.data(), n * 16);
        put(bounds.bytes, mesh->boundMins.data ? mesh->boundMins.data : zeros.data(), n * 12);
        put(bounds.bytes, mesh->boundMaxs.data ? mesh->boundMaxs.data : zeros.data(), n * 12);
    }

    OutChunk dummies{"dums", {}};
    putInt(dummies.bytes, int32_t(dummyNames.size()));
    for (const std::string& dummy : dummyNames) putString(dummies.bytes, dummy);
    const std::vector<float> noKeys(size_t(keys) * 6, 0.0f);
    for (size_t d = 0; d < dummyNames.size(); ++d) {
        const float* k = d < dummyKeys.size() && dummyKeys[d] ? dummyKeys[d] : noKeys.data();
        put(dummies.bytes, k, size_t(keys) * 24);
    }

    OutChunk faces{"face", {}};
    for (const KeldModel* mesh : meshes) {
        const size_t bytes = size_t(mesh->drawRange->elementCount) * 3 *
                             vertexComponentSize(uint8_t(mesh->drawRange->indexFormat));
        if (bytes == 0) continue;
        if (!mesh->indexBuffer || !mesh->indexBuffer->data() || mesh->indexBuffer->dataLength() < bytes) return {};
        put(faces.bytes, mesh->indexBuffer->data(), bytes);
    }

    OutChunk vertices{"chnd", {}};
    for (size_t m = 0; m < meshes.size(); ++m) {
        const KeldModel& mesh = *meshes[m];
        for (int slot : slots[m]) {
            const VertexAttributeArray& a = mesh.attributes[size_t(slot)];
            if (a.storedBlocks() < a.blockCount || a.count < mesh.vertexCount) return {};
            const size_t block = size_t(mesh.vertexCount) * a.elementSize;
            const size_t stride = size_t(a.capacity) * a.elementSize;
            for (size_t b = 0; b < a.blockCount; ++b) put(vertices.bytes, a.data + b * stride, block);
            table.assign(size_t(keys), 0);
            for (size_t k = 0; k < table.size() && k < a.keyBlocks.size(); ++k) table[k] = a.keyBlocks[k];
            put(vertices.bytes, table.data(), table.size() * 2);
        }
    }

    OutChunk skeleton{"bone", {}};
    putInt(skeleton.bytes, int32_t(bones.size()));
    for (const ModelBone& bone : bones) {
        putString(skeleton.bytes, bone.name);
        putString(skeleton.bytes, bone.parentName);
        put(skeleton.bytes, bone.position, 12);
        put(skeleton.bytes, bone.rotation, 12);
    }
    if (bones.empty()) {
        putInt(skeleton.bytes, 0);
    } else {
        // Skinned meshes come first; the count names a leading run of them.
        int32_t skinned = 0;
        while (size_t(skinned) < meshes.size() &&
               meshes[size_t(skinned)]->attributes[KeldModel::kSlotBoneWeights].data &&
               meshes[size_t(skinned)]->attributes[KeldModel::kSlotBoneIndices].data) {
            ++skinned;
        }
        putInt(skeleton.bytes, skinned);
        for (int32_t m = 0; m < skinned; ++m) {
            const KeldModel& mesh = *meshes[size_t(m)];
            const uint8_t* index = mesh.attributes[KeldModel::kSlotBoneIndices].data;
            const uint8_t* weight = mesh.attributes[KeldModel::kSlotBoneWeights].data;
            putInt(skeleton.bytes, mesh.vertexCount);
            for (int32_t v = 0; v < mesh.vertexCount; ++v) {
                uint16_t w[4];
                std::memcpy(w, weight + size_t(v) * 8, 8);
                uint8_t n = 0;
                for (uint16_t x : w) n = uint8_t(n + (x != 0));
                skeleton.bytes.push_back(char(n));
                for (size_t k = 0; k < 4; ++k) {
                    if (w[k] == 0) continue;
                    skeleton.bytes.push_back(char(index[size_t(v) * 4 + k]));
                    put(skeleton.bytes, &w[k], 2);
                }
            }
        }
        putInt(skeleton.bytes, int32_t(pointNames.size()));
        for (size_t p = 0; p < pointNames.size(); ++p) {
            putString(skeleton.bytes, pointNames[p]);
            const int32_t bone = p < pointBones.size() ? pointBones[p] : -1;
            putString(skeleton.bytes, bone >= 0 && size_t(bone) < bones.size() ? bones[size_t(bone)].name : "");
            const std::array<float, 3> zero{};
            put(skeleton.bytes, (p < pointPositions.size() ? pointPositions[p] : zero).data(), 12);
            put(skeleton.bytes, (p < pointRotations.size() ? pointRotations[p] : zero).data(), 12);
        }
    }

    const OutChunk* chunks[] = {&data, &anim, &bounds, &dummies, &faces, &vertices, &skeleton};
    std::string out = "rkm2";
    out.push_back('\0');
    putFloat(out, kChunkedVersion);
    putInt(out, 7);
    for (const OutChunk* chunk : chunks) {
        put(out, chunk->tag, 4);
        putInt(out, int32_t(chunk->bytes.size()));
    }
    for (int i = 0; i < 3; ++i) {
        out += "    ";
        putInt(out, 0);
    }
    for (const OutChunk* chunk : chunks) out += chunk->bytes;
    return out;
}

}  // namespace keld
