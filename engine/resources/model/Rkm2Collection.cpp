#include "engine/resources/model/Rkm2Collection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/math/Matrix.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/PathNames.h"
#include "engine/files/ReadHandle.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/BoneControllers.h"
#include "engine/resources/model/ModelSettings.h"
#include "engine/resources/model/Rkm2Model.h"

namespace keld {

namespace {

void toMatrix4(const Matrix3& r, float out[16]) {
    const float m[16] = {r.m[0], r.m[1], r.m[2], 0, r.m[3], r.m[4], r.m[5], 0, r.m[6], r.m[7], r.m[8], 0, 0, 0, 0, 1};
    std::memcpy(out, m, sizeof m);
}

}  // namespace

Rkm2Collection::~Rkm2Collection() = default;

bool Rkm2Collection::load(std::string_view path) {
    name = std::string(path);
    isJson = fileExtensionLowerCase(path) == "rkm2json";
    if (!isJson) return false;
    std::unique_ptr<IKeldReadFileHandle> handle(KeldReadFileHandle::open(name, 0));
    if (!handle || !handle->isOpen()) return false;
    handle.reset();
    loadJson();
    finishLoad();
    return true;
}

bool Rkm2Collection::loadLegacy(ReadStream&) { return false; }

bool Rkm2Collection::write(std::string_view) { return false; }

void Rkm2Collection::rescale(float scale) {
    if (std::fabs(dummyScale - scale) < 0.001f) return;
    const float f = scale / dummyScale;
    for (KeldModel* mesh : meshes) mesh->scaleBounds(f);
    for (auto& positions : dummyPositions) {
        for (auto& p : positions) {
            for (float& c : p) c *= f;
        }
    }
    dummyScale = scale;
}

bool Rkm2Collection::hasAttachment(std::string_view attachment) {
    const std::vector<std::string>& names = bones.empty() ? dummyNames : pointNames;
    return std::find(names.begin(), names.end(), attachment) != names.end();
}

std::array<float, 3> Rkm2Collection::dummyPosition(std::string_view, float) { return {0, 0, 0}; }

std::array<float, 3> Rkm2Collection::dummyTransform(std::string_view, float*, float) { return {0, 0, 0}; }

std::array<float, 3> Rkm2Collection::pointPosition(std::string_view point) {
    for (size_t i = 0; i < pointNames.size() && i < pointPositions.size(); ++i) {
        if (pointNames[i] == point) return pointPositions[i];
    }
    return {0, 0, 0};
}

void Rkm2Collection::pointTransform(std::string_view point, float positionOut[3], float rotationOut[3]) {
    for (int k = 0; k < 3; ++k) positionOut[k] = rotationOut[k] = 0.0f;
    for (size_t i = 0; i < pointNames.size() && i < pointPositions.size() && i < pointRotations.size(); ++i) {
        if (pointNames[i] != point) continue;
        for (int k = 0; k < 3; ++k) {
            positionOut[k] = pointPositions[i][size_t(k)];
            rotationOut[k] = pointRotations[i][size_t(k)];
        }
        return;
    }
}

void Rkm2Collection::boundsAtFrame(float minOut[3], float maxOut[3], float frame, float scale) {
    const size_t key = frameKeyAt(frame);
    if ((key + 1) * 6 > keyBoxes.size()) {
        for (int k = 0; k < 3; ++k) minOut[k] = maxOut[k] = 0.0f;
        return;
    }
    const float* box = keyBoxes.data() + key * 6;
    for (int k = 0; k < 3; ++k) {
        minOut[k] = box[k] * scale;
        maxOut[k] = box[3 + k] * scale;
    }
}

void Rkm2Collection::convertToPickingMeshes() {
    for (KeldModel* mesh : meshes) mesh->convertToPickingMesh();
}

// --- Finishing ----------------------------------------------------------------------

void Rkm2Collection::finishLoad() {
    const ModelSettings& settings = getModelSettings(name);
    retainMaterialTextures = !settings.deferTextures;
    linkSkeleton();
    for (KeldModel* mesh : meshes) mesh->attachTimeline(&timeline);
    computeKeyBoxes();
    for (KeldModel* mesh : meshes) mesh->resetMaterialStates(retainMaterialTextures);
    IGraphics* graphics = graphicsInstance();
    const int mode = graphics ? graphics->shadowsMode : 0;
    if (mode != 0) {
        for (KeldModel* mesh : meshes) mesh->prepareShadowData(mode);
    }
}

void Rkm2Collection::linkSkeleton() {
    boneControllerIndex.assign(bones.size(), 0);
    for (size_t i = 0; i < bones.size(); ++i) {
        ModelBone& bone = bones[i];
        bone.parent = findBone(bone.parentName);
        // Parents come first; anything else would make the bone walk endless.
        if (bone.parent >= int32_t(i)) {
            logMessage("Rkm2Collection: %s: bone %s names parent %s at or after it; taken as a root", name.c_str(),
                       bone.name.c_str(), bone.parentName.c_str());
            bone.parent = -1;
        }
        static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float* parentInverse = identity;
        const float* parentBind = identity;
        bone.depth = 0;
        if (bone.parent >= 0) {
            ModelBone& parent = bones[size_t(bone.parent)];
            bone.depth = parent.depth + 1;
            ++parent.childCount;
            parentInverse = parent.inverseBind;
            parentBind = parent.bindTransform;
        }
        boneControllerIndex[i] = registerBoneName(bone.name);

        const float* p = bone.position;
        const float* a = bone.rotation;
        float r[16];
        float rInverse[16];
        toMatrix4(rotationMatrixZXY(-a[0], -a[1], -a[2]), r);
        toMatrix4(rotationMatrixYXZ(a[0], a[1], a[2]), rInverse);

        float inverse[16];
        std::memcpy(inverse, parentInverse, sizeof inverse);
        for (int k = 0; k < 3; ++k) inverse[12 + k] -= p[k];
        multiplyMatrix4(bone.inverseBind, inverse, r);

        const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p[0], p[1], p[2], 1};
        float moved[16];
        multiplyMatrix4(moved, translate, parentBind);
        multiplyMatrix4(bone.bindTransform, rInverse, moved);
    }
}

void Rkm2Collection::computeKeyBoxes() {
    const int32_t keys = std::max(keyCount(), 0);
    keyBoxes.assign(size_t(keys) * 6, 0.0f);
    for (int32_t k = 0; k < keys; ++k) {
        float lo[3] = {1e9f, 1e9f, 1e9f};
        float hi[3] = {-1e9f, -1e9f, -1e9f};
        for (KeldModel* mesh : meshes) {
            // Meshes without bounds or vertices have no box to give.
            if (mesh->vertexCount <= 0 || !mesh->keyBounds.data || !mesh->boundMins.data || !mesh->boundMaxs.data) {
                continue;
            }
            const int32_t r = mesh->keyBounds.data[k];
            if (r >= mesh->boundsCount) continue;
            const float* a = mesh->boundMins.data + size_t(r) * 3;
            float* b = mesh->boundMaxs.data + size_t(r) * 3;
            for (int axis = 0; axis < 3; ++axis) {
                if (std::fabs(a[axis] - b[axis]) < 0.1f) b[axis] = a[axis] + 0.1f;
                lo[axis] = std::min(lo[axis], a[axis]);
                hi[axis] = std::max(hi[axis], b[axis]);
            }
        }
        float* box = keyBoxes.data() + size_t(k) * 6;
        for (int axis = 0; axis < 3; ++axis) {
            if (std::fabs(lo[axis] - hi[axis]) < 0.1f) hi[axis] = lo[axis] + 0.1f;
            box[axis] = lo[axis];
            box[3 + axis] = hi[axis];
        }
    }
}

}  // namespace keld
