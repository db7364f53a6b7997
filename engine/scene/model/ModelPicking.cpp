// Picking on a Model: rays against the pick box, the pick collection's
// triangles, the meshes' boxes, or the level-0 meshes' triangles, and the
// display object's hit tests built on them.

#include <algorithm>
#include <cmath>

#include "engine/core/math/Intersection.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ModelData.h"
#include "engine/resources/model/Rkm2Model.h"
#include "engine/scene/model/Model.h"

namespace keld {

namespace {

constexpr float kNoHitYet = 3.4028235e38f;

// The mesh's triangles at a frame, in model units scaled by `scale`. Meshes
// of other formats test in their own units and report no triangle.
float meshRayDistance(KeldModel& mesh, float frame, const float start[3], const float direction[3], float scale,
                      float* point, int32_t* triangle, int32_t testParameter) {
    if (auto* rkm = dynamic_cast<Rkm2Model*>(&mesh)) {
        return rkm->raycast(point, triangle, testParameter, frame, start[0], start[1], start[2], direction[0],
                            direction[1], direction[2], scale, 1.0f, 1.0f, 1.0f);
    }
    const float inverse = scale != 0.0f ? 1.0f / scale : 1.0f;
    const float local[3] = {start[0] * inverse, start[1] * inverse, start[2] * inverse};
    float hit[3] = {0.0f, 0.0f, 0.0f};
    const float distance = mesh.raycast(local, direction, frame, hit);
    if (distance < 0.0f) return distance;
    if (point) {
        for (int k = 0; k < 3; ++k) point[k] = hit[k] * scale;
    }
    if (triangle) *triangle = 0;
    return distance * scale;
}

}  // namespace

float Model::raycast(const float start[3], const float direction[3], float hitOut[3], bool anyHit,
                     KeldModel* meshFilter, int32_t testParameter, bool useLevel0) {
    const Vector3 localStart = globalToLocal(true, 0, start[0], start[1], start[2]);
    Vector3 d = globalToLocalPoint(direction[0], direction[1], direction[2]);
    const float s[3] = {localStart.x, localStart.y, localStart.z};
    // The hit point back in world space; the result is its distance from start.
    auto finish = [&](const float point[3]) {
        const Vector3 world = localToScreen(point[0], point[1], point[2], false);
        if (hitOut) {
            hitOut[0] = world.x;
            hitOut[1] = world.y;
            hitOut[2] = world.z;
        }
        const Vector3 delta = world - Vector3{start[0], start[1], start[2]};
        return std::sqrt(delta.dot(delta));
    };

    if (pickBoxEnabled) {
        float point[3];
        if (!rayIntersectsBox(nullptr, point, pickBox[0], pickBox[1], pickBox[2], pickBox[3], pickBox[4], pickBox[5],
                              s[0], s[1], s[2], d.x, d.y, d.z)) {
            return -1.0f;
        }
        lastHitMesh = nullptr;
        if (anyHit) return 1.0f;
        lastHitTriangle = 0;
        return finish(point);
    }

    KeldModelCollection* reference = modelData ? modelData->collection.get() : nullptr;
    if (!reference) return -1.0f;
    lastHitMesh = nullptr;
    float length = std::sqrt(d.dot(d));
    if (length == 0.0f) length = 1.0f;
    const float dir[3] = {d.x / length, d.y / length, d.z / length};
    lastHitTriangle = -1;
    const float frame = hasSkeletalAnimation() ? -1.0f : frameTime;
    KeldModelCollection* pick = modelData->hitCollection.get();
    KeldModelCollection* tested = useLevel0 ? reference : pick;

    float best = kNoHitYet;
    float bestPoint[3] = {0.0f, 0.0f, 0.0f};
    bool found = false;

    if (!tested) {
        // No pick collection: the visible meshes as boxes.
        const int32_t key = boundsKeyForFrame(frame);
        for (size_t i = 0; i < reference->meshes.size(); ++i) {
            const MeshSettings* settings = i < settingsByMesh.size() ? settingsByMesh[i] : nullptr;
            if (!settings || !settings->visible) continue;
            KeldModel* mesh = reference->meshes[i];
            float lo[3], hi[3];
            if (!meshBoxAtKey(*mesh, key, lo, hi)) continue;
            for (int k = 0; k < 3; ++k) {
                lo[k] *= modelScale;
                hi[k] *= modelScale;
            }
            float t = 0.0f, point[3];
            if (!rayIntersectsBox(&t, point, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], s[0], s[1], s[2], dir[0],
                                  dir[1], dir[2])) {
                continue;
            }
            if (anyHit) {
                lastHitMesh = mesh;
                return 1.0f;
            }
            if (t < best) {
                best = t;
                found = true;
                lastHitMesh = mesh;
                lastHitTriangle = 0;
                std::copy(point, point + 3, bestPoint);
            }
        }
        return found ? finish(bestPoint) : -1.0f;
    }

    // The settings of a mesh of the tested collection.
    auto settingsOf = [&](size_t i, const KeldModel& mesh) -> const MeshSettings* {
        if (tested == pick) return i < pickSettingsByMesh.size() ? pickSettingsByMesh[i] : nullptr;
        if (tested == reference) return i < settingsByMesh.size() ? settingsByMesh[i] : nullptr;
        return findMeshSettings(mesh.name);
    };
    for (size_t i = 0; i < tested->meshes.size(); ++i) {
        KeldModel* mesh = tested->meshes[i];
        if (meshFilter && mesh != meshFilter) continue;
        const MeshSettings* settings = settingsOf(i, *mesh);
        if (settings && !settings->visible) continue;
        if (anyHit) {
            if (meshRayDistance(*mesh, frame, s, dir, modelScale, nullptr, nullptr, testParameter) > 0.0f) {
                lastHitMesh = mesh;
                return 1.0f;
            }
            continue;
        }
        float point[3];
        int32_t triangle = -1;
        const float t = meshRayDistance(*mesh, frame, s, dir, modelScale, point, &triangle, testParameter);
        if (t >= 0.0f && t < best) {
            best = t;
            found = true;
            lastHitMesh = mesh;
            lastHitTriangle = triangle;
            std::copy(point, point + 3, bestPoint);
        }
    }
    return found ? finish(bestPoint) : -1.0f;
}

float Model::rayHitDistance(ScreenRay& ray, const InputEvent* event, bool recursive, bool firstHit, float px,
                            float py) {
    if (!layer) return -1.0f;
    if (!getScreenRay(event, px, py, ray)) return -1.0f;
    const float start[3] = {ray.start.x, ray.start.y, ray.start.z};
    const float direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    float hit[3];
    float d = raycast(start, direction, hit, firstHit, nullptr, -1, false);
    if (d > 0.0f && !firstHit) ray.hit = {hit[0], hit[1], hit[2]};
    if (recursive && (!firstHit || d < 0.0f)) {
        ScreenRay childRay = ray;
        const float d2 = DisplayObject::rayHitDistance(childRay, event, true, firstHit, px, py);
        if (d2 > 0.0f && (d2 < d || d < 0.0f)) {
            ray.hit = childRay.hit;
            d = d2;
        }
    }
    return d;
}

bool Model::hitTestPoint(const InputEvent* event, bool recursive, float px, float py) {
    (void)recursive;
    ScreenRay scratch;
    return rayHitDistance(scratch, event, true, true, px, py) > 0.0f;
}

float Model::intersectRay(const Vector3& start, const Vector3& direction, Vector3* hitOut, bool recursive) {
    return intersectRay(start, direction, hitOut, false, recursive);
}

float Model::intersectRay(const Vector3& start, const Vector3& direction, Vector3* hitOut, bool useLevel0,
                          bool recursive) {
    const float s[3] = {start.x, start.y, start.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    float hit[3];
    float distance = raycast(s, d, hit, hitOut == nullptr, nullptr, -1, useLevel0);
    if (hitOut && distance >= 0.0f) *hitOut = {hit[0], hit[1], hit[2]};
    if (!recursive) return distance;
    if (!hitOut) {
        if (distance >= 0.0f) return distance;
        const float child = DisplayObject::intersectRay(start, direction, nullptr, true);
        return child > 0.0f ? child : distance;
    }
    Vector3 childHit;
    const float child = DisplayObject::intersectRay(start, direction, &childHit, true);
    if (child > 0.0f && (distance < 0.0f || child < distance)) {
        distance = child;
        *hitOut = childHit;
    }
    return distance;
}

}  // namespace keld
