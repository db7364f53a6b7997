#pragma once
// Vector helpers: distances and rotations of vectors in place.
//
// Rotations are right-handed about the named axis and take degrees; their sine
// and cosine come from the sine table, so simulation results match on every build.

#include "engine/core/math/MathTypes.h"

namespace keld {

struct SinCos;

float distance3D(float x1, float y1, float z1, float x2, float y2, float z2);
float distance3D(const Vector3& a, const Vector3& b);
float squaredDistance3DPoints(float x1, float y1, float z1, float x2, float y2, float z2);

// About the x axis: (y, z) turns towards +z for positive angles.
void rotateAboutX(float v[3], float degrees);
void rotateAboutX(Vector3& v, float degrees);
// About the vertical axis: (z, x) turns; +z goes towards +x for positive angles.
void rotateAboutY(float v[3], float degrees);
void rotateAboutY(Vector3& v, float degrees);
// About z: the (x, y) pair turns, +x towards +y for positive angles.
void rotateVector2(float v[2], float degrees);
void rotateVector2(Vector2& v, float degrees);
// The same turns with the angle's table entry already looked up (one
// sinCosDegrees result), giving the same bits as the degree forms.
void rotateAboutX(Vector3& v, const SinCos& turn);
void rotateAboutY(Vector3& v, const SinCos& turn);
// About z: the (x, y) pair turns as rotateVector2 turns it; z is kept.
void rotateAboutZ(Vector3& v, const SinCos& turn);

// Turns each column (basis axis) of a 3 x 3 basis about x, then y, then z:
// basis = Rz(z) * Ry(y) * Rx(x) * basis.
void rotateMatrix3ByEuler(Matrix3& basis, float xDegrees, float yDegrees, float zDegrees);

}  // namespace keld
