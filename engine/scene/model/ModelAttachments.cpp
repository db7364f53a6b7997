// Attach points of a model and the objects attached to them: points that
// move with the frame animation (dummies) or ride on a bone, and the
// placement of attached objects whenever the model's frame changes.

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ModelData.h"
#include "engine/scene/animation/BoneController.h"
#include "engine/scene/animation/BoneControllerCollection.h"
#include "engine/scene/model/Model.h"

namespace keld {

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The point of that name bound to a bone; -1 when none.
int32_t boundPoint(const KeldModelCollection& c, const std::string& name) {
    for (size_t p = 0; p < c.pointNames.size(); ++p) {
        if (c.pointNames[p] == name && p < c.pointBones.size() && c.pointBones[p] >= 0 && p < c.pointPositions.size()) {
            return int32_t(p);
        }
    }
    return -1;
}

bool hasDummy(const KeldModelCollection& c, const std::string& name) {
    return std::find(c.dummyNames.begin(), c.dummyNames.end(), name) != c.dummyNames.end();
}

// m's 3 x 3 part times v.
void rotateModelAttachments(const float* m, const float v[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
}

}  // namespace

KeldModelCollection* Model::referenceCollection() const { return modelData ? modelData->collection.get() : nullptr; }

bool Model::boneWorld(int32_t bone, float out[16]) const {
    const animation::BoneController* track = leafTrack();
    if (!track || !collection || bone < 0 || size_t(bone) >= collection->bones.size()) return false;
    float root[3] = {0, 0, 0};
    track->getRootOffset(root);
    collection->boneWorldMatrix(*track, bone, out, root);
    return true;
}

void Model::getAttachPointMatrix(const std::string& name, float out[16]) {
    std::memcpy(out, kIdentity, sizeof kIdentity);
    const KeldModelCollection* reference = referenceCollection();
    const int32_t point = reference ? boundPoint(*reference, name) : -1;
    if (point >= 0 && boneWorld(reference->pointBones[size_t(point)], out)) {
        const int32_t bone = reference->pointBones[size_t(point)];
        float extra[3] = {0, 0, 0};
        const uint32_t slot = size_t(bone) < collection->boneControllerIndex.size()
                                  ? collection->boneControllerIndex[size_t(bone)]
                                  : kNoPoseSlot;
        if (slot != kNoPoseSlot && !boneControllers->getExtraChannelValue(name, int32_t(slot), extra)) {
            extra[0] = extra[1] = extra[2] = 0.0f;
        }
        float moved[3];
        rotateModelAttachments(out, reference->pointPositions[size_t(point)].data(), moved);
        for (int k = 0; k < 3; ++k) out[12 + k] += moved[k];
        rotateModelAttachments(out, extra, moved);
        for (int k = 0; k < 3; ++k) out[12 + k] += moved[k];
    } else if (collection && !boneWorld(collection->findBone(name), out)) {
        std::memcpy(out, kIdentity, sizeof kIdentity);
    }
    if (axisFactorX != 1.0f) {
        // Half a turn about y: the x and z rows change sign.
        for (int col = 0; col < 4; ++col) {
            out[col * 4] = -out[col * 4];
            out[col * 4 + 2] = -out[col * 4 + 2];
        }
    }
}

void Model::applyAttachPointMatrix(Object3D* object, const float matrix[16], uint32_t flagBits) {
    auto* target = dynamic_cast<DisplayObject*>(object);
    if (!target) return;
    target->layer = layer;
    std::memcpy(target->ensureCustomMatrix(), matrix, 16 * sizeof(float));
    target->flags |= flagBits;
    float* world = target->worldMatrix();
    std::memcpy(world, matrix, 16 * sizeof(float));
    const float scale[3] = {target->scaleX, target->scaleY, target->scaleZ};
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 4; ++row) world[col * 4 + row] *= scale[col];
    }
    target->x = matrix[12];
    target->y = matrix[13];
    target->z = matrix[14];
    target->markWorldMoved();
}

void Model::placeAtPoint(Object3D* object, const std::array<float, 3>& position, const float rotation[3]) {
    object->x = position[0] * modelScale * axisFactorX;
    object->y = position[1] * modelScale * axisFactorY;
    object->z = position[2] * modelScale * axisFactorZ;
    object->flags |= kFlagsRotationChanged | (flags & kFlagIn3DLayer);
    object->rotationX = rotation[0];
    object->rotationY = rotation[1];
    object->rotationZ = rotation[2];
    rotationInvalidatedObjects.append(object);
    object->markWorldMoved();
    if (auto* target = dynamic_cast<DisplayObject*>(object)) target->layer = layer;
}

void Model::placeAttachment(const std::string& name, Object3D* object) {
    KeldModelCollection* reference = referenceCollection();
    if (!reference || !object) return;
    if (hasSkeletalAnimation()) {
        float m[16];
        getAttachPointMatrix(name, m);
        applyAttachPointMatrix(object, m, kFlagCustomMatrix | kFlagLocalTransform | (flags & kFlagIn3DLayer));
        return;
    }
    float rotation[3] = {0, 0, 0};
    const std::array<float, 3> position = reference->dummyTransform(name, rotation, frameTime);
    if (axisFactorX != 1.0f) rotation[1] += 180.0f;
    placeAtPoint(object, position, rotation);
}

void Model::updateAttachments() {
    KeldModelCollection* reference = referenceCollection();
    if (attachmentsByPoint.empty() || !reference) return;
    const bool skeletal = hasSkeletalAnimation();
    for (auto& [name, objects] : attachmentsByPoint) {
        if (skeletal) {
            float m[16];
            getAttachPointMatrix(name, m);
            for (Object3D* object : objects) {
                applyAttachPointMatrix(object, m, kFlagCustomMatrix | kFlagLocalTransform | (flags & kFlagIn3DLayer));
            }
            continue;
        }
        float rotation[3] = {0, 0, 0};
        const std::array<float, 3> position = reference->dummyTransform(name, rotation, frameTime);
        if (axisFactorX != 1.0f) rotation[1] += 180.0f;
        for (Object3D* object : objects) placeAtPoint(object, position, rotation);
    }
}

bool Model::hasAttachPoint(const std::string& name) {
    KeldModelCollection* reference = referenceCollection();
    return reference && reference->hasAttachment(name);
}

std::vector<std::string> Model::getAttachPointNames() const {
    const KeldModelCollection* reference = referenceCollection();
    return reference ? reference->dummyNames : std::vector<std::string>();
}

bool Model::attachPointLocal(const std::string& name, float position[3], float rotation[3]) {
    KeldModelCollection* reference = referenceCollection();
    if (!reference) return false;
    float r[3] = {0, 0, 0};
    if (hasSkeletalAnimation()) {
        const int32_t point = boundPoint(*reference, name);
        float m[16];
        if (point < 0 || !boneWorld(reference->pointBones[size_t(point)], m)) return false;
        const std::array<float, 3>& offset = reference->pointPositions[size_t(point)];
        rotateModelAttachments(m, offset.data(), position);
        for (int k = 0; k < 3; ++k) position[k] += m[12 + k];
        if (size_t(point) < reference->pointRotations.size()) rotateModelAttachments(m, reference->pointRotations[size_t(point)].data(), r);
    } else {
        if (!hasDummy(*reference, name)) return false;
        const std::array<float, 3> p = reference->dummyTransform(name, r, frameTime);
        for (int k = 0; k < 3; ++k) position[k] = p[size_t(k)] * modelScale;
        if (axisFactorX != 1.0f) r[1] += 180.0f;
    }
    position[0] *= axisFactorX;
    position[1] *= axisFactorY;
    position[2] *= axisFactorZ;
    if (rotation) std::memcpy(rotation, r, sizeof r);
    return true;
}

std::array<float, 3> Model::getAttachPointPosition(const std::string& name, bool inWorld) {
    float p[3];
    if (!attachPointLocal(name, p, nullptr)) return {0.0f, 0.0f, 0.0f};
    if (!inWorld) return {p[0], p[1], p[2]};
    const Vector3 world = localToScreen(p[0], p[1], p[2], false);
    return {world.x, world.y, world.z};
}

bool Model::getAttachPointPosition(std::string_view name, bool inWorld, Vector3& out) {
    float p[3];
    if (!attachPointLocal(std::string(name), p, nullptr)) return false;
    out = inWorld ? localToScreen(p[0], p[1], p[2], false) : Vector3{p[0], p[1], p[2]};
    return true;
}

void Model::getAttachPointTransform(const std::string& name, float positionOut[3], float rotationOut[3],
                                    bool inWorld) {
    if (!attachPointLocal(name, positionOut, rotationOut)) {
        for (int k = 0; k < 3; ++k) positionOut[k] = rotationOut[k] = 0.0f;
        return;
    }
    if (!inWorld) return;
    const Vector3 p = localToGlobal(nullptr, false, positionOut[0], positionOut[1], positionOut[2]);
    const Vector3 r = localToGlobalPoint(rotationOut[0], rotationOut[1], rotationOut[2]);
    positionOut[0] = p.x;
    positionOut[1] = p.y;
    positionOut[2] = p.z;
    rotationOut[0] = r.x;
    rotationOut[1] = r.y;
    rotationOut[2] = r.z;
}

// --- Attachments ---------------------------------------------------------------------

void Model::attach(const std::string& name, Object3D* object) {
    auto* child = dynamic_cast<DisplayObject*>(object);
    if (!child) return;
    if (!child->parent) addChild(child);
    // Something that belongs elsewhere is not taken away from it.
    if (child->parent != this) return;
    detach(object);
    child->notifiesLayerQueue = 0;
    attachmentsByPoint[name].insert(object);
    attachPointByObject[object] = name;
    if (referenceCollection()) {
        placeAttachment(name, object);
    } else {
        attachmentsPending = 1;
    }
}

void Model::detach(Object3D* object) {
    auto it = attachPointByObject.find(object);
    if (it == attachPointByObject.end()) return;
    auto point = attachmentsByPoint.find(it->second);
    if (point != attachmentsByPoint.end()) {
        point->second.erase(object);
        if (point->second.empty()) attachmentsByPoint.erase(point);
    }
    attachPointByObject.erase(it);
}

std::string Model::getAttachPointOf(Object3D* object) const {
    auto it = attachPointByObject.find(object);
    return it == attachPointByObject.end() ? std::string() : it->second;
}

bool Model::isAttached(const std::string& name, Object3D* object) const {
    auto it = attachPointByObject.find(object);
    if (it == attachPointByObject.end()) return false;
    if (name.empty()) return true;
    if (it->second != name) return false;
    auto point = attachmentsByPoint.find(name);
    return point != attachmentsByPoint.end() && point->second.count(object) != 0;
}

bool Model::isAttachedAnywhere(Object3D* object) const { return isAttached(std::string(), object); }

void Model::destroyAttachments(const std::string& name) {
    auto point = attachmentsByPoint.find(name);
    if (point == attachmentsByPoint.end()) return;
    // destroyChild detaches through removeChild, which changes the set.
    const std::vector<Object3D*> objects(point->second.begin(), point->second.end());
    for (Object3D* object : objects) {
        if (auto* child = dynamic_cast<DisplayObject*>(object)) destroyChild(child);
    }
}

DisplayObject* Model::removeChild(DisplayObject* child) {
    detach(child);
    return DisplayObject::removeChild(child);
}

void Model::removeAllChildren() {
    DisplayObject::removeAllChildren();
    attachmentsByPoint.clear();
    attachPointByObject.clear();
}

void Model::destroyAllChildren() {
    DisplayObject::destroyAllChildren();
    attachmentsByPoint.clear();
    attachPointByObject.clear();
}

}  // namespace keld
