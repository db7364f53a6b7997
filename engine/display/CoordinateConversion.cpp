// Points and directions carried between a display object's space, its
// root's (the layer's) and the screen; the screen ray; the default hit
// tests, which only ask the children.
#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/math/Matrix.h"
#include "engine/display/DisplayObject.h"
#include "engine/graphics/providers/UIBounds.h"

namespace keld {

namespace {

ScreenRaySource installedRaySource = nullptr;

bool hasCustomMatrix(const DisplayObject* o) { return (o->flags & kFlagCustomMatrix) && o->customMatrix; }

// Applies a 3 x 3 rotation basis (column-major) to the point.
void rotate(const float* r, float& px, float& py, float& pz) {
    const float nx = r[0] * px + r[3] * py + r[6] * pz;
    const float ny = r[1] * px + r[4] * py + r[7] * pz;
    const float nz = r[2] * px + r[5] * py + r[8] * pz;
    px = nx, py = ny, pz = nz;
}

// The basis of an object that turns, brought up to date; null for one that
// does not (all angles 0 and alwaysRotate off).
const float* rotationOf(DisplayObject* o) {
    if (!o->alwaysRotate && o->rotationX == 0.0f && o->rotationY == 0.0f && o->rotationZ == 0.0f) return nullptr;
    if (o->flags & kFlagRotationDirty) o->updateRotationMatrix();
    return o->rotationMatrix;
}

// Stage units to screen units: the UI scale, less the safe area's left and
// top insets.
void toScreenUnits(float& px, float& py) {
    const IUIBounds* bounds = uiBounds();
    const float scale = bounds ? bounds->scale() : uiScale();
    px *= scale;
    py *= scale;
    if (bounds) {
        px -= bounds->getX();
        py -= bounds->getY();
    }
}

}  // namespace

ScreenRaySource setScreenRaySource(ScreenRaySource source) {
    const ScreenRaySource previous = installedRaySource;
    installedRaySource = source;
    return previous;
}

ScreenRaySource screenRaySource() { return installedRaySource; }

// --- Up to the root --------------------------------------------------------------------

Vector2 DisplayObject::localToGlobal2D(bool minusPivot, bool inScreenUnits, float px, float py) {
    if (minusPivot && !hasCustomMatrix(this)) {
        px -= pivotX;
        py -= pivotY;
    }
    DisplayObject* a = this;
    for (; a->parent; a = a->parent) {
        if (hasCustomMatrix(a)) {
            const float* m = a->customMatrix.get();
            const float nx = m[0] * px + m[4] * py + m[8] + m[12];
            const float ny = m[1] * px + m[5] * py + m[9] + m[13];
            px = nx;
            py = ny;
            continue;
        }
        if (a != this) {
            px -= a->pivotX * a->pivotWeightSelf;
            py -= a->pivotY * a->pivotWeightSelf;
        }
        px *= a->scaleX;
        py *= a->scaleY;
        if (const float* r = rotationOf(a)) {
            const float nx = r[0] * px + r[3] * py;
            const float ny = r[1] * px + r[4] * py;
            px = nx;
            py = ny;
        }
        px += a->x;
        py += a->y;
    }
    px = px * a->scaleX + a->x;
    py = py * a->scaleY + a->y;
    if (inScreenUnits) toScreenUnits(px, py);
    return {px, py};
}

Vector3 DisplayObject::localToGlobal(const DisplayObject* stop, bool minusPivot, float px, float py, float pz) {
    if (minusPivot && !hasCustomMatrix(this)) {
        px -= pivotX;
        py -= pivotY;
        pz -= pivotZ;
    }
    DisplayObject* a = this;
    for (; a->parent; a = a->parent) {
        if (a == stop) return {px, py, pz};
        if (hasCustomMatrix(a)) {
            const float* m = a->customMatrix.get();
            const float nx = m[0] * px + m[4] * py + m[8] * pz + m[12];
            const float ny = m[1] * px + m[5] * py + m[9] * pz + m[13];
            const float nz = m[2] * px + m[6] * py + m[10] * pz + m[14];
            px = nx, py = ny, pz = nz;
            continue;
        }
        if (a != this) {
            px -= a->pivotX * a->pivotWeightSelf;
            py -= a->pivotY * a->pivotWeightSelf;
            pz -= a->pivotZ * a->pivotWeightSelf;
        }
        px *= a->scaleX;
        py *= a->scaleY;
        pz *= a->scaleZ;
        if (const float* r = rotationOf(a)) rotate(r, px, py, pz);
        px += a->x;
        py += a->y;
        pz += a->z;
    }
    if (a == stop) return {px, py, pz};
    return {px * a->scaleX + a->x, py * a->scaleY + a->y, pz * a->scaleZ + a->z};
}

Vector3 DisplayObject::localToGlobalPoint(float px, float py, float pz) {
    for (DisplayObject* a = this; a->parent; a = a->parent) {
        px *= a->scaleX;
        py *= a->scaleY;
        pz *= a->scaleZ;
        if (const float* r = rotationOf(a)) rotate(r, px, py, pz);
    }
    return {px, py, pz};
}

Vector3 DisplayObject::localToScreen(float px, float py, float pz, bool inScreenUnits) {
    Vector3 p = localToGlobal(nullptr, false, px, py, pz);
    if (inScreenUnits) toScreenUnits(p.x, p.y);
    return p;
}

// --- Down from the root -------------------------------------------------------------------

Vector3 DisplayObject::globalToLocal(bool addPivot, int32_t depth, float px, float py, float pz) {
    Vector3 p{px, py, pz};
    if (parent) p = parent->globalToLocal(false, depth + 1, p.x, p.y, p.z);
    if (hasCustomMatrix(this)) {
        float inverse[16];
        if (!invertMatrix4(inverse, customMatrix.get())) return p;
        const float in[4] = {p.x, p.y, p.z, 1.0f};
        float out[4];
        transformVector4(out, in, inverse);
        return {out[0], out[1], out[2]};
    }
    p = {p.x - x, p.y - y, p.z - z};
    if (const float* r = rotationOf(this)) {
        p = {r[0] * p.x + r[1] * p.y + r[2] * p.z, r[3] * p.x + r[4] * p.y + r[5] * p.z,
             r[6] * p.x + r[7] * p.y + r[8] * p.z};
    }
    p = {p.x / scaleX, p.y / scaleY, p.z / scaleZ};
    if (addPivot || (depth > 0 && pivotWeightSelf > 0.0f)) p = {p.x + pivotX, p.y + pivotY, p.z + pivotZ};
    return p;
}

Vector2 DisplayObject::globalToLocal2D(bool addPivot, int32_t depth, float px, float py) {
    Vector2 p{px, py};
    if (parent) p = parent->globalToLocal2D(false, depth + 1, p.x, p.y);
    if (hasCustomMatrix(this)) {
        float inverse[16];
        if (!invertMatrix4(inverse, customMatrix.get())) return p;
        const float in[4] = {p.x, p.y, 0.0f, 1.0f};
        float out[4];
        transformVector4(out, in, inverse);
        return {out[0], out[1]};
    }
    p = {p.x - x, p.y - y};
    if (const float* r = rotationOf(this)) p = {r[0] * p.x + r[1] * p.y, r[3] * p.x + r[4] * p.y};
    p = {p.x / scaleX, p.y / scaleY};
    if (addPivot || (depth > 0 && pivotWeightSelf > 0.0f)) p = {p.x + pivotX, p.y + pivotY};
    return p;
}

Vector3 DisplayObject::globalToLocalPoint(float px, float py, float pz) {
    Vector3 p{px, py, pz};
    if (parent) p = parent->globalToLocalPoint(p.x, p.y, p.z);
    if (const float* r = rotationOf(this)) {
        p = {r[0] * p.x + r[1] * p.y + r[2] * p.z, r[3] * p.x + r[4] * p.y + r[5] * p.z,
             r[6] * p.x + r[7] * p.y + r[8] * p.z};
    }
    return {p.x / scaleX, p.y / scaleY, p.z / scaleZ};
}

// --- Screen ray and hit tests ---------------------------------------------------------------

bool DisplayObject::getScreenRay(const InputEvent* event, float px, float py, ScreenRay& out) {
    if (event && event->device == kInputDeviceRay) {
        out.start = {event->rayStart[0], event->rayStart[1], event->rayStart[2]};
        out.direction = {event->rayDirection[0], event->rayDirection[1], event->rayDirection[2]};
        return true;
    }
    if (!layer || !installedRaySource) return false;
    return installedRaySource(*layer, px, py, out);
}

bool DisplayObject::hitTestPoint(const InputEvent* event, bool recursive, float px, float py) {
    if (!recursive || !hasChildren()) return false;
    PinnedChildren pinned(generations_);
    for (DisplayObject* child : pinned) {
        if (child->hitTestPoint(event, true, px, py)) return true;
    }
    return false;
}

float DisplayObject::rayHitDistance(ScreenRay& ray, const InputEvent* event, bool recursive, bool firstHit, float px,
                                    float py) {
    if (!recursive || !hasChildren()) return -1.0f;
    PinnedChildren pinned(generations_);
    float nearest = -1.0f;
    for (DisplayObject* child : pinned) {
        ScreenRay childRay = ray;
        const float distance = child->rayHitDistance(childRay, event, true, firstHit, px, py);
        if (!(distance > 0.0f)) continue;
        if (firstHit) {
            ray.hit = childRay.hit;
            return 1.0f;
        }
        if (nearest < 0.0f || distance < nearest) {
            nearest = distance;
            ray.hit = childRay.hit;
        }
    }
    return nearest;
}

float DisplayObject::intersectRay(const Vector3& start, const Vector3& direction, Vector3* hitOut, bool recursive) {
    if (!recursive || !hasChildren()) return -1.0f;
    PinnedChildren pinned(generations_);
    float nearest = -1.0f;
    for (DisplayObject* child : pinned) {
        Vector3 hit;
        const float distance = child->intersectRay(start, direction, hitOut ? &hit : nullptr, true);
        if (distance > 0.0f && (nearest < 0.0f || distance < nearest)) {
            nearest = distance;
            if (hitOut) *hitOut = hit;
        }
    }
    return nearest;
}

}  // namespace keld
