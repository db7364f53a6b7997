#include "engine/display/Object3D.h"

#include <cmath>
#include <cstddef>

#include "engine/core/math/TrigTables.h"
#include "engine/data/Data.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/display/LayerFrameStore.h"

namespace keld {

Object3D::RotationList Object3D::rotationInvalidatedObjects;
Object3D::CumulativeList Object3D::cumulativeInvalidatedList;
uint64_t Object3D::worldStampCounter_ = 0;

// The world matrix's inputs are compared as one run of floats.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(Object3D, axisFactorZ) - offsetof(Object3D, x) ==
              (Object3D::kWorldInputCount - 1) * sizeof(float));
#pragma GCC diagnostic pop

namespace {

// Degrees per radian as the float 57.29578, widened: the direction angles are
// formed in double precision and stored as float.
constexpr double kDegreesPerRadianWide = double(kDegreesPerRadian);

}  // namespace

Object3D::Object3D() {
    className_ = "Object3D";
    invalidationTarget = this;
}

Object3D::~Object3D() {
    // Left its threads first, so normally back home already.
    if (worldStore_) worldStore_->releaseWorldBlock(this);
}

void Object3D::queueRotation() {
    if (invalidationTarget) rotationInvalidatedObjects.append(invalidationTarget);
}

void Object3D::queueCumulative() {
    if (invalidationTarget) cumulativeInvalidatedList.append(invalidationTarget);
}

void Object3D::markAncestorsMoved() {
    for (Object3D* a = parent; a && !(a->worldMarks & kSubtreeMoved); a = a->parent) a->worldMarks |= kSubtreeMoved;
}

void Object3D::setPosition(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
    flags |= kFlagLocalTransform;
    markWorldMoved();
}

void Object3D::moveTowards(float tx, float ty, float tz, float distance) {
    const float dx = tx - x, dy = ty - y, dz = tz - z;
    if (dx == 0.0f && dy == 0.0f && dz == 0.0f) return;
    float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0.0f) length = 1.0f;
    const float step = distance / length;
    setPosition(x + dx * step, y + dy * step, z + dz * step);
}

void Object3D::setRotation(float rx, float ry, float rz) {
    rotationX = rx;
    rotationY = ry;
    rotationZ = rz;
    flags |= kFlagsRotationChanged;
    queueRotation();
    markWorldMoved();
}

void Object3D::setRotationZ(float rz) {
    rotationZ = rz;
    flags |= kFlagLocalTransform | kFlagRotationDirty | kFlagSinCosZ;
    queueRotation();
    markWorldMoved();
}

void Object3D::setScale(float sx, float sy, float sz) {
    scaleX = sx;
    scaleY = sy;
    scaleZ = sz;
    flags |= kFlagLocalTransform;
    queueCumulative();
    markWorldMoved();
}

void Object3D::setPivot(float px, float py, float pz) {
    pivotX = px;
    pivotY = py;
    pivotZ = pz;
    if (std::fabs(px) >= 0.001f || std::fabs(py) >= 0.001f || std::fabs(pz) >= 0.001f) {
        flags |= kFlagPivot;
    } else {
        flags &= ~uint32_t(kFlagPivot);
    }
    markWorldMoved();
}

bool rotationBasis(int order, const float s[3], const float c[3], float m[9]) {
    const float sx = s[0], sy = s[1], sz = s[2];
    const float cx = c[0], cy = c[1], cz = c[2];
    switch (order) {
        case 0:  // Rz Rx Ry
            m[0] = cy * cz - sx * sy * sz, m[1] = -cx * sz, m[2] = sy * cz + sx * cy * sz;
            m[3] = cy * sz + sx * sy * cz, m[4] = cx * cz, m[5] = sy * sz - sx * cy * cz;
            m[6] = -cx * sy, m[7] = sx, m[8] = cx * cy;
            return true;
        case 1:  // Ry Rz Rx
            m[0] = cy * cz, m[1] = sx * sy - cx * cy * sz, m[2] = cx * sy + sx * cy * sz;
            m[3] = sz, m[4] = cx * cz, m[5] = -sx * cz;
            m[6] = -sy * cz, m[7] = sx * cy + cx * sy * sz, m[8] = cx * cy - sx * sy * sz;
            return true;
        case 2:  // Rx Ry Rz
            m[0] = cy * cz, m[1] = -cy * sz, m[2] = sy;
            m[3] = cx * sz + sx * sy * cz, m[4] = cx * cz - sx * sy * sz, m[5] = -sx * cy;
            m[6] = sx * sz - cx * sy * cz, m[7] = sx * cz + cx * sy * sz, m[8] = cx * cy;
            return true;
        case 3:  // Rx Rz Ry
            m[0] = cy * cz, m[1] = -sz, m[2] = sy * cz;
            m[3] = sx * sy + cx * cy * sz, m[4] = cx * cz, m[5] = cx * sy * sz - sx * cy;
            m[6] = sx * cy * sz - cx * sy, m[7] = sx * cz, m[8] = cx * cy + sx * sy * sz;
            return true;
        case 4:  // Rz Ry Rx
            m[0] = cy * cz, m[1] = sx * sy * cz - cx * sz, m[2] = sx * sz + cx * sy * cz;
            m[3] = cy * sz, m[4] = cx * cz + sx * sy * sz, m[5] = cx * sy * sz - sx * cz;
            m[6] = -sy, m[7] = sx * cy, m[8] = cx * cy;
            return true;
        case 5:  // Ry Rx Rz
            m[0] = cy * cz + sx * sy * sz, m[1] = sx * sy * cz - cy * sz, m[2] = cx * sy;
            m[3] = cx * sz, m[4] = cx * cz, m[5] = -sx;
            m[6] = sx * cy * sz - sy * cz, m[7] = sy * sz + sx * cy * cz, m[8] = cx * cy;
            return true;
        default:
            return false;
    }
}

void Object3D::updateRotationMatrix() {
    if (flags & kFlagBillboard) {
        // Only a DisplayObject is ever an Object3D.
        auto* self = static_cast<DisplayObject*>(this);
        Layer* layer = self->layer;
        // Without a layer there is no camera to face: keep everything, dirty
        // bits included, until the object gets one.
        if (!layer) return;
        LayerCameraView view;
        if (layer->cameraView(view)) {
            const float cameraX = view.rotationX, cameraY = view.rotationY;
            float sumX = 0.0f, sumY = 0.0f;
            for (DisplayObject* a = self->parent; a && a != layer; a = a->parent) {
                sumX += a->rotationX;
                sumY += a->rotationY;
            }
            if (!(flags & kFlagBillboardUpright)) {
                rotationX = cameraX - sumX;
                rotationY = cameraY - sumY;
                flags |= kFlagSinCosX | kFlagSinCosY;
            } else {
                rotationY = cameraY - sumY;
                flags |= kFlagSinCosY;
            }
        }
    }
    const SinCos* table = sinCosTable();
    const float angles[3] = {rotationX, rotationY, rotationZ};
    for (int axis = 0; axis < 3; ++axis) {
        if (!(flags & (uint32_t(kFlagSinCosX) << axis))) continue;
        const SinCos& entry = table[sinCosIndex(angles[axis])];
        rotationSin[axis] = entry.sin;
        rotationCos[axis] = entry.cos;
    }
    rotationBasis(rotationOrder, rotationSin, rotationCos, rotationMatrix);
    flags &= ~uint32_t(kFlagRotationDirty | kFlagSinCosX | kFlagSinCosY | kFlagSinCosZ);
    markWorldMoved();
}

Vector3 Object3D::getForwardVector() {
    updateRotationMatrix();
    return {-rotationMatrix[6], -rotationMatrix[7], -rotationMatrix[8]};
}

Vector3 Object3D::getUpVector() {
    updateRotationMatrix();
    return {rotationMatrix[3], rotationMatrix[4], rotationMatrix[5]};
}

Vector3 Object3D::getRightVector() {
    updateRotationMatrix();
    return {rotationMatrix[0], rotationMatrix[1], rotationMatrix[2]};
}

void Object3D::setDirectionFromTo(float fromX, float fromY, float fromZ, float toX, float toY, float toZ) {
    setDirection(toX - fromX, toY - fromY, toZ - fromZ);
}

void Object3D::lookAt(float tx, float ty, float tz) { setDirection(tx - x, ty - y, tz - z); }

void Object3D::setDirection(float dx, float dy, float dz) {
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (std::fabs(length) < 0.0001f) return;
    const float nx = dx / length, ny = dy / length, nz = dz / length;
    rotationX = float(-portableAsin(double(ny)) * kDegreesPerRadianWide);
    if (ny >= 1.0f || ny <= -1.0f) {
        rotationY = 0.0f;
    } else {
        const float h = std::sqrt(nx * nx + nz * nz);
        if (h == 0.0f) {
            rotationY = 0.0f;
        } else {
            const float sine = std::fmin(std::fmax(nx / h, -1.0f), 1.0f);
            const float cosine = std::fmin(std::fmax(nz / h, -1.0f), 1.0f);
            const double a = portableAsin(double(sine)) * kDegreesPerRadianWide;
            if (cosine >= 1.0f) {
                rotationY = 180.0f;
            } else if (cosine > 0.0f) {
                rotationY = float(a >= 0.0 ? 180.0 - a : -180.0 - a);
            } else {
                rotationY = float(a);
            }
        }
    }
    rotationZ = 0.0f;
    flags |= kFlagsRotationChanged;
    queueRotation();
    markWorldMoved();
}

Vector3 Object3D::getLookAtRotation(float tx, float ty, float tz) {
    const float oldX = rotationX, oldY = rotationY, oldZ = rotationZ;
    lookAt(tx, ty, tz);
    const Vector3 angles{rotationX, rotationY, rotationZ};
    rotationX = oldX;
    rotationY = oldY;
    rotationZ = oldZ;
    flags |= kFlagsRotationChanged;
    queueRotation();
    markWorldMoved();
    return angles;
}

void Object3D::applyAttributes(const Data& node) {
    EventDispatcher::applyAttributes(node);
    auto read = [&node](const char* key, float& out) {
        const Data* entry = node.find(key);
        if (!entry || entry->text().empty()) return false;
        out = entry->floatValue();
        return true;
    };
    float value = 0.0f;
    if (read("x", value)) x = value, flags |= kFlagLocalTransform, markWorldMoved();
    if (read("y", value)) y = value, flags |= kFlagLocalTransform, markWorldMoved();
    if (read("z", value)) z = value, flags |= kFlagLocalTransform, markWorldMoved();
    if (read("rotationX", value)) {
        rotationX = value;
        flags |= kFlagLocalTransform | kFlagRotationDirty | kFlagSinCosX;
        queueRotation();
    }
    if (read("rotationY", value)) {
        rotationY = value;
        flags |= kFlagLocalTransform | kFlagRotationDirty | kFlagSinCosY;
        queueRotation();
    }
    if (read("rotationZ", value)) {
        rotationZ = value;
        flags |= kFlagLocalTransform | kFlagRotationDirty | kFlagSinCosZ;
        queueRotation();
    }
    bool scaled = false;
    if (read("scaleX", value)) scaleX = value, scaled = true;
    if (read("scaleY", value)) scaleY = value, scaled = true;
    if (read("scaleZ", value)) scaleZ = value, scaled = true;
    if (read("scaleAll", value)) scaleX = scaleY = scaleZ = value, scaled = true;
    if (scaled) {
        flags |= kFlagLocalTransform;
        queueCumulative();
        markWorldMoved();
    }
}

}  // namespace keld
