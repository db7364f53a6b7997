#pragma once
// 4 x 4 and 3 x 3 matrix helpers. Matrices are column-major float arrays
// (element (row, column) at [column * 4 + row]) acting on column vectors.
// Every output may be the same array as an input.

#include "engine/core/math/MathTypes.h"

namespace keld {

// out = b * a: a is applied first (parent * local is multiplyMatrix4(out, local, parent)).
void multiplyMatrix4(float out[16], const float a[16], const float b[16]);

// out = m * (x, y, z, w).
void transformVector4(float out[4], const float vector[4], const float m[16]);

// Inverse of an affine matrix (last row 0, 0, 0, 1). Returns false and leaves
// out untouched when the 3 x 3 part is singular.
bool invertMatrix4(float out[16], const float m[16]);

// n points of (x, y, z), each taken with w = 1 through m, written back as
// x, y, z without division by w.
void transformPoints(float* out, const float* in, const float m[16], int count);
// n points through the 3 x 3 part of m only (no translation).
void rotatePoints(float* out, const float* in, const float m[16], int count);

// Rotation from Euler angles in degrees, Ry(-y) * Rx(-x) * Rz(-z) for
// right-handed axis rotations; sine and cosine from the sine table.
Matrix3 rotationMatrixYXZ(float xDegrees, float yDegrees, float zDegrees);
// Rz(-z) * Rx(-x) * Ry(-y); rotationMatrixZXY(-x, -y, -z) undoes rotationMatrixYXZ(x, y, z).
Matrix3 rotationMatrixZXY(float xDegrees, float yDegrees, float zDegrees);

// out = b * a for 3 x 3 matrices (a applied first).
Matrix3 multiplyMatrix3(const Matrix3& a, const Matrix3& b);

}  // namespace keld
