#include "engine/resources/model/KeldModelCollection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/math/Matrix.h"
#include "engine/core/object/Functor.h"
#include "engine/core/string/PathNames.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelMaterial.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

// The rotation of a quaternion (x, y, z, w), zero translation, in the
// element order the bone controllers' quaternions are written for.
void rotationOf(const float q[4], float out[16]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    out[0] = 1 - 2 * y * y - 2 * z * z;
    out[1] = 2 * x * y - 2 * z * w;
    out[2] = 2 * x * z + 2 * y * w;
    out[3] = 0;
    out[4] = 2 * x * y + 2 * z * w;
    out[5] = 1 - 2 * x * x - 2 * z * z;
    out[6] = 2 * y * z - 2 * x * w;
    out[7] = 0;
    out[8] = 2 * x * z - 2 * y * w;
    out[9] = 2 * y * z + 2 * x * w;
    out[10] = 1 - 2 * x * x - 2 * y * y;
    out[11] = 0;
    out[12] = out[13] = out[14] = 0;
    out[15] = 1;
}

KdTexture* gpuTexture(const MaterialMapTexture& record) {
    return record.texture ? record.texture->texture() : nullptr;
}

bool isOn(const KeldModelMaterialMap* map) { return map && map->used && map->resident; }

}  // namespace

KeldModelCollection::KeldModelCollection() {
    if (IGraphics* graphics = graphicsInstance()) {
        graphics->addEventListener(IGraphics::EVENT_SHADOWS_CHANGED,
                                   SpecificFunctor(this, &KeldModelCollection::onShadowEvent));
    }
}

KeldModelCollection::~KeldModelCollection() {
    for (KeldModel* mesh : meshes) delete mesh;
    meshes.clear();
    for (KeldModelMaterial* material : materials) delete material;
    materials.clear();
    if (IGraphics* graphics = graphicsInstance()) {
        graphics->removeEventListener(IGraphics::EVENT_SHADOWS_CHANGED,
                                      SpecificFunctor(this, &KeldModelCollection::onShadowEvent));
    }
}

// --- Timeline, ranges, bones -------------------------------------------------

void KeldModelCollection::setTimeline(int32_t keys, int32_t frames) {
    timeline.keyCount = std::max(keys, 0);
    timeline.frameCount = std::max(frames, 0);
    timeline.keyOfFrame.assign(size_t(timeline.frameCount), 0);
    timeline.frameOfKey.assign(size_t(timeline.keyCount), 0);
    lastFrame = uint32_t(timeline.frameCount - 1);
}

uint16_t KeldModelCollection::frameKeyAt(float frame) const {
    if (timeline.keyOfFrame.empty()) return 0;
    const size_t last = std::min(size_t(lastFrame), timeline.keyOfFrame.size() - 1);
    // Truncated toward zero, then held to [0, lastFrame].
    const size_t at = frame > 0.0f ? std::min(size_t(std::min(frame, float(last))), last) : 0;
    return timeline.keyOfFrame[at];
}

int32_t KeldModelCollection::findBone(std::string_view boneName) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == boneName) return int32_t(i);
    }
    return -1;
}

KeldModelMaterial* KeldModelCollection::findMaterial(std::string_view materialName) const {
    for (KeldModelMaterial* material : materials) {
        if (material && material->name == materialName) return material;
    }
    return nullptr;
}

void KeldModelCollection::addAnimationRange(std::string_view rangeName, int32_t startFrame, int32_t endFrame) {
    const uint32_t value = (uint32_t(endFrame) << 16) | (uint32_t(startFrame) & 0xFFFFu);
    const auto it = animationRanges.find(rangeName);
    if (it != animationRanges.end()) {
        it->second = value;
    } else {
        animationRanges.emplace(std::string(rangeName), value);
    }
    if (bones.empty()) return;
    if (ModelAnimationSet* set = findAnimationSet(fileNameWithoutExtension(name))) {
        set->defineAnimation(rangeName, startFrame, endFrame);
    }
}

uint32_t KeldModelCollection::animationRange(std::string_view rangeName) const {
    const auto it = animationRanges.find(rangeName);
    return it == animationRanges.end() ? 0 : it->second;
}

bool KeldModelCollection::boneIsInBranch(const ModelBone& bone, std::string_view wanted,
                                         const std::vector<ModelBone>& all) {
    const ModelBone* at = &bone;
    // A parent chain is at most as long as the skeleton; a loop ends there.
    for (size_t steps = 0; at && steps <= all.size(); ++steps) {
        if (at->name == wanted) return true;
        if (at->parent < 0 || size_t(at->parent) >= all.size()) return false;
        at = &all[size_t(at->parent)];
    }
    return false;
}

// --- Skinning -------------------------------------------------------------------

void KeldModelCollection::computeBoneWorld(const BoneController& controller, int32_t bone, float* out,
                                           const float rootOffset[3]) const {
    // Walk up to the root, then come down: no recursion depth to bound.
    int32_t chain[kMaxSkinBones];
    int depth = 0;
    for (int32_t at = bone; at >= 0 && size_t(at) < bones.size() && depth < kMaxSkinBones;
         at = bones[size_t(at)].parent) {
        chain[depth++] = at;
    }
    float rotation[16];
    for (int i = depth - 1; i >= 0; --i) {
        const ModelBone& b = bones[size_t(chain[i])];
        if (i == depth - 1) {
            for (int e = 0; e < 16; ++e) out[e] = (e % 5 == 0) ? 1.0f : 0.0f;
            out[12] = rootOffset[0];
            out[13] = rootOffset[1];
            out[14] = rootOffset[2];
        } else {
            const float* p = b.position;
            const float t[3] = {out[0] * p[0] + out[4] * p[1] + out[8] * p[2] + out[12],
                                out[1] * p[0] + out[5] * p[1] + out[9] * p[2] + out[13],
                                out[2] * p[0] + out[6] * p[1] + out[10] * p[2] + out[14]};
            out[12] = t[0];
            out[13] = t[1];
            out[14] = t[2];
        }
        float q[4] = {0, 0, 0, 1};
        const uint32_t slot = size_t(b.index) < boneControllerIndex.size() ? boneControllerIndex[size_t(b.index)]
                                                                           : kNoPoseSlot;
        if (slot != kNoPoseSlot) controller.boneRotation(slot, q);
        rotationOf(q, rotation);
        multiplyMatrix4(out, rotation, out);
    }
}

void KeldModelCollection::computeSkinMatrices(const BoneControllerTree& controllers, float* matrices) const {
    PoseScratch& scratch = poseScratch();
    const uint32_t pass = ++scratch.pass;
    if (scratch.stamps.size() < bones.size()) scratch.stamps.resize(bones.size(), 0);
    if (pass == 0) std::fill(scratch.stamps.begin(), scratch.stamps.end(), 0u);

    const BoneControllerTree* deepest = &controllers;
    while (const BoneControllerTree* next = deepest->child()) deepest = next;
    const int count = deepest->controllerCount();
    if (count <= 0 || bones.empty()) return;
    float rootOffset[3] = {0, 0, 0};
    if (BoneController* first = deepest->controller(0)) first->rootOffset(rootOffset);

    const float o = positionOffset;
    const float g = positionScale;
    float local[16];
    for (int c = count - 1; c >= 0; --c) {
        BoneController* controller = deepest->controller(c);
        const BoneControllerEntry* entry = controller ? controllers.findEntry(controller) : nullptr;
        if (!entry || entry->firstBone < 0 || size_t(entry->firstBone) >= bones.size()) continue;
        // The pose is as large as the controller's slots: bone-name slots are
        // process-wide and pass 256 once many models are loaded.
        const uint32_t slots = controller->poseSlotCount();
        if (scratch.pose.size() < size_t(slots) * 4) scratch.pose.resize(size_t(slots) * 4, 0.0f);
        auto* pose = reinterpret_cast<float(*)[4]>(scratch.pose.data());
        controller->evaluatePose(*entry, pose, slots);
        ++scratch.evaluations;

        const int32_t b = entry->firstBone;
        float* m = matrices + size_t(b) * 16;
        computeBoneWorld(*controller, b, m, rootOffset);
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 3; ++row) m[col * 4 + row] *= g;
        }
        m[12] += o;
        m[13] += o;
        m[14] += o;
        scratch.stamps[size_t(b)] = pass;

        for (const int32_t j : entry->furtherBones) {
            if (j < 0 || size_t(j) >= bones.size() || scratch.stamps[size_t(j)] == pass) continue;
            const ModelBone& bone = bones[size_t(j)];
            if (bone.parent < 0 || size_t(bone.parent) >= bones.size()) continue;
            const uint32_t slot = size_t(j) < boneControllerIndex.size() ? boneControllerIndex[size_t(j)] : kNoPoseSlot;
            static constexpr float kIdentity[4] = {0, 0, 0, 1};
            rotationOf(slot < slots ? pose[slot] : kIdentity, local);
            local[12] = bone.position[0];
            local[13] = bone.position[1];
            local[14] = bone.position[2];
            multiplyMatrix4(matrices + size_t(j) * 16, local, matrices + size_t(bone.parent) * 16);
            scratch.stamps[size_t(j)] = pass;
        }
    }

    const float inverse = positionScaleInverse;
    for (size_t i = 0; i < bones.size(); ++i) {
        // Bones no controller placed keep the caller's values untouched.
        if (scratch.stamps[i] != pass) continue;
        float* m = matrices + i * 16;
        multiplyMatrix4(m, bones[i].inverseBind, m);
        for (int e = 0; e < 12; ++e) m[e] *= inverse;
        for (int row = 0; row < 3; ++row) m[12 + row] -= o * (m[row] + m[4 + row] + m[8 + row]);
    }
}

// --- Meshes ---------------------------------------------------------------------

void KeldModelCollection::uploadAll(bool keepCpuCopy) {
    allUploaded = true;
    GraphicsLockGuard hold;
    for (KeldModel* mesh : meshes) {
        mesh->upload(keepCpuCopy);
        if (mesh->animated) {
            if (!mesh->animationTexture) allUploaded = false;
        } else if (!mesh->uploaded) {
            allUploaded = false;
        }
    }
}

void KeldModelCollection::buildPickingCaches() {
    for (KeldModel* mesh : meshes) mesh->buildPickingCache();
}

void KeldModelCollection::onShadowEvent(Event*) { onShadowSettingsChanged(); }

void KeldModelCollection::onShadowSettingsChanged() {
    IGraphics* graphics = graphicsInstance();
    const int mode = graphics ? graphics->shadowsMode : 0;
    if (mode == 0) {
        if (keepShadowData) return;
        for (KeldModel* mesh : meshes) mesh->freeShadowData();
    } else if (mode == 2) {
        bool lacking = false;
        for (KeldModel* mesh : meshes) {
            if (mesh->isShadowDataReady(2)) continue;
            if (mesh->hasCpuGeometry()) {
                mesh->buildShadowGeometry();
            } else {
                lacking = true;
            }
        }
        if (lacking) reloadGeometry();
    } else if (mode == 1) {
        const bool missing =
            std::any_of(meshes.begin(), meshes.end(), [](KeldModel* mesh) { return !mesh->isShadowDataReady(1); });
        if (missing) reloadShadowSource();
    }
}

// --- Lighting -------------------------------------------------------------------

void KeldModelCollection::reuploadMeshesWithoutBuffer() {
    GraphicsLockGuard hold;
    for (KeldModel* mesh : meshes) {
        if (mesh->uploaded && !mesh->vertexBuffer) mesh->upload(mesh->keepCpuCopy);
    }
}

void KeldModelCollection::suspendGraphics() {
    for (KeldModelMaterial* material : materials) {
        if (material) material->maps[KeldModelMaterial::kNormalMap]->setResident(false);
    }
    bool treated = false;
    for (KeldModel* mesh : meshes) {
        if (!mesh->attributes[KeldModel::kSlotTangent].isBound() &&
            !mesh->attributes[KeldModel::kSlotBinormal].isBound()) {
            continue;
        }
        KdBuffer::destroyDeferred(mesh->vertexBuffer);
        mesh->vertexBuffer = nullptr;
        for (VertexAttributeArray& a : mesh->attributes) {
            if (!a.isBound()) continue;
            a.clear();
            if (mesh->geometry) mesh->geometry->removeAttributeArray(&a);
        }
        treated = true;
    }
    texturesResident = false;
    if (treated) {
        reloadVertexData();
        reuploadMeshesWithoutBuffer();
        if (DisplayObjectWalker* walker = displayObjectWalker()) walker->refreshGraphicsState();
    }
    const int sets = textureSetCount();
    for (KeldModel* mesh : meshes) {
        if (!mesh->material) continue;
        const KeldModelMaterialMap* normal = mesh->material->maps[KeldModelMaterial::kNormalMap];
        for (int v = 0; v < KeldModel::kVariants; ++v) {
            for (int s = 0; s < sets; ++s) {
                if (!mesh->isMaterialStateBuilt(v, s)) continue;
                MaterialState& state = mesh->materialStates[size_t(v)][size_t(s)];
                state.setTexture(MaterialState::kSlotNormalMap, gpuTexture(normal->textureForSet(s)));
                state.setNormalMapEnabled(isOn(normal));
            }
        }
    }
}

void KeldModelCollection::resumeGraphics() {
    for (KeldModelMaterial* material : materials) {
        if (!material) continue;
        material->maps[KeldModelMaterial::kNormalMap]->setResident(true);
        for (const int map : {KeldModelMaterial::kSpecularMap, KeldModelMaterial::kGlossinessMap,
                              KeldModelMaterial::kReflectionMap, KeldModelMaterial::kBumpMap}) {
            KeldModelMaterialMap* m = material->maps[size_t(map)];
            if (m->used) m->setResident(true);
        }
    }
    const int sets = textureSetCount();
    for (KeldModel* mesh : meshes) {
        if (!mesh->material) continue;
        const auto& maps = mesh->material->maps;
        const KeldModelMaterialMap* normal = maps[KeldModelMaterial::kNormalMap];
        const KeldModelMaterialMap* specular = maps[KeldModelMaterial::kSpecularMap];
        const KeldModelMaterialMap* gloss = maps[KeldModelMaterial::kGlossinessMap];
        const KeldModelMaterialMap* reflection = maps[KeldModelMaterial::kReflectionMap];
        for (int v = 0; v < KeldModel::kVariants; ++v) {
            for (int s = 0; s < sets; ++s) {
                if (!mesh->isMaterialStateBuilt(v, s)) continue;
                MaterialState& state = mesh->materialStates[size_t(v)][size_t(s)];
                state.setTexture(MaterialState::kSlotNormalMap, gpuTexture(normal->textureForSet(s)));
                state.setNormalMapEnabled(isOn(normal));
                state.setTexture(MaterialState::kSlotSpecularMap, gpuTexture(specular->textureForSet(s)));
                state.setSpecularMapEnabled(isOn(specular));
                if (isOn(specular)) state.setSpecularEnabled(true);
                // The gloss map is read from the normal map's texture.
                state.setTexture(MaterialState::kSlotGlossMap, gpuTexture(normal->textureForSet(s)));
                state.setGlossMapEnabled(isOn(gloss));
                state.setTexture(MaterialState::kSlotReflectionMap, gpuTexture(reflection->textureForSet(s)));
                state.setReflectionMapEnabled(isOn(reflection));
            }
        }
    }
    texturesResident = true;
    reloadVertexData();
    if (DisplayObjectWalker* walker = displayObjectWalker()) walker->refreshGraphicsState();
    reuploadMeshesWithoutBuffer();
}

}  // namespace keld
