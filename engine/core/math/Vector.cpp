#include "engine/core/math/Vector.h"

#include <cmath>

#include "engine/core/math/TrigTables.h"

namespace keld {

float Vector3::length() const { return std::sqrt(lengthSquared()); }

void Vector3::normalize() {
    const float len = length();
    if (len > 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    }
}

float squaredDistance3DPoints(float x1, float y1, float z1, float x2, float y2, float z2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float dz = z2 - z1;
    return dx * dx + dy * dy + dz * dz;
}

float distance3D(float x1, float y1, float z1, float x2, float y2, float z2) {
    return std::sqrt(squaredDistance3DPoints(x1, y1, z1, x2, y2, z2));
}

float distance3D(const Vector3& a, const Vector3& b) { return distance3D(a.x, a.y, a.z, b.x, b.y, b.z); }

namespace {

// Turns the pair (u, w) by the angle: u' = u cos - w sin, w' = u sin + w cos.
void turnPair(float& u, float& w, const SinCos& sc) {
    const float nu = u * sc.cos - w * sc.sin;
    const float nw = u * sc.sin + w * sc.cos;
    u = nu;
    w = nw;
}

void turnPair(float& u, float& w, float degrees) { turnPair(u, w, sinCosDegrees(degrees)); }

}  // namespace

void rotateAboutX(float v[3], float degrees) { turnPair(v[1], v[2], degrees); }
void rotateAboutX(Vector3& v, float degrees) { turnPair(v.y, v.z, degrees); }
void rotateAboutY(float v[3], float degrees) { turnPair(v[2], v[0], degrees); }
void rotateAboutY(Vector3& v, float degrees) { turnPair(v.z, v.x, degrees); }
void rotateVector2(float v[2], float degrees) { turnPair(v[0], v[1], degrees); }
void rotateVector2(Vector2& v, float degrees) { turnPair(v.x, v.y, degrees); }
void rotateAboutX(Vector3& v, const SinCos& turn) { turnPair(v.y, v.z, turn); }
void rotateAboutY(Vector3& v, const SinCos& turn) { turnPair(v.z, v.x, turn); }
void rotateAboutZ(Vector3& v, const SinCos& turn) { turnPair(v.x, v.y, turn); }

void rotateMatrix3ByEuler(Matrix3& basis, float xDegrees, float yDegrees, float zDegrees) {
    for (int column = 0; column < 3; ++column) {
        float* axis = &basis.m[column * 3];
        rotateAboutX(axis, xDegrees);
        rotateAboutY(axis, yDegrees);
        rotateVector2(axis, zDegrees);
    }
}

}  // namespace keld
