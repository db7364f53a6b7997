#include "engine/resources/model/Rkm2Model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/math/Intersection.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/KeldModelMaterial.h"
#include "engine/resources/model/ModelSettings.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

constexpr uint8_t kRkm2ModelTypeInt16 = 2;
constexpr uint8_t kRkm2ModelTypeFloat = 6;
constexpr uint16_t kIndexFormat8 = 1;
// Mix layers take the slots up to the mix mask (diffuse) or up to the
// packed vertex data (normal map).
constexpr int kFirstDiffuseMixSlot = 7;
constexpr int kFirstNormalMixSlot = 15;
constexpr int kMaxMixSlots = 4;

KdTexture* mapGpuTexture(const MaterialMapTexture& record) { return record.texture ? record.texture->texture() : nullptr; }

bool residentAndUsed(const KeldModelMaterialMap* map) { return map && map->used && map->resident; }

int64_t elementBytes(const VertexAttributeArray& a) { return int64_t(a.elementSize); }

}  // namespace

int32_t Rkm2Model::triangleCount() const { return drawRange ? int32_t(drawRange->count / 3) : 0; }

int32_t Rkm2Model::storedFrameOfKey(int32_t key, int32_t frames) const {
    const std::vector<uint16_t>& blocks = attributes[kSlotPosition].keyBlocks;
    if (key < 0 || size_t(key) >= blocks.size()) return 0;
    const int32_t frame = blocks[size_t(key)];
    return frame < frames ? frame : 0;
}

// --- Picking ---------------------------------------------------------------------

void Rkm2Model::buildPickingCache() {
    if (!pickingCache.empty() || !drawRange || !indexBuffer || !indexBuffer->data()) return;
    const VertexAttributeArray& positions = attributes[kSlotPosition];
    const uint16_t format = drawRange->indexFormat;
    const uint8_t type = positions.componentType();
    if ((format != kIndexFormat8 && format != kIndexFormat16) || (type != kRkm2ModelTypeInt16 && type != kRkm2ModelTypeFloat)) return;
    if (!positions.data || positions.componentCount() != 3 || vertexCount <= 0) return;
    const int32_t triangles = triangleCount();
    const uint32_t indexBytes = format == kIndexFormat16 ? 2 : 1;
    // The draw range may claim more indices than the copy holds.
    if (triangles <= 0 || uint64_t(triangles) * 3 * indexBytes > indexBuffer->dataLength()) return;
    const int32_t frames = std::max<int32_t>(positions.storedBlocks(), 1);
    const int32_t vertices = std::min(vertexCount, positions.count);

    pickingCache.assign(size_t(triangles) * size_t(frames) * kPickingRecordFloats, 0.0f);
    const auto* indices8 = static_cast<const uint8_t*>(indexBuffer->data());
    const auto* indices16 = static_cast<const uint16_t*>(indexBuffer->data());
    float* out = pickingCache.data();
    for (int32_t f = 0; f < frames; ++f) {
        const size_t frameStart = size_t(f) * size_t(positions.count) * 3;
        for (int32_t i = 0; i < triangles; ++i, out += kPickingRecordFloats) {
            float c[3][3];
            bool inside = true;
            for (int k = 0; k < 3; ++k) {
                const size_t at = size_t(i) * 3 + size_t(k);
                const int32_t v = format == kIndexFormat16 ? indices16[at] : indices8[at];
                inside = inside && v < vertices;
                const size_t p = frameStart + size_t(v < vertices ? v : 0) * 3;
                for (int axis = 0; axis < 3; ++axis) {
                    c[k][axis] = type == kRkm2ModelTypeFloat ? reinterpret_cast<const float*>(positions.data)[p + size_t(axis)]
                                                    : float(reinterpret_cast<const int16_t*>(positions.data)[p + size_t(axis)]);
                }
            }
            // A corner past the vertices leaves the record degenerate: it never hits.
            if (!inside) continue;
            const float e1[3] = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
            const float e2[3] = {c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
            out[0] = c[0][0];
            out[1] = c[0][1];
            out[2] = c[0][2];
            out[3] = e1[0];
            out[4] = e1[1];
            out[5] = e1[2];
            out[6] = e2[0];
            out[7] = e2[1];
            out[8] = e2[2];
            out[9] = e2[1] * e1[2] - e2[2] * e1[1];
            out[10] = e2[2] * e1[0] - e2[0] * e1[2];
            out[11] = e2[0] * e1[1] - e2[1] * e1[0];
        }
    }
    pickingFrames = frames;
    pickingTriangles = triangles;
}

void Rkm2Model::convertToPickingMesh() {
    if (!pickingCache.empty()) return;
    buildPickingCache();
    KdBuffer::destroyDeferred(vertexBuffer);
    vertexBuffer = nullptr;
    for (VertexAttributeArray& a : attributes) {
        a.freeData();
        a.bindBuffer(nullptr, 0);
    }
}

float Rkm2Model::raycast(const float start[3], const float direction[3], float frame, float hitOut[3]) {
    return raycast(hitOut, nullptr, -1, frame, start[0], start[1], start[2], direction[0], direction[1], direction[2],
                   1.0f, 1.0f, 1.0f, 1.0f);
}

float Rkm2Model::raycast(float hitOut[3], int32_t* triangleOut, int32_t triangle, float frame, float startX,
                         float startY, float startZ, float dirX, float dirY, float dirZ, float scale, float axisX,
                         float axisY, float axisZ) {
    auto miss = [&] {
        if (hitOut) hitOut[0] = hitOut[1] = hitOut[2] = 0.0f;
        if (triangleOut) *triangleOut = -1;
        return -1.0f;
    };
    const VertexAttributeArray& positions = attributes[kSlotPosition];
    const bool cached = !pickingCache.empty();
    if (!cached && !(indexBuffer && indexBuffer->data() && positions.data)) return miss();

    const int32_t key = collection->frameKeyAt(frame);
    const std::array<float, 4> sphere = boundSphereAtKey(key, scale);
    if (!lineMeetsSphere(startX, startY, startZ, dirX, dirY, dirZ, sphere[0] * axisX, sphere[1] * axisY,
                         sphere[2] * axisZ, sphere[3])) {
        return miss();
    }

    // Into stored position space.
    const float b = collection->positionScale / (collection->dummyScale * scale);
    const float offset = collection->positionOffset;
    const float r[3] = {startX * axisX * b + offset, startY * axisY * b + offset, startZ * axisZ * b + offset};
    float d[3] = {dirX * axisX, dirY * axisY, dirZ * axisZ};
    float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length == 0.0f) length = 1.0f;
    for (float& c : d) c /= length;

    float distance = -1.0f;
    int32_t hitTriangle = -1;
    if (cached) {
        const int32_t f = storedFrameOfKey(key, pickingFrames);
        int32_t first = 0;
        int32_t end = pickingTriangles;
        if (triangle >= 0 && triangle < pickingTriangles) {
            first = triangle;
            end = triangle + 1;
        }
        float nearest = 3.4028235e38f;
        const float* records = pickingCache.data() + size_t(f) * size_t(pickingTriangles) * kPickingRecordFloats;
        for (int32_t i = first; i < end; ++i) {
            const float* rec = records + size_t(i) * kPickingRecordFloats;
            const float* c0 = rec;
            const float* e1 = rec + 3;
            const float* e2 = rec + 6;
            const float t = rayTriangleDistance(r, d, c0, e1, e2);
            if (t >= 0.0f && t < nearest) {
                nearest = t;
                hitTriangle = i;
            }
        }
        if (hitTriangle >= 0) distance = nearest;
    } else {
        const uint8_t type = positions.componentType();
        if (drawRange->indexFormat != kIndexFormat16 || (type != kRkm2ModelTypeInt16 && type != kRkm2ModelTypeFloat) ||
            positions.componentCount() != 3) {
            return miss();
        }
        const int32_t triangles =
            std::min<int32_t>(triangleCount(), int32_t(std::min<uint32_t>(indexBuffer->dataLength() / 6, INT32_MAX)));
        int32_t first = 0;
        int32_t end = triangles * 3;
        if (triangle >= 0 && triangle < triangles) {
            first = triangle * 3;
            end = first + 3;
        }
        const int32_t f = storedFrameOfKey(key, std::max<int32_t>(positions.storedBlocks(), 1));
        const uint8_t* frameData = positions.data + size_t(positions.count) * positions.elementSize * size_t(f);
        const auto* indices = static_cast<const uint16_t*>(indexBuffer->data());
        float stored[3];
        float* point = hitOut ? stored : nullptr;
        if (type == kRkm2ModelTypeFloat) {
            distance = rayIntersectTriangles(first, end, indices, reinterpret_cast<const float*>(frameData), point,
                                             &hitTriangle, r, d);
        } else {
            distance = rayIntersectTrianglesInt16(first, end, indices, reinterpret_cast<const int16_t*>(frameData),
                                                  point, &hitTriangle, r, d);
        }
        if (!hitOut) {
            if (triangleOut) *triangleOut = hitTriangle;
            return distance;
        }
    }

    if (triangleOut) *triangleOut = hitTriangle;
    if (hitOut) {
        if (hitTriangle < 0) {
            hitOut[0] = hitOut[1] = hitOut[2] = 0.0f;
        } else {
            const float back = collection->positionScaleInverse * collection->dummyScale * scale;
            for (int k = 0; k < 3; ++k) hitOut[k] = (r[k] + d[k] * distance - offset) * back;
        }
    }
    return hitTriangle >= 0 ? distance : -1.0f;
}

// --- Memory -----------------------------------------------------------------------

int32_t Rkm2Model::gpuMemorySize() const {
    const int64_t keys = collection->keyCount();
    int64_t size = vertexBuffer ? int64_t(vertexBuffer->byteSize) : 0;
    if (indexBuffer) size += indexBuffer->dataLength();
    for (const VertexAttributeArray& a : attributes) {
        if (a.data) {
            size += int64_t(vertexCount) * elementBytes(a) * a.storedBlocks() + 2 * keys;
        } else if (a.isBound()) {
            size += 2 * keys;
        }
    }
    return int32_t(std::min<int64_t>(size, INT32_MAX));
}

int32_t Rkm2Model::cpuMemorySize() const {
    int64_t size = int64_t(sizeof(Rkm2Model)) + 40 * int64_t(attributes[kSlotPosition].blockCount);
    if (shadowPositions) {
        size += int64_t(shadowVertexCount) * elementBytes(*shadowPositions) * shadowPositions->storedBlocks() +
                2 * int64_t(collection->keyCount());
    }
    if (shadowIndexBuffer) size += shadowIndexBuffer->dataLength();
    size += int64_t(shadowFaceNormals.size());
    size += int64_t(shadowEdges.size()) * 4;
    return int32_t(std::min<int64_t>(size, INT32_MAX));
}

// --- Material states --------------------------------------------------------------

void Rkm2Model::resetMaterialStates(bool buildAll) {
    const int sets = std::max(collection->textureSetCount(), 1);
    for (int v = 0; v < kVariants; ++v) {
        std::vector<MaterialState>& states = materialStates[size_t(v)];
        if (!states.empty()) continue;
        states.assign(size_t(sets), MaterialState());
        for (MaterialState& state : states) state.init();
        materialStateBuilt[size_t(v)].assign(size_t(sets), false);
    }
    if (!buildAll) return;
    const ModelSettings& settings = getModelSettings(collection->name);
    for (int v = 0; v < kVariants; ++v) {
        const int count = int(materialStates[size_t(v)].size());
        for (int s = 0; s < count; ++s) buildMaterialState(v, s, settings, false);
    }
}

void Rkm2Model::buildMaterialState(int variant, int set, const ModelSettings& settings, bool retainTextures) {
    if (variant < 0 || variant >= kVariants || set < 0) return;
    std::vector<MaterialState>& states = materialStates[size_t(variant)];
    if (size_t(set) >= states.size() || isMaterialStateBuilt(variant, set)) return;
    MaterialState& state = states[size_t(set)];
    state.init();

    auto* owner = dynamic_cast<Rkm2Collection*>(collection);
    if (retainTextures && owner && !owner->retainMaterialTextures) {
        for (KeldModelMaterial* m : collection->materials) {
            for (KeldModelMaterialMap* map : m->maps) {
                if (map && map->used) map->retainTextureSet(set);
            }
        }
    }

    applyAnimationTexture(state);
    // A mesh without a material draws lit and untextured.
    const KeldModelMaterial* m = material;
    state.setLightingEnabled(!m || m->emission < 1.0f);
    if (attributes[kSlotColor].componentCount() > 0) state.setVertexColorsEnabled(true);

    if (m) {
        const KeldModelMaterialMap* diffuse = m->maps[KeldModelMaterial::kDiffuseMap];
        const KeldModelMaterialMap* normal = m->maps[KeldModelMaterial::kNormalMap];
        const KeldModelMaterialMap* specular = m->maps[KeldModelMaterial::kSpecularMap];
        const KeldModelMaterialMap* reflection = m->maps[KeldModelMaterial::kReflectionMap];
        const KeldModelMaterialMap* gloss = m->maps[KeldModelMaterial::kGlossinessMap];
        const KeldModelMaterialMap* empty = KeldModelMaterialMap::sharedEmpty();
        if (!diffuse) diffuse = empty;
        if (!normal) normal = empty;
        if (!specular) specular = empty;
        if (!reflection) reflection = empty;
        if (!gloss) gloss = empty;
        auto glossStep = [&] {
            if (std::fabs(m->glossiness - 1.0f) >= 0.01f) {
                const float percent = std::trunc(m->glossiness * 100.0f);
                state.setBrightnessPercent(uint16_t(std::clamp(percent, 0.0f, 65535.0f)));
            }
        };

        if (residentAndUsed(diffuse)) {
            state.setTexture(MaterialState::kSlotDiffuse, mapGpuTexture(diffuse->textureForSet(set)));
            state.setTextureEnabled(true);
            if (m->hasAlpha(set)) state.setAlphaBlendingEnabled(true);
            const int mixes = std::min<int>(int(diffuse->mixes.size()), kMaxMixSlots);
            if (mixes > 0) {
                state.setTexture(MaterialState::kSlotMixMask, mapGpuTexture(diffuse->mixMaskForSet(set)));
                state.setDiffuseMixes(uint8_t(mixes), diffuse->hasTiling);
                const int pairs = std::min<int>({mixes + 1, int(diffuse->mixTilings.size()),
                                                 MaterialState::kMixTilings / 2});
                for (int i = 0; i < pairs; ++i) {
                    state.mixTilings[2 * i] = diffuse->mixTilings[size_t(i)][0];
                    state.mixTilings[2 * i + 1] = diffuse->mixTilings[size_t(i)][1];
                }
                for (int i = 0; i < mixes; ++i) {
                    state.setTexture(kFirstDiffuseMixSlot + i, mapGpuTexture(diffuse->mixForSet(size_t(i), set)));
                }
            }
        }

        state.setTexture(MaterialState::kSlotNormalMap, mapGpuTexture(normal->textureForSet(set)));
        state.setNormalMapEnabled(residentAndUsed(normal));
        if (graphicsCapabilities.hasManyTextureUnits && residentAndUsed(normal) && !normal->mixes.empty()) {
            const int mixes = std::min<int>(int(normal->mixes.size()), kMaxMixSlots);
            state.setTexture(MaterialState::kSlotMixMask, mapGpuTexture(normal->mixMaskForSet(set)));
            state.setNormalMapMixes(uint8_t(mixes));
            for (int i = 0; i < mixes; ++i) {
                state.setTexture(kFirstNormalMixSlot + i, mapGpuTexture(normal->mixForSet(size_t(i), set)));
            }
        }

        state.setTexture(MaterialState::kSlotSpecularMap, mapGpuTexture(specular->textureForSet(set)));
        if (residentAndUsed(specular)) {
            state.setSpecularEnabled(true);
            state.setSpecularMapEnabled(true);
            glossStep();
        } else if ((residentAndUsed(reflection) || residentAndUsed(normal)) && m->specularIntensity > 0.01f) {
            state.setSpecularEnabled(true);
            if (std::fabs(m->specularIntensity - 1.0f) >= 0.01f) state.setSpecularIntensity(m->specularIntensity);
            glossStep();
        }

        applyLightMap(state);

        state.setTexture(MaterialState::kSlotReflectionMap, mapGpuTexture(reflection->textureForSet(set)));
        state.setReflectionMapEnabled(residentAndUsed(reflection));
        if (residentAndUsed(reflection)) glossStep();

        if (residentAndUsed(gloss)) {
            state.setTexture(MaterialState::kSlotGlossMap, mapGpuTexture(normal->textureForSet(set)));
            state.setGlossMapEnabled(true);
        }
    } else {
        applyLightMap(state);
    }

    if (settings.noNormalMap) state.setUniformNormal(true);
    if (geometry && geometry->cullBackFaces) state.setCullBackFaces(true);
    if (collection->cullBackFaces) state.setCullFaceOverride(true);
    if (uploaded && !keepCpuCopy) state.drawableFlags = uint8_t(state.drawableFlags | kFlagGpuOnly);
    if (!collection->bones.empty()) {
        const bool skinned = boneBinding == -1;
        state.drawableFlags =
            uint8_t(skinned ? state.drawableFlags | kFlagSkinned : state.drawableFlags & ~kFlagSkinned);
        state.setBonesEnabled(skinned);
    }
    markMaterialStateBuilt(variant, set);
}

void Rkm2Model::applyLightMap(MaterialState& state) const {
    if (!lightMap || lightMap == TextureData::emptyTexture()) return;
    state.setTexture(MaterialState::kSlotLightMap, lightMap->texture());
    state.setLightMapEnabled(lightMapChannel >= 0);
}

}  // namespace keld
