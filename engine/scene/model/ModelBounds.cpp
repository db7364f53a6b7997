// A Model's bounds and the cull volumes of its draw entries, both read from
// the meshes' per-key boxes and spheres.

#include <algorithm>
#include <cstring>

#include "engine/graphics/material/RenderRecord.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ModelData.h"
#include "engine/scene/model/Model.h"

namespace keld {

namespace {

// The loaders pad flat axes of a box by this much on the max corner.
constexpr float kBoxPadding = 0.1f;

}  // namespace

bool Model::meshBoxAtKey(const KeldModel& mesh, int32_t key, float lo[3], float hi[3]) {
    if (!mesh.keyBounds.data || !mesh.boundMins.data || !mesh.boundMaxs.data || key < 0) return false;
    if (!mesh.collection || key >= std::max(mesh.collection->keyCount(), 1)) return false;
    const int32_t record = mesh.keyBounds.data[key];
    if (record < 0 || record >= mesh.boundsCount) return false;
    for (int a = 0; a < 3; ++a) {
        lo[a] = mesh.boundMins.data[size_t(record) * 3 + size_t(a)];
        hi[a] = mesh.boundMaxs.data[size_t(record) * 3 + size_t(a)];
    }
    return true;
}

int32_t Model::boundsKeyForFrame(float frame) const {
    KeldModelCollection* reference = modelData ? modelData->collection.get() : nullptr;
    if (!reference) return 0;
    return reference->frameKeyAt(std::clamp(frame, 0.0f, float(reference->frameCount())));
}

void Model::getBounds(float minOut[3], float maxOut[3]) {
    KeldModelCollection* reference = modelData ? modelData->collection.get() : nullptr;
    if (!reference) return;
    const int32_t key = boundsKeyForFrame(hasSkeletalAnimation() ? -1.0f : frameTime);
    const float axis[3] = {axisFactorX, axisFactorY, axisFactorZ};
    float lo[3] = {1e10f, 1e10f, 1e10f};
    float hi[3] = {-1e10f, -1e10f, -1e10f};
    for (size_t i = 0; i < reference->meshes.size(); ++i) {
        const MeshSettings* settings = i < settingsByMesh.size() ? settingsByMesh[i] : nullptr;
        if (!settings || !settings->visible) continue;
        float a[3], b[3];
        if (!meshBoxAtKey(*reference->meshes[i], key, a, b)) continue;
        for (int k = 0; k < 3; ++k) {
            // A negative axis factor swaps the corners.
            const float p = a[k] * axis[k], q = b[k] * axis[k];
            lo[k] = std::min({lo[k], p, q});
            hi[k] = std::max({hi[k], p, q});
        }
    }
    for (int k = 0; k < 3; ++k) {
        minOut[k] = lo[k] * modelScale;
        maxOut[k] = hi[k] * modelScale;
    }
}

void Model::updateCullVolumes(int32_t boundsKey) {
    const float s = modelScale, inv = inverseUnitScale, o = unitOffset;
    const bool skeletal = hasSkeletalAnimation();
    const float* palette = skinningMatrices.get();
    for (DrawEntry& entry : drawEntries) {
        KeldModel* mesh = entry.mesh;
        if (!mesh) continue;
        const std::array<float, 4> sphere = mesh->boundSphereAtKey(boundsKey, s);
        float oldSphere[4];
        std::memcpy(oldSphere, entry.sphereCenter, sizeof entry.sphereCenter);
        oldSphere[3] = entry.sphereRadius;
        for (int a = 0; a < 3; ++a) entry.sphereCenter[a] = sphere[size_t(a)] * inv - o;
        entry.sphereRadius = sphere[3];
        float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        meshBoxAtKey(*mesh, boundsKey, lo, hi);
        for (int a = 0; a < 3; ++a) {
            entry.boundsMin[a] = lo[a] * (inv * s) - o;
            // The padding comes off the max corner, never past the min: a
            // thin mesh scaled down would otherwise turn inside out.
            entry.boundsMax[a] = std::max(hi[a] * (inv * s) - (o + kBoxPadding), entry.boundsMin[a]);
        }
        entry.boxTest = skeletal ? 0 : 1;
        const int32_t bone = entry.record ? entry.record->instanceIndex : -1;
        if (skeletal && bone >= 0 && palette && bone < paletteBones) {
            const float* m = palette + size_t(bone) * 16;
            const float x = entry.sphereCenter[0], y = entry.sphereCenter[1], z = entry.sphereCenter[2];
            for (int a = 0; a < 3; ++a) entry.sphereCenter[a] = m[a] * x + m[4 + a] * y + m[8 + a] * z + m[12 + a];
        }
        if (std::memcmp(oldSphere, entry.sphereCenter, sizeof entry.sphereCenter) != 0 ||
            std::memcmp(&oldSphere[3], &entry.sphereRadius, sizeof(float)) != 0)
            ++cullVolumeStamp;
    }
}

// --- Pick box ----------------------------------------------------------------------------

bool Model::hasPickCollection() const { return modelData && modelData->hitCollection != nullptr; }

void Model::setPickBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    pickBox[0] = minX;
    pickBox[1] = minY;
    pickBox[2] = minZ;
    pickBox[3] = maxX;
    pickBox[4] = maxY;
    pickBox[5] = maxZ;
    pickBoxEnabled = 1;
}

void Model::sizeToBounds() {
    float lo[3], hi[3];
    getBounds(lo, hi);
    width = hi[0] - lo[0];
    height = hi[1] - lo[1];
    depthSize = hi[2] - lo[2];
    dimensionsInvalidatedList.append(this);
}

}  // namespace keld
