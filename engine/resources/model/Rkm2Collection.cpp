#include "engine/resources/model/Rkm2Collection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/math/Interpolation.h"
#include "engine/core/math/Matrix.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/PathNames.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/files/KeldReadFile.h"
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
    const std::string extension = fileExtensionLowerCase(path);
    isJson = extension == "rkm2json";
    if (isJson) {
        std::unique_ptr<IKeldReadFileHandle> handle(KeldReadFileHandle::open(name, 0));
        if (!handle || !handle->isOpen()) return false;
        handle.reset();
        loadJson();
        finishLoad();
        return true;
    }
    if (extension != "rkm2" || !File::isBundleResource(path)) return false;
    if (loadMaterials) {
        const std::string side = sideFileName(path);
        if (!File::isBundleResource(side)) return false;
        KeldReadFile sideFile(side, 0);
        if (sideFile.failed) return false;
        const char* text = reinterpret_cast<const char*>(sideFile.bytes);
        sideData.parseMarkup(std::string_view(text, std::strlen(text)));
    }
    KeldReadFile file(name, 0);
    if (file.failed || !file.bytes) return false;
    return loadFromBytes(file.bytes, size_t(std::max(file.length, 0)));
}

std::string Rkm2Collection::sideFileName(std::string_view path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::string(path) + ".xml";
    }
    return std::string(path.substr(0, dot)) + ".xml";
}

bool Rkm2Collection::write(std::string_view path) {
    const std::string bytes = writeToBytes();
    return !bytes.empty() && File::replaceFile(std::string(path), bytes);
}

void Rkm2Collection::rescale(float scale) {
    if (std::fabs(dummyScale - scale) < 0.001f) return;
    const float f = scale / dummyScale;
    for (KeldModel* mesh : meshes) mesh->scaleBounds(f);
    for (auto& positions : dummyPositions) {
        for (auto& p : positions) {
            for (float& c : p) c *= f;
        }
    }
    const size_t keys = size_t(std::max(keyCount(), 0));
    for (std::vector<float>& store : dummyKeyStore) {
        for (size_t k = 0; k < keys && k * 6 + 2 < store.size(); ++k) {
            for (size_t c = 0; c < 3; ++c) store[k * 6 + c] *= f;
        }
    }
    dummyScale = scale;
}

bool Rkm2Collection::hasAttachment(std::string_view attachment) {
    const std::vector<std::string>& names = bones.empty() ? dummyNames : pointNames;
    return std::find(names.begin(), names.end(), attachment) != names.end();
}

namespace {

// The key in force at the frame and the blend towards the next; next == key
// at the last key.
struct KeyBlend {
    size_t key = 0;
    size_t next = 0;
    float t = 0.0f;
};

KeyBlend blendAt(const KeldModelCollection& c, float frame) {
    KeyBlend b;
    const size_t keys = size_t(std::max(c.keyCount(), 0));
    b.key = c.frameKeyAt(frame);
    b.next = b.key;
    if (b.key + 1 >= keys || b.key + 1 >= c.timeline.frameOfKey.size()) return b;
    const float from = c.timeline.frameOfKey[b.key];
    const float to = c.timeline.frameOfKey[b.key + 1];
    b.next = b.key + 1;
    b.t = to != from ? (frame - from) / (to - from) : 0.0f;
    return b;
}

}  // namespace

std::array<float, 3> Rkm2Collection::dummyPosition(std::string_view dummy, float frame) {
    const auto it = std::find(dummyNames.begin(), dummyNames.end(), dummy);
    const size_t i = size_t(it - dummyNames.begin());
    if (it == dummyNames.end() || i >= dummyPositions.size()) return {0, 0, 0};
    const auto& positions = dummyPositions[i];
    const KeyBlend b = blendAt(*this, frame);
    if (b.next >= positions.size()) return {0, 0, 0};
    std::array<float, 3> out{};
    for (size_t k = 0; k < 3; ++k) out[k] = positions[b.key][k] + (positions[b.next][k] - positions[b.key][k]) * b.t;
    return out;
}

std::array<float, 3> Rkm2Collection::dummyTransform(std::string_view dummy, float rotationOut[3], float frame) {
    const auto it = std::find(dummyNames.begin(), dummyNames.end(), dummy);
    const size_t i = size_t(it - dummyNames.begin());
    if (it == dummyNames.end() || i >= dummyKeys.size() || !dummyKeys[i]) return {0, 0, 0};
    const KeyBlend b = blendAt(*this, frame);
    if (b.next >= size_t(std::max(keyCount(), 0))) return {0, 0, 0};
    const float* a = dummyKeys[i] + b.key * 6;
    const float* n = dummyKeys[i] + b.next * 6;
    std::array<float, 3> out{};
    for (size_t k = 0; k < 3; ++k) out[k] = a[k] + (n[k] - a[k]) * b.t;
    lerpEulerDegrees(a + 3, n + 3, b.t, rotationOut);
    return out;
}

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
